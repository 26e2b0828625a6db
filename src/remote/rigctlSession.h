#pragma once

#include <QByteArray>
#include <QByteArrayView>

class RadioControl;

// One client's conversation in Hamlib's NET rigctl text protocol, the one
// rigctld speaks and Hamlib's model 2 ("NET rigctl") uses: one command a
// line, short ("F 27205000") or long ("\set_freq 27205000"); set commands
// answer "RPRT 0" or "RPRT -N" with Hamlib's error numbers, get commands
// their values one a line. A leading "+" asks for the extended form: the
// command's name, each value with its label, and always the RPRT line.
//
// Frequencies go over the wire in Hz; the radio tunes in 5 kHz steps, so a
// frequency is taken as whole kHz and the VFO tunes to the step below it.
class RigctlSession {
public:
    struct Reply {
        QByteArray text;    // what goes back to the client (may be empty)
        bool close = false; // end the connection once the text is sent
    };

    explicit RigctlSession(RadioControl& radio) : radio_(radio) {}

    // One line without its line feed (a trailing carriage return is allowed).
    // An error from the radio's handlers leaves here as it was thrown.
    Reply handleLine(QByteArrayView line);

    // Hamlib's error numbers, as the RPRT line gives them (negated).
    enum Error { Ok = 0, InvalidArgument = 1, IoError = 6, Rejected = 9, NotAvailable = 11 };

private:
    RadioControl& radio_;
};
