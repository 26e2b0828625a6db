// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <utility>

// The program's error box. An error raised while handling an event ends that
// handler; its text is shown in a message box with a stop icon and an OK
// button, captioned with the application's title, and the program carries on.

// An error that ends the operator's action which raised it, for the box.
class ActionError : public std::runtime_error {
public:
    explicit ActionError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// "zelvar" or "/usr/bin/ZELVAR.exe" -> "Zelvar": the program file's name
// without extension, first letter kept, the rest in lower case.
QString applicationTitle(const QString& programPath);

// The box's text: a full stop is added when the last character sorts above ".".
QString errorBoxText(const QString& message);

// Shows the box (modal: the other windows are disabled, timers keep running).
void showErrorBox(const QString& message);

// Runs one event handler; nothing it throws leaves it.
template <typename Handler> void guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        showErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
}
