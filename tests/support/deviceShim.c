/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * The LD_PRELOAD companion of libumockdev-preload for the emulated devices
 * (emulatedParport and its kind). It does what umockdev cannot do by itself:
 *
 *  - open() of a chosen path fails with a chosen errno from its N-th open on
 *    (EACCES cannot come from file modes while the tests run as root);
 *  - the program stays inside the testbed: umockdev quietly falls through to
 *    the host's real /dev and /proc for a path the testbed lacks, so a
 *    machine with a real device (and a radio on it) would be driven by a
 *    test. The device's paths the testbed lacks are reported missing;
 *  - ioperm() and iopl() are refused: where ppdev is unusable, libieee1284
 *    falls back to direct port I/O, which as root would touch real hardware;
 *  - close() of an emulated node is announced with a private ioctl
 *    (deviceCloseNotice), so the host logs the close in order with the
 *    ioctls (umockdev only notices the socket hang up later);
 *  - /etc/ieee1284.conf is hidden: a "disallow method ppdev" there would
 *    change what the tests exercise.
 *
 * It must come before libumockdev-preload.so in LD_PRELOAD: each call goes
 * on to the next definition (RTLD_NEXT), umockdev's path redirection.
 *
 * Environment, set by the host:
 *   DEVICE_SHIM_OPEN_FAIL  comma-separated PATH:ERRNO[:N] entries; every
 *                          open of PATH from the N-th (default the first) on
 *                          fails with ERRNO (a name such as EACCES, or a
 *                          number);
 *   DEVICE_SHIM_CONFINED   comma-separated path prefixes that must not reach
 *                          the host's own files ("/dev/parport,/proc/sys/dev/parport");
 *   DEVICE_SHIM_EMULATED   comma-separated path prefixes of the emulated
 *                          nodes, whose closes are announced ("/dev/parport").
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/deviceShim.h"

#define trackedDescriptors 1024
#define maxRules 16
#define maxPrefixes 16

struct OpenRule {
    char path[256];
    int error;
    unsigned long fromNth;
    unsigned long seen;
};

static struct OpenRule rules[maxRules];
static int ruleCount = -1;
static pthread_mutex_t ruleLock = PTHREAD_MUTEX_INITIALIZER;
/* The process that opened each emulated descriptor: a forked child closing
 * its inherited copy must neither talk on the shared ioctl socket nor make
 * the host believe the port was closed. */
static pid_t emulatedOwner[trackedDescriptors];

static int errnoFromName(const char* name) {
    static const struct {
        const char* name;
        int value;
    } known[] = {
        {"EACCES", EACCES}, {"ENOENT", ENOENT}, {"EBUSY", EBUSY}, {"ENODEV", ENODEV},
        {"ENXIO", ENXIO},   {"EIO", EIO},       {"EPERM", EPERM}, {"EAGAIN", EAGAIN},
    };
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (strcmp(name, known[i].name) == 0) {
            return known[i].value;
        }
    }
    return atoi(name);
}

/* Read on first use: other preloaded libraries may open files before our
 * constructors would run. */
static void loadRules(void) {
    if (ruleCount >= 0) {
        return;
    }
    ruleCount = 0;
    const char* text = getenv("DEVICE_SHIM_OPEN_FAIL");
    if (text == NULL) {
        return;
    }
    char* copy = strdup(text);
    char* save = NULL;
    for (char* entry = strtok_r(copy, ",", &save); entry != NULL && ruleCount < maxRules;
         entry = strtok_r(NULL, ",", &save)) {
        char* errorPart = strchr(entry, ':');
        if (errorPart == NULL) {
            continue;
        }
        *errorPart++ = '\0';
        char* nthPart = strchr(errorPart, ':');
        if (nthPart != NULL) {
            *nthPart++ = '\0';
        }
        struct OpenRule* rule = &rules[ruleCount++];
        snprintf(rule->path, sizeof rule->path, "%s", entry);
        rule->error = errnoFromName(errorPart);
        rule->fromNth = nthPart != NULL ? strtoul(nthPart, NULL, 0) : 1;
        rule->seen = 0;
    }
    free(copy);
}

static int injectedOpenError(const char* path) {
    int error = 0;
    pthread_mutex_lock(&ruleLock);
    loadRules();
    for (int i = 0; i < ruleCount; ++i) {
        if (strcmp(rules[i].path, path) == 0) {
            rules[i].seen++;
            if (rules[i].seen >= rules[i].fromNth) {
                error = rules[i].error;
            }
            break;
        }
    }
    pthread_mutex_unlock(&ruleLock);
    return error;
}

struct Prefixes {
    const char* variable;
    int count; /* -1 until read */
    char prefix[maxPrefixes][128];
};

static struct Prefixes confined = {"DEVICE_SHIM_CONFINED", -1, {{0}}};
static struct Prefixes emulated = {"DEVICE_SHIM_EMULATED", -1, {{0}}};
static pthread_mutex_t prefixLock = PTHREAD_MUTEX_INITIALIZER;

static int startsWithOneOf(struct Prefixes* prefixes, const char* path) {
    pthread_mutex_lock(&prefixLock);
    if (prefixes->count < 0) {
        prefixes->count = 0;
        const char* text = getenv(prefixes->variable);
        if (text != NULL) {
            char* copy = strdup(text);
            char* save = NULL;
            for (char* entry = strtok_r(copy, ",", &save);
                 entry != NULL && prefixes->count < maxPrefixes;
                 entry = strtok_r(NULL, ",", &save)) {
                snprintf(prefixes->prefix[prefixes->count++], sizeof prefixes->prefix[0], "%s",
                         entry);
            }
            free(copy);
        }
    }
    int found = 0;
    for (int i = 0; i < prefixes->count && !found; ++i) {
        found = strncmp(path, prefixes->prefix[i], strlen(prefixes->prefix[i])) == 0;
    }
    pthread_mutex_unlock(&prefixLock);
    return found;
}

/* A device path the testbed does not have must not reach the host. */
static int hiddenFromHost(const char* path) {
    const char* root = getenv("UMOCKDEV_DIR");
    if (path == NULL || root == NULL || !startsWithOneOf(&confined, path)) {
        return 0;
    }
    char inTestbed[4096];
    snprintf(inTestbed, sizeof inTestbed, "%s%s", root, path);
    /* The testbed's own path lies outside /dev, /sys and /proc, so umockdev
     * passes it through unchanged. */
    struct stat status;
    const int saved = errno;
    const int present = fstatat(AT_FDCWD, inTestbed, &status, 0) == 0;
    errno = saved;
    return !present;
}

static int openGuard(const char* path) {
    if (path == NULL) {
        return 0;
    }
    int error = injectedOpenError(path);
    if (error == 0 && hiddenFromHost(path)) {
        error = ENOENT;
    }
    return error;
}

static int trackOpen(const char* path, int fd) {
    if (fd >= 0 && fd < trackedDescriptors && path != NULL) {
        const int isEmulated = getenv("UMOCKDEV_DIR") != NULL && startsWithOneOf(&emulated, path);
        emulatedOwner[fd] = isEmulated ? getpid() : 0;
    }
    return fd;
}

/* The result type and the arguments' list stand where no parentheses may. */
/* NOLINTBEGIN(bugprone-macro-parentheses) */
#define NEXT(name, result, arguments)                                                              \
    static result(*next) arguments;                                                                \
    if (next == NULL) {                                                                            \
        *(void**)&next = dlsym(RTLD_NEXT, name);                                                   \
    }
/* NOLINTEND(bugprone-macro-parentheses) */

static mode_t modeArgument(int flags, va_list arguments) {
    if (flags & (O_CREAT | O_TMPFILE)) {
        return va_arg(arguments, mode_t);
    }
    return 0;
}

#define GUARDED_OPEN(name)                                                                         \
    int name(const char* path, int flags, ...) {                                                   \
        NEXT(#name, int, (const char*, int, ...));                                                 \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeArgument(flags, arguments);                                        \
        va_end(arguments);                                                                         \
        const int error = openGuard(path);                                                         \
        if (error != 0) {                                                                          \
            errno = error;                                                                         \
            return -1;                                                                             \
        }                                                                                          \
        return trackOpen(path, next(path, flags, mode));                                           \
    }

GUARDED_OPEN(open)
GUARDED_OPEN(open64)

#define GUARDED_OPEN_2(name)                                                                       \
    int name(const char* path, int flags) {                                                        \
        NEXT(#name, int, (const char*, int));                                                      \
        const int error = openGuard(path);                                                         \
        if (error != 0) {                                                                          \
            errno = error;                                                                         \
            return -1;                                                                             \
        }                                                                                          \
        return trackOpen(path, next(path, flags));                                                 \
    }

GUARDED_OPEN_2(__open_2)
GUARDED_OPEN_2(__open64_2)

static int isAbsolute(const char* path) {
    return path != NULL && path[0] == '/';
}

#define GUARDED_OPENAT(name)                                                                       \
    int name(int directory, const char* path, int flags, ...) {                                    \
        NEXT(#name, int, (int, const char*, int, ...));                                            \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeArgument(flags, arguments);                                        \
        va_end(arguments);                                                                         \
        const int error = isAbsolute(path) ? openGuard(path) : 0;                                  \
        if (error != 0) {                                                                          \
            errno = error;                                                                         \
            return -1;                                                                             \
        }                                                                                          \
        return trackOpen(path, next(directory, path, flags, mode));                                \
    }

GUARDED_OPENAT(openat)
GUARDED_OPENAT(openat64)

DIR* opendir(const char* path) {
    NEXT("opendir", DIR*, (const char*));
    if (hiddenFromHost(path)) {
        errno = ENOENT;
        return NULL;
    }
    return next(path);
}

/* Debian 12's libieee1284 was built when stat() still went through __xstat. */
int __xstat(int version, const char* path, struct stat* status) {
    NEXT("__xstat", int, (int, const char*, struct stat*));
    if (hiddenFromHost(path)) {
        errno = ENOENT;
        return -1;
    }
    return next(version, path, status);
}

int stat(const char* path, struct stat* status) {
    NEXT("stat", int, (const char*, struct stat*));
    if (hiddenFromHost(path)) {
        errno = ENOENT;
        return -1;
    }
    return next(path, status);
}

static int isLibraryConfiguration(const char* path) {
    return path != NULL && strcmp(path, "/etc/ieee1284.conf") == 0;
}

FILE* fopen(const char* path, const char* mode) {
    NEXT("fopen", FILE*, (const char*, const char*));
    if (isLibraryConfiguration(path)) {
        errno = ENOENT;
        return NULL;
    }
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    NEXT("fopen64", FILE*, (const char*, const char*));
    if (isLibraryConfiguration(path)) {
        errno = ENOENT;
        return NULL;
    }
    return next(path, mode);
}

int close(int fd) {
    NEXT("close", int, (int));
    if (fd >= 0 && fd < trackedDescriptors && emulatedOwner[fd] != 0) {
        const pid_t owner = emulatedOwner[fd];
        emulatedOwner[fd] = 0;
        if (owner == getpid()) {
            const int saved = errno;
            ioctl(fd, deviceCloseNotice);
            errno = saved;
        }
    }
    return next(fd);
}

int ioperm(unsigned long from, unsigned long count, int on) {
    (void)from;
    (void)count;
    (void)on;
    errno = EPERM;
    return -1;
}

int iopl(int level) {
    (void)level;
    errno = EPERM;
    return -1;
}
