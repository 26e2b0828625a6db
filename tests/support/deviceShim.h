/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

/* What deviceShim (the preload beside umockdev's) says to the host of an
 * emulated device. */
#include <sys/ioctl.h>

/* Sent on an emulated node just before the program closes it. Outside the
 * ranges of ppdev, usbfs and the GPIO character device: the host answers
 * it, never a kernel. */
#define deviceCloseNotice _IO('p', 0xfe)
