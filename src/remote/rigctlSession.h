// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/rigctlCommands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class RadioControl;

// One client's conversation in Hamlib's NET rigctl text protocol, read as
// rigctld reads it: a stream of commands, short ("F 27205000") or long
// ("\set_freq 27205000"), several to a line ("f v"), an argument that is not
// on the line taken from the next one ("F" then "27205000"). Set commands
// answer "RPRT 0" or "RPRT -N" with Hamlib's error numbers, get commands
// their values one a line. A leading "+" asks for the extended form (the
// command's name, each value with its label, the RPRT line); another
// punctuation character, such as ";" or "|", asks for the same with that
// character between the items. "#" starts a comment.
//
// Unlike rigctld, every command gets an answer: an unknown one "RPRT -11"
// (and the rest of its line is dropped, since its arguments cannot be
// told from the next command), an argument that is not ASCII "RPRT -1".
// What each command does is RigctlCommands' part.
class RigctlSession {
public:
    explicit RigctlSession(RadioControl& radio) : commands_(radio) {}

    // Runs the commands of one line (without its line feed; a carriage
    // return counts as a blank), appending the answers to reply. True when
    // the client asked to close. An error from the radio's handlers leaves
    // here as it was thrown, with the answers of the commands before it in
    // reply; the rest of the line is dropped.
    bool handleLine(QByteArrayView line, QByteArray& reply);
    // The client has gone, by "q" (handleLine calls it) or by closing its
    // connection, with all its lines run.
    void leave() { commands_.leave(); }

private:
    using Command = RigctlCommands::Command;

    bool runLine(QByteArrayView line, QByteArray& reply);
    bool run(const Command& command, const QList<QByteArray>& arguments, char separator,
             QByteArray& reply);

    RigctlCommands commands_;
    char separator_ = 0;               // a prefix read for the next command: '\n' for '+'
    const Command* pending_ = nullptr; // a command still reading its arguments
    char pendingSeparator_ = 0;
    QList<QByteArray> pendingArguments_;
};
