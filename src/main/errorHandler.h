#pragma once

#include <QString>
#include <exception>
#include <utility>

// The program's default error handler. An error raised while handling an
// event ends that handler; its text is shown in a message box with a stop
// icon and an OK button, captioned with the application's title, and the
// program carries on.

// "zelvar" or "/usr/bin/ZELVAR.exe" -> "Zelvar": the program file's name
// without extension, first letter kept, the rest in lower case.
QString ApplicationTitle(const QString& programPath);

// The box's text: a full stop is added when the last character sorts above ".".
QString ErrorBoxText(const QString& message);

// Shows the box (modal: the other windows are disabled, timers keep running).
void ShowException(const QString& message);

// Runs one event handler; nothing it throws leaves it.
template <typename Handler> void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}
