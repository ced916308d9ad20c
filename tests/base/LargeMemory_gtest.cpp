// Large buffers: every size gives usable, aligned memory of its own, freed memory can be handed
// out again, pictures outlive the copy they were made with, and large blocks ask the system for
// 2 MB pages.
#include "base/LargeMemory.h"

#include <QFile>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Fills a block with a pattern that depends on the block, so that overlapping blocks show.
void Fill(void* block, size_t bytes, uint8_t seed) {
    auto* p = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < bytes; i += 997)
        p[i] = uint8_t(seed + i);
    if (bytes > 0)
        p[bytes - 1] = seed;
}

bool Holds(const void* block, size_t bytes, uint8_t seed) {
    const auto* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < bytes; i += 997)
        if (i != bytes - 1 && p[i] != uint8_t(seed + i))
            return false;
    return bytes == 0 || p[bytes - 1] == seed;
}

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
QString MappingFlags(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping starts with its range, "from-to perms ..."; its fields follow as "Name: ...".
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        bool isRange = false, ok = false;
        if (dash > 0 && space > dash) {
            const quintptr from = line.left(dash).toULongLong(&isRange, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16);
            isRange = isRange && ok;
            if (isRange)
                inside = from <= at && at < to;
        }
        if (!isRange && inside && line.startsWith("VmFlags:"))
            return QString::fromLatin1(line);
    }
    return {};
}

} // namespace

TEST(LargeMemory, EverySizeGivesAlignedMemoryOfItsOwn) {
    const std::vector<size_t> sizes = {0,
                                       1,
                                       4095,
                                       (1 << 20) - 1,
                                       (1 << 20),
                                       (2 << 20),
                                       (2 << 20) + 1,
                                       1920 * 1080,
                                       1920 * 1080 * 4,
                                       (17 << 20) + 5};
    std::vector<void*> blocks;
    for (size_t i = 0; i < sizes.size(); ++i) {
        void* block = LargeMemory::Allocate(sizes[i]);
        ASSERT_NE(block, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<quintptr>(block) % 64, 0u) << sizes[i];
        Fill(block, sizes[i], uint8_t(i * 37));
        blocks.push_back(block);
    }
    // All alive at once: none wrote into another.
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i], sizes[i], uint8_t(i * 37))) << sizes[i];
    for (void* block : blocks)
        LargeMemory::Free(block);
    LargeMemory::Free(nullptr);
}

TEST(LargeMemory, FreedMemoryIsHandedOutAgainWhole) {
    // The same size again (a freed block may be kept for it), then other sizes, then the same.
    const size_t sizes[] = {3 << 20, 3 << 20, 5 << 20, 3 << 20, 1 << 20, 40 << 20, 40 << 20};
    for (size_t round = 0; round < std::size(sizes); ++round) {
        const size_t bytes = sizes[round];
        void* block = LargeMemory::Allocate(bytes);
        ASSERT_NE(block, nullptr);
        void* other = LargeMemory::Allocate(bytes); // alive beside it
        ASSERT_NE(other, nullptr);
        Fill(block, bytes, uint8_t(round));
        Fill(other, bytes, uint8_t(round + 100));
        EXPECT_TRUE(Holds(block, bytes, uint8_t(round)));
        EXPECT_TRUE(Holds(other, bytes, uint8_t(round + 100)));
        LargeMemory::Free(other);
        LargeMemory::Free(block);
    }
}

TEST(LargeMemory, LargeBlocksStartOnA2MBBoundaryAndAskForLargePages) {
    const size_t bytes = 1920 * 1080 * 4;
    LargeMemory::Pointer<uint8_t> block = LargeMemory::AllocateArray<uint8_t>(bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(reinterpret_cast<quintptr>(block.get()) % (2 << 20), 0u);
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "this system has no 2 MB pages for ordinary memory";
    const QString flags = MappingFlags(block.get() + bytes / 2);
    ASSERT_FALSE(flags.isEmpty()) << "no mapping in /proc/self/smaps holds the block";
    EXPECT_TRUE(flags.split(QLatin1Char(' ')).contains(QStringLiteral("hg"))) << qPrintable(flags);
}

TEST(LargeMemory, APictureLivesAsLongAsItsLastCopy) {
    QImage copy;
    {
        QImage picture = LargeMemory::Image(1920, 1080, QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.bytesPerLine(), 1920 * 4);
        picture.fill(qRgb(10, 20, 30));
        picture.setPixel(1919, 1079, qRgb(1, 2, 3));
        copy = picture;
    }
    EXPECT_EQ(copy.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(copy.pixel(1919, 1079), qRgb(1, 2, 3));
    copy.setPixel(5, 5, qRgb(4, 5, 6)); // its own again, writable
    EXPECT_EQ(copy.pixel(5, 5), qRgb(4, 5, 6));
    EXPECT_TRUE(LargeMemory::Image(0, 10, QImage::Format_RGB32).isNull());
}
