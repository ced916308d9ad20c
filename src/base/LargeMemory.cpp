// Large buffers in 2 MB pages where the system offers them.
#include "base/LargeMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a buffer takes a few hundred faults at most; the heap serves it.
constexpr size_t kLargeFrom = size_t(1) << 20;
constexpr size_t kAlignment = 64;
// One freed mapping up to this size is kept for the next request of its size, as the heap keeps
// freed memory: a save that follows another then finds its pages already there.
constexpr size_t kKeepUpTo = size_t(16) << 20;

// Kept just before every block, so that Free knows where it came from.
struct Header {
    void* mapping; // the mapping to unmap, or the heap block to free
    size_t length; // the mapping's length; 0 for a heap block
    uint64_t pad[6];
};
static_assert(sizeof(Header) == kAlignment);

size_t RoundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

std::atomic<void*> gKept{nullptr}; // the data of the kept mapping

const Header* HeaderOf(const void* block) {
    return static_cast<const Header*>(block) - 1;
}

void Unmap(void* block) {
    const Header* header = HeaderOf(block);
    ::munmap(header->mapping, header->length);
}

void* FromHeap(size_t bytes) {
    void* block = nullptr;
    if (::posix_memalign(&block, kAlignment, bytes + sizeof(Header)) != 0)
        return nullptr;
    auto* header = static_cast<Header*>(block);
    header->mapping = block;
    header->length = 0;
    return header + 1;
}

// A mapping whose data start on a 2 MB boundary and end on one, with the header in the 4 KB page
// before: every 2 MB of the data can then be one page. What lies around is unmapped again.
void* FromSystem(size_t bytes) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t data = RoundUp(bytes, kHugePage);
    if (data < bytes)
        return nullptr;
    if (void* kept = gKept.exchange(nullptr)) {
        if (HeaderOf(kept)->length == data + page)
            return kept;
        Unmap(kept);
    }
    const size_t length = data + kHugePage + page;
    void* mapping =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto base = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t start = RoundUp(base + page, kHugePage);
    const uintptr_t keepFrom = start - page, keepTo = start + data;
    if (keepFrom > base)
        ::munmap(mapping, keepFrom - base);
    if (base + length > keepTo)
        ::munmap(reinterpret_cast<void*>(keepTo), base + length - keepTo);
    // Only a hint: where the system has no such pages the buffer simply uses small ones.
    ::madvise(reinterpret_cast<void*>(start), data, MADV_HUGEPAGE);
    auto* header = reinterpret_cast<Header*>(start) - 1;
    header->mapping = reinterpret_cast<void*>(keepFrom);
    header->length = keepTo - keepFrom;
    return reinterpret_cast<void*>(start);
}

} // namespace

void* LargeMemory::Allocate(size_t bytes) {
    if (bytes > SIZE_MAX / 2)
        return nullptr;
    if (bytes >= kLargeFrom)
        if (void* block = FromSystem(bytes))
            return block;
    return FromHeap(bytes);
}

void LargeMemory::Free(void* block) {
    if (!block)
        return;
    const Header* header = HeaderOf(block);
    if (header->length == 0) {
        std::free(header->mapping);
        return;
    }
    if (header->length <= kKeepUpTo)
        block = gKept.exchange(block);
    if (block)
        Unmap(block);
}

QImage LargeMemory::Image(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0)
        return QImage();
    const qsizetype rowBytes = qsizetype(width) * 4;
    void* pixels = Allocate(size_t(rowBytes) * size_t(height));
    if (!pixels)
        return QImage();
    QImage image(static_cast<uchar*>(pixels), width, height, rowBytes, format, Free, pixels);
    if (image.isNull())
        Free(pixels);
    return image;
}
