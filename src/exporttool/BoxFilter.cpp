/*
 * Shrinks a rectangle of a 32-bit image by a whole factor, turning each square of source pixels
 * into one target pixel. The entry point splits the output rows into bands, runs a thread for each
 * when the area is large, and waits for them all. Each band sums its squares in a row buffer of
 * its own and writes only its own target rows, so the bands share no sums and need no locks.
 */
#include "exporttool/BoxFilter.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {
void FilterRows(const QImage& source, const QRect& area, int n, bool transparent, QImage& target,
                QPoint at, int firstRow, int endRow) {
    const int columns = area.width() / n;
    const uint32_t square = uint32_t(n * n);
    std::vector<uint32_t> sums(size_t(columns) * 4);
    for (int y = firstRow; y < endRow; ++y) {
        // The buffer serves one output row at a time, so the previous row's totals must go first.
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < n; ++dy) {
            const uint8_t* row = source.constScanLine(area.top() + y * n + dy) + 4 * area.left();
            for (int x = 0; x < columns; ++x) {
                uint32_t* sum = &sums[size_t(x) * 4];
                // The source pointer runs on across the columns; only the next source line sets it
                // anew.
                for (int dx = 0; dx < n; ++dx, row += 4) {
                    // Bytes B, G, R, A.
                    const uint32_t a = row[3], weight = transparent ? a : 1;
                    // In transparent mode, reds 200 at alpha 255 and 100 at alpha 51 add up to
                    // 56100, with an alpha sum of 306.
                    sum[0] += row[0] * weight;
                    sum[1] += row[1] * weight;
                    sum[2] += row[2] * weight;
                    sum[3] += a;
                }
            }
        }
        uint8_t* out = target.scanLine(at.y() + y) + 4 * at.x();
        const uint8_t* first = source.constScanLine(area.top() + y * n) + 4 * area.left();
        for (int x = 0; x < columns; ++x, out += 4) {
            const uint32_t* sum = &sums[size_t(x) * 4];
            const uint32_t alpha = sum[3];
            if (!transparent) {
                // Adding half the divisor rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 +
                // 2) / 4 is 11.
                for (int c = 0; c < 3; ++c)
                    out[c] = uint8_t((sum[c] + square / 2) / square);
                out[3] = 0xFF;
            } else if (alpha == 0) {
                // Nothing drawn here: the background's colour, as cleared.
                const uint8_t* clear = first + size_t(x) * n * 4;
                // The colour comes from the square's top left pixel; a zero alpha sum could not
                // serve as the divisor below.
                out[0] = clear[0];
                out[1] = clear[1];
                out[2] = clear[2];
                out[3] = 0;
            } else {
                // Colours divide by the alpha sum, alpha by the pixel count: 56100 over 306 gives
                // 183, and 306 over a 2 x 2 square gives 77.
                for (int c = 0; c < 3; ++c)
                    out[c] = uint8_t((sum[c] + alpha / 2) / alpha);
                out[3] = uint8_t((alpha + square / 2) / square);
            }
        }
    }
}
} // namespace

void BoxFilterInto(const QImage& source, const QRect& area, int n, bool transparent,
                   QImage& target, QPoint at) {
    const int rows = area.height() / n;
    // Large tiles are reduced on several cores, a band of rows each.
    const int64_t pixels = int64_t(area.width()) * area.height();
    // One thread per full 2^20 source pixels, so 2048 x 1536 asks for three; hardware_concurrency
    // may return 0, hence the floor of one.
    const int threads = int(std::clamp<int64_t>(pixels >> 20, 1,
                                                std::max(1u, std::thread::hardware_concurrency())));
    if (threads <= 1 || rows < threads) {
        FilterRows(source, area, n, transparent, target, at, 0, rows);
        return;
    }
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k) {
        // Neighbouring bands share their bound, leaving no gap or overlap: 10 rows on 3 threads
        // split at 0, 3, 6 and 10.
        const int first = rows * k / threads, end = rows * (k + 1) / threads;
        // The bounds are copied because they end with each loop pass, while the references stay
        // valid until the joins.
        workers.emplace_back([&, first, end] {
            FilterRows(source, area, n, transparent, target, at, first, end);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}
