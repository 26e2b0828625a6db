// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/autoRepeatFilter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

std::optional<bool> keyDownOnXServer(uint32_t keycode) {
    xcb_connection_t* connection = qtConnection();
    // X keycodes run from 8 to 255.
    if (connection == nullptr || keycode < 8 || keycode > 255) {
        return std::nullopt;
    }
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<xcb_query_keymap_reply_t, FreeReply> reply(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), &error));
    std::free(error);
    if (reply == nullptr) {
        return std::nullopt;
    }
    return (reply->keys[keycode / 8] & (1u << (keycode % 8))) != 0;
}

bool AutoRepeatFilter::acceptPress(const QKeyEvent& event) {
    return rule_.acceptPress(event.nativeScanCode(), static_cast<uint32_t>(event.timestamp()));
}

bool AutoRepeatFilter::acceptRelease(const QKeyEvent& event) {
    // The server is asked only where the toolkit's mark may have missed.
    const std::optional<bool> stillDown =
        event.isAutoRepeat() ? std::nullopt : keyDownOnXServer(event.nativeScanCode());
    return rule_.acceptRelease(event.nativeScanCode(), static_cast<uint32_t>(event.timestamp()),
                               event.isAutoRepeat(), stillDown);
}
