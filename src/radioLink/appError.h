#pragma once

#include <QString>
#include <stdexcept>

// An error raised while handling an operator's action (a settings write that
// fails, a field that does not convert). It ends the handler that raised it;
// the program's error handler shows its text in a message box and the
// program carries on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
