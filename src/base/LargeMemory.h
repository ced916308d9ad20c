// Memory for large pictures and buffers, taken from the system in 2 MB pages where it offers
// them: a buffer of a few megabytes then costs a handful of page faults instead of thousands of
// 4 KB ones, which on a fresh process is much of the time a picture's conversion takes.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace LargeMemory {

// Uninitialised memory for `bytes` bytes, aligned to 64; nullptr when it cannot be had. Small
// requests come from the ordinary heap.
void* Allocate(size_t bytes);
// Gives back what Allocate returned; nullptr is ignored.
void Free(void* block);

struct Deleter {
    void operator()(void* block) const { Free(block); }
};
template <class T> using Pointer = std::unique_ptr<T[], Deleter>;

template <class T> Pointer<T> AllocateArray(size_t count) {
    return Pointer<T>(static_cast<T*>(Allocate(count * sizeof(T))));
}

// An uninitialised picture in such memory, freed with the last copy of it; a null picture when
// the memory cannot be had. Only 32-bit formats.
QImage Image(int width, int height, QImage::Format format);

} // namespace LargeMemory
