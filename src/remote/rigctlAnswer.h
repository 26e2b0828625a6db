// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <utility>

// What one command answers, before the session lays it out in the form the
// client asked for: its values with their labels, or an error; the
// multi-line answers as blocks of text.
struct RigctlAnswer {
    // Hamlib's error numbers, as the RPRT line gives them (negated).
    enum Error { Ok = 0, InvalidArgument = 1, IoError = 6, Rejected = 9, NotAvailable = 11 };

    // A frequency as the protocol gives it: whole hertz.
    static QByteArray hz(int64_t khz) { return QByteArray::number(khz * 1000); }

    int error = Ok;
    QList<std::pair<QByteArray, QByteArray>> values;
    QByteArray plainBlock;
    QByteArray extendedBlock;
    bool reportAlways = false; // an RPRT line after the values, as rigctld gives one
    // The block alone in either form, without the command's name or an RPRT
    // line: rigctld answers "\chk_vfo" and "q" so.
    bool bare = false;
    bool closes = false; // the client asked to close
};
