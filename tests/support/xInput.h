// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Include this after every Qt header: Xlib defines names Qt uses.

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Real input on an X server through the XTEST extension, as a keyboard and a
// mouse would give it: the server itself makes the auto-repeat of a held key
// and the pointer grab of a held button.
class XInput {
public:
    explicit XInput(const QString& display)
        : display_(XOpenDisplay(display.toLocal8Bit().constData())) {
        // Windows come and go while they are looked at (a box closed, a
        // dialog hidden): a request about one that has gone fails, and
        // answers nothing, instead of ending the test as Xlib's own
        // handler would.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    bool isOpen() const { return display_ != nullptr; }
    Display* display() const { return display_.get(); }

    // The mapped top-level windows, bottom first.
    std::vector<Window> windows() const {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> mapped;
        if (XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children,
                       &count) == 0) {
            return mapped;
        }
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display(), children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                mapped.push_back(children[i]);
            }
        }
        XFree(children);
        return mapped;
    }

    // The first mapped top-level window of this size, or 0; under a window
    // manager, the window inside the frames it made.
    Window findWindow(QSize size) const {
        for (const Window window : windows()) {
            if (const Window found = findWithin(window, size, 3)) {
                return found;
            }
        }
        return 0;
    }

    // Under a window manager: it has taken the screen (it names itself on
    // the root window).
    bool windowManagerRunning() const {
        return !windowsOf(DefaultRootWindow(display()), "_NET_SUPPORTING_WM_CHECK").empty();
    }

    // Under a window manager: the programs' top-level windows it manages,
    // oldest first, and the first whose title starts with start (0: none).
    std::vector<Window> clients() const {
        return windowsOf(DefaultRootWindow(display()), "_NET_CLIENT_LIST");
    }
    Window findClient(const QString& start) const {
        for (const Window window : clients()) {
            if (title(window).startsWith(start)) {
                return window;
            }
        }
        return 0;
    }
    QString title(Window window) const {
        const QByteArray name = property(window, "_NET_WM_NAME");
        return QString::fromUtf8(name.isEmpty() ? property(window, "WM_NAME") : name);
    }
    // The names of the atoms a property lists (_NET_WM_ALLOWED_ACTIONS,
    // _NET_WM_STATE, ...).
    QStringList atomNames(Window window, const char* name) const {
        QStringList names;
        for (const Atom atom : longs<Atom>(window, name, XA_ATOM)) {
            char* text = XGetAtomName(display(), atom);
            if (text != nullptr) {
                names << QString::fromLatin1(text);
                XFree(text);
            }
        }
        return names;
    }
    // A property of 32-bit numbers, whatever its type (_MOTIF_WM_HINTS).
    std::vector<long> numbers(Window window, const char* name) const {
        return longs<long>(window, name, AnyPropertyType);
    }
    // The window's ICCCM state: NormalState, IconicState, or WithdrawnState
    // (also when it has none).
    long windowState(Window window) const {
        const Atom type = XInternAtom(display(), "WM_STATE", False);
        const std::vector<long> state = longs<long>(window, "WM_STATE", type);
        return state.empty() ? WithdrawnState : state.front();
    }

    // As a task bar asks: the window manager activates the window, or
    // minimises it.
    void activate(Window window) { clientMessage(window, "_NET_ACTIVE_WINDOW", 2); }
    void minimize(Window window) { clientMessage(window, "WM_CHANGE_STATE", IconicState); }

    // A point of the window in screen coordinates.
    QPoint onScreen(Window window, QPoint local) const {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display(), window, DefaultRootWindow(display()), local.x(), local.y(),
                              &x, &y, &child);
        return {x, y};
    }

    // Gives the window the keyboard, as a window manager would.
    void focus(Window window) {
        XSetInputFocus(display(), window, RevertToParent, CurrentTime);
        XFlush(display());
    }

    void keyDown(KeySym key) { fakeKey(key, true); }
    void keyUp(KeySym key) { fakeKey(key, false); }

    void moveTo(QPoint point) {
        XTestFakeMotionEvent(display(), -1, point.x(), point.y(), CurrentTime);
        XFlush(display());
    }
    void buttonDown() { fakeButton(true); }
    void buttonUp() { fakeButton(false); }
    void click(QPoint point) {
        moveTo(point);
        buttonDown();
        buttonUp();
    }

    // Sends a key release for key to the window, outside the XTEST device:
    // one that no keyboard made, as the server does between the repeats of
    // a held key.
    void sendRelease(Window window, KeySym key) {
        XEvent event{};
        event.xkey.type = KeyRelease;
        event.xkey.display = display();
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display());
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(display(), key);
        XSendEvent(display(), window, True, KeyReleaseMask, &event);
        XFlush(display());
    }

private:
    // The first viewable window of that size at most depth levels below
    // window, the window itself included, each window before its children
    // and its children in the server's order.
    Window findWithin(Window top, QSize size, int depth) const {
        std::vector<std::pair<Window, int>> waiting{{top, depth}};
        while (!waiting.empty()) {
            const auto [window, levels] = waiting.back();
            waiting.pop_back();
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display(), window, &attributes) == 0 ||
                attributes.map_state != IsViewable) {
                continue;
            }
            if (attributes.width == size.width() && attributes.height == size.height()) {
                return window;
            }
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (levels == 0 ||
                XQueryTree(display(), window, &root, &parent, &children, &count) == 0) {
                continue;
            }
            for (unsigned int i = count; i > 0; --i) {
                waiting.emplace_back(children[i - 1], levels - 1);
            }
            XFree(children);
        }
        return 0;
    }

    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };

    QByteArray property(Window window, const char* name) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        QByteArray value;
        if (XGetWindowProperty(display(), window, XInternAtom(display(), name, False), 0, 1024,
                               False, AnyPropertyType, &type, &format, &count, &left,
                               &data) == Success &&
            data != nullptr) {
            if (format == 8) {
                value = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(count));
            }
            XFree(data);
        }
        return value;
    }
    // A property of 32-bit items, which Xlib hands over as longs.
    template <typename Item>
    std::vector<Item> longs(Window window, const char* name, Atom wanted) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        std::vector<Item> items;
        if (XGetWindowProperty(display(), window, XInternAtom(display(), name, False), 0, 4096,
                               False, wanted, &type, &format, &count, &left, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* values = reinterpret_cast<const unsigned long*>(data);
                for (unsigned long i = 0; i < count; ++i) {
                    items.push_back(static_cast<Item>(values[i]));
                }
            }
            XFree(data);
        }
        return items;
    }
    std::vector<Window> windowsOf(Window window, const char* name) const {
        return longs<Window>(window, name, XA_WINDOW);
    }
    void clientMessage(Window window, const char* type, long first) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display(), type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display(), DefaultRootWindow(display()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display());
    }

    void fakeKey(KeySym key, bool down) {
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), key), down ? True : False,
                          CurrentTime);
        XFlush(display());
    }
    void fakeButton(bool down) {
        XTestFakeButtonEvent(display(), 1, down ? True : False, CurrentTime);
        XFlush(display());
    }

    std::unique_ptr<Display, Closer> display_;
};

// Xlib's names that Qt's headers use for their own.
#undef Bool
#undef Status
#undef None
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Expose
#undef CursorShape
#undef Unsorted
