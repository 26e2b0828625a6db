// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>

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
//
// "V" chooses what the client's later commands refer to and never changes
// the radio: a question about the VFO while the radio is in memory mode
// (or about the channel while in VFO mode) is answered from what the radio
// holds, and only a set command that acts on the chosen one switches the
// radio over. The choice lapses once the radio is found in the chosen mode
// (the operator switched it, say), so that a client follows the radio the
// operator is using again. A choice still standing when the client leaves
// is its last word: the radio switches to it then (so "rigctl -m 2 V MEM"
// does what it says).
class RigctlSession {
public:
    explicit RigctlSession(RadioControl& radio) : radio_(radio) {}

    // Runs the commands of one line (without its line feed; a carriage
    // return counts as a blank), appending the answers to reply. True when
    // the client asked to close. An error from the radio's handlers leaves
    // here as it was thrown, with the answers of the commands before it in
    // reply; the rest of the line is dropped.
    bool handleLine(QByteArrayView line, QByteArray& reply);
    // The client has gone, by "q" (handleLine calls it) or by closing its
    // connection, with all its lines run.
    void leave();

    // Hamlib's error numbers, as the RPRT line gives them (negated).
    enum Error { Ok = 0, InvalidArgument = 1, IoError = 6, Rejected = 9, NotAvailable = 11 };

    struct Command;
    struct Answer;

private:
    // What "V" chose: whatever mode the radio is in, or the other one.
    enum class Choice { Radio, Vfo, Memory };

    bool runLine(QByteArrayView line, QByteArray& reply);
    QByteArray run(const Command& command, const QList<QByteArray>& arguments, char separator);
    Answer answer(const Command& command, const QList<QByteArray>& arguments);
    bool choosesVfo() const;
    int64_t frequencyKhzOf(bool vfo) const;
    int setFrequency(const QByteArray& text);
    int setPushToTalk(const QByteArray& text);
    int setVfo(const QByteArray& name);
    int setChannel(const QByteArray& text);
    void switchToChoice();

    RadioControl& radio_;
    Choice choice_ = Choice::Radio;
    char separator_ = 0;               // a prefix read for the next command: '\n' for '+'
    const Command* pending_ = nullptr; // a command still reading its arguments
    char pendingSeparator_ = 0;
    QList<QByteArray> pendingArguments_;
};
