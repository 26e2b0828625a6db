// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Include this after every Qt header: Xlib defines names Qt uses.

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Real input on an X server through the XTEST extension, as a keyboard and a
// mouse would give it: the server itself makes the auto-repeat of a held key
// and the pointer grab of a held button.
class XInput {
public:
    explicit XInput(const QString& display)
        : display_(XOpenDisplay(display.toLocal8Bit().constData())) {}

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
    Window findWithin(Window window, QSize size, int depth) const {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display(), window, &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            return 0;
        }
        if (attributes.width == size.width() && attributes.height == size.height()) {
            return window;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (depth == 0 || XQueryTree(display(), window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            found = findWithin(children[i], size, depth - 1);
        }
        XFree(children);
        return found;
    }

    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };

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
