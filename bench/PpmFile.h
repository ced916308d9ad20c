// Reads a binary PPM (P6, maxval 255) into a 32-bit picture, as the snapshot holds it: the input
// of the whole-process tools that the side-by-side scripts time against ImageMagick.
#pragma once

#include "base/LargeMemory.h"

#include <QImage>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ppm_detail {
// The header's numbers, skipping white space and comments; consumes one byte after the number.
inline bool ReadNumber(const uint8_t*& at, const uint8_t* end, int& value) {
    while (at < end && (*at == '#' || *at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
        if (*at == '#')
            while (at < end && *at != '\n')
                ++at;
        if (at < end)
            ++at;
    }
    if (at == end || *at < '0' || *at > '9')
        return false;
    value = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        if (value > 100000000)
            return false;
        value = value * 10 + (*at - '0');
    }
    if (at == end)
        return false;
    ++at;
    return true;
}

// One row of red, green, blue bytes into 0xffRRGGBB pixels. All but the last pixel are read as
// a 4-byte word, whose byte-swapped top three bytes are the pixel's channels in place.
inline void ConvertRow(const uint8_t* in, QRgb* out, int width) {
    int x = 0;
    for (; x + 1 < width; ++x, in += 3) {
        uint32_t word;
        std::memcpy(&word, in, 4);
        out[x] = 0xFF000000u | (__builtin_bswap32(word) >> 8);
    }
    if (x < width)
        out[x] = qRgb(in[0], in[1], in[2]);
}
} // namespace ppm_detail

// A null picture when the file cannot be read as a binary PPM. The file is mapped, not copied,
// and the picture lies in large pages (LargeMemory): reading the input costs little beside the
// work that is timed.
inline QImage ReadPpm(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    QImage picture;
    if (::fstat(fd, &info) == 0 && info.st_size > 2) {
        const size_t size = size_t(info.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED) {
            const auto* at = static_cast<const uint8_t*>(mapped);
            const uint8_t* end = at + size;
            int width = 0, height = 0, maxval = 0;
            const bool magic = at[0] == 'P' && at[1] == '6';
            at += 2;
            const bool header = magic && ppm_detail::ReadNumber(at, end, width) &&
                                ppm_detail::ReadNumber(at, end, height) &&
                                ppm_detail::ReadNumber(at, end, maxval) && maxval == 255 &&
                                width > 0 && height > 0;
            const size_t rowBytes = size_t(width) * 3;
            if (header && size_t(end - at) / rowBytes >= size_t(height))
                picture = LargeMemory::Image(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height && !picture.isNull(); ++y, at += rowBytes)
                ppm_detail::ConvertRow(at, reinterpret_cast<QRgb*>(picture.scanLine(y)), width);
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return picture;
}
