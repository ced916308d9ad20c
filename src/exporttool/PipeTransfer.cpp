/*
 * Both functions loop over write or read, moving the pointer on by what each call transferred,
 * until no bytes are left; a size of 0 succeeds without a call.
 */
#include "exporttool/PipeTransfer.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

bool WriteFully(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, p, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        size -= size_t(written);
    }
    return true;
}

bool ReadFully(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, p, size);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 is the end of the pipe: the result is false even when part of the data is
        // already stored.
        if (got <= 0)
            return false;
        p += got;
        size -= size_t(got);
    }
    return true;
}
