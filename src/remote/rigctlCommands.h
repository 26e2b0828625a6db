// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/rigctlAnswer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>

class RadioControl;

// The commands of Hamlib's NET rigctl protocol that the radio has, each
// answering for one client with its values or an error number.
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
class RigctlCommands {
public:
    explicit RigctlCommands(RadioControl& radio) : radio_(radio) {}

    using Handler = RigctlAnswer (RigctlCommands::*)(const QList<QByteArray>& arguments);
    struct Command {
        unsigned char shortName; // 0: long form only
        const char* longName;
        int arguments;
        bool set; // answers with an RPRT line in the plain form too
        Handler handler;
    };
    static const Command* findShort(unsigned char name);
    static const Command* findLong(QByteArrayView name);

    // An argument that is not ASCII is refused before the command sees it.
    RigctlAnswer run(const Command& command, const QList<QByteArray>& arguments);
    // The client has gone, by "q" or by closing its connection.
    void leave();

private:
    // What "V" chose: whatever mode the radio is in, or the other one.
    enum class Choice { Radio, Vfo, Memory };

    static const Command commands_[];

    RigctlAnswer setFrequency(const QList<QByteArray>& arguments);
    RigctlAnswer getFrequency(const QList<QByteArray>& arguments);
    RigctlAnswer setPushToTalk(const QList<QByteArray>& arguments);
    RigctlAnswer getPushToTalk(const QList<QByteArray>& arguments);
    RigctlAnswer getBusy(const QList<QByteArray>& arguments);
    RigctlAnswer setVfo(const QList<QByteArray>& arguments);
    RigctlAnswer getVfo(const QList<QByteArray>& arguments);
    RigctlAnswer setChannel(const QList<QByteArray>& arguments);
    RigctlAnswer getChannel(const QList<QByteArray>& arguments);
    RigctlAnswer setMode(const QList<QByteArray>& arguments);
    RigctlAnswer getMode(const QList<QByteArray>& arguments);
    RigctlAnswer setSplit(const QList<QByteArray>& arguments);
    RigctlAnswer getSplit(const QList<QByteArray>& arguments);
    RigctlAnswer setPower(const QList<QByteArray>& arguments);
    RigctlAnswer getPower(const QList<QByteArray>& arguments);
    RigctlAnswer checkVfo(const QList<QByteArray>& arguments);
    RigctlAnswer dumpState(const QList<QByteArray>& arguments);
    RigctlAnswer dumpCapabilities(const QList<QByteArray>& arguments);
    RigctlAnswer getInfo(const QList<QByteArray>& arguments);
    RigctlAnswer getRigInfo(const QList<QByteArray>& arguments);
    RigctlAnswer getModes(const QList<QByteArray>& arguments);
    RigctlAnswer getLockMode(const QList<QByteArray>& arguments);
    RigctlAnswer getVfoInfo(const QList<QByteArray>& arguments);
    RigctlAnswer quit(const QList<QByteArray>& arguments);

    bool choosesVfo() const;
    int64_t frequencyKhzOf(bool vfo) const;
    void switchToChoice();

    RadioControl& radio_;
    Choice choice_ = Choice::Radio;
};
