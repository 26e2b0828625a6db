/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

/* What gpioLineShim (the preload of the emulated GPIO chip) says to its
 * host. The kernel answers a line request (GPIO_GET_LINEHANDLE_IOCTL) with a
 * new file descriptor, the line handle, which umockdev cannot make in the
 * program: the host answers with a handle number instead, the preload hands
 * the program a descriptor of its own for it, and forwards that
 * descriptor's ioctls and its close on the chip's descriptor, so the host
 * sees them in order with the chip's own. */
#include <linux/gpio.h>
#include <stdint.h>
#include <sys/ioctl.h>

/* One ioctl on a line handle: the handle the host numbered and the
 * argument (gpiohandle_data or gpiohandle_config), copied in and back as the
 * request's direction says. */
struct GpioHandleCall {
    uint32_t handle;
    unsigned char argument[sizeof(struct gpiohandle_config)];
};

/* The host numbers its handles from here on, where no kernel's descriptor
 * ever is (a process has at most 2^20): so the preload knows its answers. */
#define gpioHandleNumberBase 0x47500000u

/* The line handle's requests as the host takes them, one for each of the
 * kernel's; outside the ranges of ppdev, usbfs and the GPIO character
 * device, and apart from deviceShim's close notice: the host answers them,
 * never a kernel. */
#define gpioHandleGetValues _IOWR('p', 0xf1, struct GpioHandleCall)
#define gpioHandleSetValues _IOWR('p', 0xf2, struct GpioHandleCall)
#define gpioHandleSetConfig _IOWR('p', 0xf3, struct GpioHandleCall)
/* The program closed the handle (the argument: its number). */
#define gpioHandleCloseNotice _IOW('p', 0xf4, uint32_t)
