// Preloaded into a program under test, this makes the file system look like
// one without unnamed temporary files (vfat, NFS, older kernels): opening
// with O_TMPFILE fails with EOPNOTSUPP, as there. Every other open goes to
// the C library.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/types.h>

typedef int (*OpenAt)(int, const char*, int, ...);

static int forward(const char* symbol, int folder, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // POSIX lets dlsym's answer be a function; memcpy says so without a cast.
    void* found = dlsym(RTLD_NEXT, symbol);
    OpenAt real;
    memcpy(&real, &found, sizeof real);
    return real(folder, path, flags, mode);
}

static mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return forward("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return forward("openat64", folder, path, flags, mode);
}
