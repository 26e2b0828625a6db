// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/gpioLines.h"

#include <QString>
#include <QStringList>
#include <array>

struct gpiod_chip;
struct gpiod_line;

// What the GPIO link tells the operator: a name that chooses no chip and
// lines, a chip that is missing or closed, lines it lacks or that others
// hold; each with the cure.

// "--port=NAME WHY. The form is gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY: ...".
QString gpioNameRefusedText(const QString& name, const QString& why);
// There is no chip of that name: the chips there are, or that there is none.
QString gpioMissingChipText(const QString& chip);
// Why the chip's device file cannot be opened (sysErrno from gpiod_chip_open).
QString gpioChipOpenFailureText(const QString& chip, const QString& file, int sysErrno);

// "GPIO chip gpiochip0 [pinctrl-bcm2835]".
QString gpioChipText(gpiod_chip* chip);
// The chip has fewer lines than the name gives.
QString gpioMissingLinesText(gpiod_chip* chip, const GpioLines& lines);
// Line offset of the chip could not be had from libgpiod.
QString gpioLineUnreadableText(gpiod_chip* chip, unsigned offset, int sysErrno);

// "line 17 of gpiochip0 is used by "spi0 CS0"" for each of the lines that
// is in use; empty when all are free.
QStringList gpioLinesInUse(gpiod_chip* chip,
                           const std::array<gpiod_line*, gpioRoles.size()>& lines);
// The lines were in use before the request: who holds them, and how to free them.
QString gpioLinesHeldText(gpiod_chip* chip, const QStringList& used);
// The lines were taken by another program while they were being requested.
QString gpioLinesTakenText(const QStringList& used);
// The request for the lines failed otherwise.
QString gpioRequestFailedText(gpiod_chip* chip, int sysErrno);
