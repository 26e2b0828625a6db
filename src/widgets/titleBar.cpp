// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/titleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

// The Motif window manager hints, which window managers (openbox, xfwm4,
// mutter, kwin) read for the functions and decorations of a window.
constexpr uint32_t hintsFunctions = 1;
constexpr uint32_t hintsDecorations = 2;
constexpr uint32_t functionMove = 4;
constexpr uint32_t functionMinimise = 8;
constexpr uint32_t functionClose = 32;
constexpr uint32_t decorationBorder = 2;
constexpr uint32_t decorationTitle = 8;
constexpr uint32_t decorationMenu = 16;
constexpr uint32_t decorationMinimise = 32;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// flags, functions, decorations, input mode, status
std::array<uint32_t, 5> motifHints(TitleBar bar) {
    uint32_t functions = functionMove;
    uint32_t decorations = decorationBorder | decorationTitle;
    if (bar != TitleBar::Plain) {
        functions |= functionClose;
        decorations |= decorationMenu;
    }
    if (bar == TitleBar::SystemMenuMinimise) {
        functions |= functionMinimise;
        decorations |= decorationMinimise;
    }
    return {hintsFunctions | hintsDecorations, functions, decorations, 0, 0};
}

void writeHints(xcb_connection_t* connection, xcb_window_t window, TitleBar bar) {
    static constexpr char name[] = "_MOTIF_WM_HINTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr));
    if (atom == nullptr) {
        return;
    }
    const std::array<uint32_t, 5> hints = motifHints(bar);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32,
                        static_cast<uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

// Qt writes the hints from the window's flags when it makes the native
// window; these go on top of them each time the window is shown, before it
// is mapped, which is when the window manager reads them.
class TitleBarHints : public QObject {
public:
    TitleBarHints(QWidget& window, TitleBar bar) : QObject(&window), bar_(bar) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            // The offscreen platform answers for X11 too, with no connection.
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
            if (connection != nullptr && window->isWindow()) {
                writeHints(connection, static_cast<xcb_window_t>(window->winId()), bar_);
            }
        }
        return false;
    }

private:
    TitleBar bar_;
};

} // namespace

void setTitleBar(QWidget& window, TitleBar bar) {
    new TitleBarHints(window, bar);
}
