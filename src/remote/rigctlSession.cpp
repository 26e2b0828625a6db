// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/rigctlSession.h"

#include <utility>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The characters rigctld takes for an answer-form prefix: ASCII punctuation
// but for the backslash, the underscore (a command), "#" (a comment) and
// the parentheses.
bool isPrefix(char c) {
    const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
                             (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
    return punctuation && c != '\\' && c != '_' && c != '#' && c != '(' && c != ')';
}

QByteArray report(int error) {
    return QByteArrayLiteral("RPRT ") + QByteArray::number(-error) + '\n';
}

// The plain form: the values one a line, an error as its RPRT line alone.
// The extended form: the command's long name and its arguments, then each
// value with its label, the RPRT line last, the separator between them.
QByteArray layOut(const RigctlCommands::Command& command, const QList<QByteArray>& arguments,
                  char separator, const RigctlAnswer& answer) {
    if (answer.bare) {
        return separator == 0 ? answer.plainBlock : answer.extendedBlock;
    }
    if (separator == 0) {
        if (answer.error != RigctlAnswer::Ok) {
            return report(answer.error);
        }
        QByteArray text;
        for (const auto& [label, value] : answer.values) {
            text += value + '\n';
        }
        text += answer.plainBlock;
        if (command.set || answer.reportAlways) {
            text += report(RigctlAnswer::Ok);
        }
        return text;
    }
    QByteArray text = QByteArray(command.longName) + ':';
    for (const QByteArray& argument : arguments) {
        text += ' ' + argument;
    }
    text += separator;
    if (answer.error == RigctlAnswer::Ok) {
        for (const auto& [label, value] : answer.values) {
            text += label + ": " + value + separator;
        }
        text += answer.extendedBlock;
    }
    return text + report(answer.error);
}

} // namespace

bool RigctlSession::handleLine(QByteArrayView line, QByteArray& reply) {
    try {
        return runLine(line, reply);
    } catch (...) {
        separator_ = 0;
        pending_ = nullptr;
        pendingArguments_.clear();
        throw;
    }
}

bool RigctlSession::runLine(QByteArrayView line, QByteArray& reply) {
    qsizetype at = 0;
    const qsizetype size = line.size();
    const auto word = [&] {
        const qsizetype begin = at;
        while (at < size && !isBlank(line[at])) {
            ++at;
        }
        return line.sliced(begin, at - begin).toByteArray();
    };
    for (;;) {
        while (at < size && isBlank(line[at])) {
            ++at;
        }
        if (at == size) {
            return false;
        }
        if (pending_ != nullptr) {
            pendingArguments_.append(word());
            if (pendingArguments_.size() == pending_->arguments) {
                const Command& command = *std::exchange(pending_, nullptr);
                if (run(command, std::exchange(pendingArguments_, {}), pendingSeparator_, reply)) {
                    return true;
                }
            }
            continue;
        }
        const char c = line[at];
        if (c == '#') {
            return false;
        }
        ++at;
        if (isPrefix(c)) {
            // "+;f" and ";+f" alike ask for the ";" form.
            if (c != '+') {
                separator_ = c;
            } else if (separator_ == 0) {
                separator_ = '\n';
            }
            continue;
        }
        const Command* command = c == '\\'
                                     ? RigctlCommands::findLong(word())
                                     : RigctlCommands::findShort(static_cast<unsigned char>(c));
        const char separator = std::exchange(separator_, 0);
        if (command == nullptr) {
            reply += report(RigctlAnswer::NotAvailable);
            return false;
        }
        if (command->arguments > 0) {
            pending_ = command;
            pendingSeparator_ = separator;
            continue;
        }
        if (run(*command, {}, separator, reply)) {
            return true;
        }
    }
}

// True when the command closed the session.
bool RigctlSession::run(const Command& command, const QList<QByteArray>& arguments, char separator,
                        QByteArray& reply) {
    const RigctlAnswer answer = commands_.run(command, arguments);
    reply += layOut(command, arguments, separator, answer);
    if (answer.closes) {
        leave();
    }
    return answer.closes;
}
