// The GIF LZW encoding rules written plainly, with a map for the table: the encoder's shortcuts
// (its hash dictionary, its steps through runs) must give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The code stream of `indices` (8-bit minimum code size: clear 256, end 257), packed into bytes.
inline std::vector<uint8_t> PlainLzw(const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> out;
    uint64_t bits = 0;
    int count = 0, width = 9;
    std::map<std::pair<int, int>, int> table;
    int nextFree = 258;
    auto put = [&](int code) {
        bits |= uint64_t(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            out.push_back(uint8_t(bits));
    };
    auto putAndGrow = [&](int code) {
        put(code);
        if (width < 12 && nextFree > (1 << width) - 1)
            ++width;
    };
    put(256);
    int current = indices.at(0);
    for (size_t i = 1; i < indices.size(); ++i) {
        const auto found = table.find({current, indices[i]});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        putAndGrow(current);
        const std::pair<int, int> pair{current, indices[i]};
        current = indices[i];
        if (nextFree >= 4095) {
            put(256);
            table.clear();
            nextFree = 258;
            width = 9;
        } else {
            table[pair] = nextFree++;
        }
    }
    putAndGrow(current);
    put(257);
    if (count > 0)
        out.push_back(uint8_t(bits));
    return out;
}
