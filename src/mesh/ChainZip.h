// The triangles of a polygon given as two chains of points from one corner A to the opposite
// corner C (A B C one way, A D C the other, each with the points that split its edges), zipped
// together from A: every triangle takes its points from both chains, never three from one, so
// none is flat, and there are as many triangles as points less two.
//
// The points are numbered as the faces hold them: the first chain's n2 points 0 to n2 - 1 (A
// first, C last), then the other chain's n1 - 2 inner points. `secondNext(j, i)` says whether the
// first chain's point j + 1 comes before the other chain's point i + 1 along the way to C.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

template <class SecondNext>
void ZipChains(uint32_t n2, uint32_t n1, SecondNext&& secondNext,
               std::vector<std::array<uint32_t, 3>>& triangles) {
    auto other = [&](uint32_t i) { return i == 0 ? 0 : i == n1 - 1 ? n2 - 1 : n2 - 1 + i; };
    triangles.push_back({0, 1, other(1)});
    uint32_t i = 1, j = 1;
    while (i != n1 - 2 || j != n2 - 2) {
        if (i == n1 - 2 || (j != n2 - 2 && secondNext(j, i))) {
            triangles.push_back({j, j + 1, other(i)});
            ++j;
        } else {
            triangles.push_back({j, other(i + 1), other(i)});
            ++i;
        }
    }
    triangles.push_back({j, n2 - 1, other(i)});
}
