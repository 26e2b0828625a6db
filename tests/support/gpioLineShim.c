/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * The LD_PRELOAD of the emulated GPIO chip, beside deviceShim and before
 * libumockdev-preload (each call goes on to the next definition): the line
 * handles the kernel would make (see gpioLineShim.h).
 *
 *  - A line request on the chip that the host answers with one of its
 *    handle numbers gets a descriptor of the program's own (an eventfd, which
 *    nothing else reads) in its place.
 *  - An ioctl on such a descriptor goes to the host as the matching request
 *    of gpioLineShim.h on the chip's descriptor; its close as
 *    gpioHandleCloseNotice, then the descriptor is closed.
 *  - A forked child closing its inherited copy tells the host nothing: the
 *    handle is the parent's.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/gpioLineShim.h"

#define trackedDescriptors 1024

struct Handle {
    pid_t owner; /* 0: no handle of ours */
    int chip;
    uint32_t number;
};

static struct Handle handles[trackedDescriptors];
static pthread_mutex_t handleLock = PTHREAD_MUTEX_INITIALIZER;

typedef int (*IoctlFunction)(int, unsigned long, ...);
typedef int (*CloseFunction)(int);

static IoctlFunction nextIoctl(void) {
    static IoctlFunction next;
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "ioctl");
    }
    return next;
}

/* The handle behind fd, when it is one of ours and this process's. */
static int handleOf(int fd, struct Handle* handle) {
    int found = 0;
    if (fd >= 0 && fd < trackedDescriptors) {
        pthread_mutex_lock(&handleLock);
        found = handles[fd].owner != 0 && handles[fd].owner == getpid();
        *handle = handles[fd];
        pthread_mutex_unlock(&handleLock);
    }
    return found;
}

/* The host's request for a handle's: nothing the kernel would not take. */
static unsigned long hostRequest(unsigned long request) {
    switch (request) {
    case GPIOHANDLE_GET_LINE_VALUES_IOCTL:
        return gpioHandleGetValues;
    case GPIOHANDLE_SET_LINE_VALUES_IOCTL:
        return gpioHandleSetValues;
    case GPIOHANDLE_SET_CONFIG_IOCTL:
        return gpioHandleSetConfig;
    default:
        return 0;
    }
}

static int forward(const struct Handle* handle, unsigned long request, void* argument) {
    struct GpioHandleCall call;
    const unsigned long host = hostRequest(request);
    const size_t size = _IOC_SIZE(request);
    if (host == 0 || size > sizeof call.argument) {
        errno = ENOTTY;
        return -1;
    }
    memset(&call, 0, sizeof call);
    call.handle = handle->number;
    if ((_IOC_DIR(request) & _IOC_WRITE) != 0 && argument != NULL) {
        memcpy(call.argument, argument, size);
    }
    const int result = nextIoctl()(handle->chip, host, &call);
    if (result >= 0 && (_IOC_DIR(request) & _IOC_READ) != 0 && argument != NULL) {
        memcpy(argument, call.argument, size);
    }
    return result;
}

/* The host's answer to a line request holds a handle number: give the
 * program a descriptor for it. */
static int adoptHandle(int chip, struct gpiohandle_request* request) {
    const uint32_t number = (uint32_t)request->fd;
    if (number < gpioHandleNumberBase) {
        return 0; /* a kernel's own descriptor */
    }
    const int fd = eventfd(0, EFD_CLOEXEC);
    if (fd < 0 || fd >= trackedDescriptors) {
        const int saved = errno;
        if (fd >= 0) {
            close(fd);
        }
        nextIoctl()(chip, gpioHandleCloseNotice, &number);
        errno = fd < 0 ? saved : EMFILE;
        return -1;
    }
    pthread_mutex_lock(&handleLock);
    handles[fd].owner = getpid();
    handles[fd].chip = chip;
    handles[fd].number = number;
    pthread_mutex_unlock(&handleLock);
    request->fd = fd;
    return 0;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    struct Handle handle;
    if (handleOf(fd, &handle)) {
        return forward(&handle, request, argument);
    }
    const int result = nextIoctl()(fd, request, argument);
    if (result == 0 && request == GPIO_GET_LINEHANDLE_IOCTL && argument != NULL) {
        return adoptHandle(fd, (struct gpiohandle_request*)argument);
    }
    return result;
}

int close(int fd) {
    static CloseFunction next;
    if (next == NULL) {
        *(void**)&next = dlsym(RTLD_NEXT, "close");
    }
    if (fd >= 0 && fd < trackedDescriptors) {
        pthread_mutex_lock(&handleLock);
        const struct Handle handle = handles[fd];
        handles[fd].owner = 0;
        pthread_mutex_unlock(&handleLock);
        if (handle.owner != 0 && handle.owner == getpid()) {
            const int saved = errno;
            nextIoctl()(handle.chip, gpioHandleCloseNotice, &handle.number);
            errno = saved;
        }
    }
    return next(fd);
}
