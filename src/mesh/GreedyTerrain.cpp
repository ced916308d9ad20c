/*
 * Builds a coarse triangle mesh over a height grid by repeatedly inserting the sample that fits
 * worst. Step takes the worst triangle from a max-heap, splits it at its candidate sample and lets
 * Legalize flip edges around the new point. AddTriangle puts each triangle it writes into
 * FPending, and Flush later scans those triangles and moves them into the heap. Triangle t owns
 * half-edges 3t to 3t+2, so the vertex, link, candidate and queue index arrays must grow together.
 * Between steps every triangle is in the heap exactly once; during a step it may be pending
 * instead.
 */
#include "mesh/GreedyTerrain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Twice the signed area of a b c, positive when they turn anticlockwise as the grid is seen (x
// to the right, y downwards).
int64_t Orient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return (bx - cx) * (ay - cy) - (by - cy) * (ax - cx);
}

// Whether p lies inside the circle through a, b and c.
bool InCircle(double ax, double ay, double bx, double by, double cx, double cy, double px,
              double py) {
    // Moves p to the origin, which leaves a 3 by 3 determinant. The sign holds only for a, b, c
    // anticlockwise as seen: (0,0), (0,2), (2,0) with p = (0.5,0.5) gives -6, inside. A point on
    // the circle gives 0 and counts as outside, so a square keeps the diagonal it has.
    const double dx = ax - px, dy = ay - py, ex = bx - px, ey = by - py, fx = cx - px,
                 fy = cy - py;
    const double ap = dx * dx + dy * dy, bp = ex * ex + ey * ey, cp = fx * fx + fy * fy;
    return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) < 0;
}

} // namespace

TGreedyTerrain::TGreedyTerrain(int width, int height, std::function<double(int, int)> heightAt)
    : FWidth(width), FHeight(height) {
    // Each height is read once here, so the callback is not needed afterwards.
    FField.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            FField[size_t(y) * size_t(width) + size_t(x)] = heightAt(x, y);
    const int x1 = width - 1, y1 = height - 1;
    const uint32_t p0 = AddPoint(0, 0), p1 = AddPoint(x1, 0), p2 = AddPoint(0, y1),
                   p3 = AddPoint(x1, y1);
    // Both triangles run anticlockwise and share the diagonal p0-p3; passing t0 as the second
    // one's first link joins them in both directions.
    const int t0 = AddTriangle(p3, p0, p2, -1, -1, -1);
    AddTriangle(p0, p3, p1, t0, -1, -1);
    Flush();
}

void TGreedyTerrain::Refine(double maxError) {
    // The heap's root bounds every triangle's error only once the pending ones are queued, hence
    // the Flush after each Step. A later call with a smaller bound carries on from the current
    // mesh.
    while (!FQueue.empty() && FErrors[0] > maxError) {
        Step();
        Flush();
    }
}

std::vector<std::array<uint32_t, 3>> TGreedyTerrain::Triangles() const {
    std::vector<std::array<uint32_t, 3>> out(FTriangles.size() / 3);
    for (size_t t = 0; t < out.size(); ++t)
        out[t] = {FTriangles[3 * t], FTriangles[3 * t + 1], FTriangles[3 * t + 2]};
    return out;
}

uint32_t TGreedyTerrain::AddPoint(int x, int y) {
    FPoints.push_back({x, y});
    FHeights.push_back(FField[size_t(y) * size_t(FWidth) + size_t(x)]);
    return uint32_t(FPoints.size() - 1);
}

// Sets triangle a b c, whose half-edges a-b, b-c, c-a face the half-edges ab, bc, ca, at
// half-edge e (a new triangle at the end for -1); returns e.
int TGreedyTerrain::AddTriangle(uint32_t a, uint32_t b, uint32_t c, int ab, int bc, int ca,
                                int e) {
    // Reusing a slot overwrites its triangle and clears its queue index without touching the heap,
    // so the caller must already have popped or removed it.
    if (e < 0) {
        e = int(FTriangles.size());
        FTriangles.resize(FTriangles.size() + 3);
        FHalfedges.resize(FHalfedges.size() + 3);
        FCandidates.emplace_back();
        FQueueIndex.push_back(-1);
    }
    const int t = e / 3;
    FTriangles[size_t(e)] = a;
    FTriangles[size_t(e) + 1] = b;
    FTriangles[size_t(e) + 2] = c;
    FHalfedges[size_t(e)] = ab;
    FHalfedges[size_t(e) + 1] = bc;
    FHalfedges[size_t(e) + 2] = ca;
    // The neighbours' links are turned to this triangle. A side passed as -1 whose neighbour is
    // not built yet gets its link when that neighbour is added.
    if (ab >= 0)
        FHalfedges[size_t(ab)] = e;
    if (bc >= 0)
        FHalfedges[size_t(bc)] = e + 1;
    if (ca >= 0)
        FHalfedges[size_t(ca)] = e + 2;
    FCandidates[size_t(t)] = {0, 0};
    FQueueIndex[size_t(t)] = -1;
    FPending.push_back(t);
    return e;
}

// Scanning waits until the flips are over, so a triangle rewritten several times in one step is
// scanned once, in its final shape.
void TGreedyTerrain::Flush() {
    for (int t : FPending)
        FindCandidate(t);
    FPending.clear();
}

// Scans the samples the triangle covers for the one farthest from its plane, and queues the
// triangle by that distance (0 when the farthest is a corner: nothing left to insert).
void TGreedyTerrain::FindCandidate(int t) {
    const auto& a = FPoints[FTriangles[size_t(3 * t)]];
    const auto& b = FPoints[FTriangles[size_t(3 * t + 1)]];
    const auto& c = FPoints[FTriangles[size_t(3 * t + 2)]];
    const int64_t p0x = a[0], p0y = a[1], p1x = b[0], p1y = b[1], p2x = c[0], p2y = c[1];
    const int64_t minX = std::min({p0x, p1x, p2x}), minY = std::min({p0y, p1y, p2y});
    const int64_t maxX = std::max({p0x, p1x, p2x}), maxY = std::max({p0y, p1y, p2y});
    // Edge functions stepped across the bounding box.
    int64_t w00 = Orient(p1x, p1y, p2x, p2y, minX, minY);
    int64_t w01 = Orient(p2x, p2y, p0x, p0y, minX, minY);
    int64_t w02 = Orient(p0x, p0y, p1x, p1y, minX, minY);
    const int64_t a01 = p1y - p0y, b01 = p0x - p1x;
    const int64_t a12 = p2y - p1y, b12 = p1x - p2x;
    const int64_t a20 = p0y - p2y, b20 = p2x - p0x;
    // The three edge functions add up to this area at every sample, so dividing the corner heights
    // by it once makes the weighted sum below the plane's height. It must not be 0, which is why
    // flat triangles are never made.
    const double area = double(Orient(p0x, p0y, p1x, p1y, p2x, p2y));
    const double z0 = FHeights[FTriangles[size_t(3 * t)]] / area;
    const double z1 = FHeights[FTriangles[size_t(3 * t + 1)]] / area;
    const double z2 = FHeights[FTriangles[size_t(3 * t + 2)]] / area;
    double maxError = 0;
    int64_t mx = p0x, my = p0y;
    for (int64_t y = minY; y <= maxY; ++y) {
        // Skip to the first column that may be inside.
        int64_t dx = 0;
        // The division rounds down, so no inside column is skipped: with w00 = -7 and a12 = 3 the
        // scan starts at column 2, where the value is -1, and column 3 is the first inside.
        if (w00 < 0 && a12 != 0)
            dx = std::max(dx, -w00 / a12);
        if (w01 < 0 && a20 != 0)
            dx = std::max(dx, -w01 / a20);
        if (w02 < 0 && a01 != 0)
            dx = std::max(dx, -w02 / a01);
        int64_t w0 = w00 + a12 * dx, w1 = w01 + a20 * dx, w2 = w02 + a01 * dx;
        bool wasInside = false;
        const double* row = FField.data() + size_t(y) * size_t(FWidth);
        for (int64_t x = minX + dx; x <= maxX; ++x) {
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) {
                wasInside = true;
                const double z = z0 * double(w0) + z1 * double(w1) + z2 * double(w2);
                const double dz = std::abs(z - row[x]);
                if (dz > maxError) {
                    maxError = dz;
                    mx = x;
                    my = y;
                }
            } else if (wasInside) {
                // A triangle's row is one unbroken run, so nothing further right can be inside.
                break;
            }
            w0 += a12;
            w1 += a20;
            w2 += a01;
        }
        w00 += b12;
        w01 += b20;
        w02 += b01;
    }
    // Rounding can leave a small error at a corner; queueing it would insert the same point again
    // and make flat triangles.
    if ((mx == p0x && my == p0y) || (mx == p1x && my == p1y) || (mx == p2x && my == p2y))
        maxError = 0;
    FCandidates[size_t(t)] = {int32_t(mx), int32_t(my)};
    QueuePush(t, maxError);
}

// Inserts the worst triangle's farthest sample: three triangles in its place, or four when the
// sample lies on an edge (two on the grid's edge).
void TGreedyTerrain::Step() {
    const int t = QueuePop();
    const int e0 = t * 3, e1 = t * 3 + 1, e2 = t * 3 + 2;
    const uint32_t p0 = FTriangles[size_t(e0)], p1 = FTriangles[size_t(e1)],
                   p2 = FTriangles[size_t(e2)];
    // Copies, because AddPoint may reallocate FPoints.
    const auto a = FPoints[p0], b = FPoints[p1], c = FPoints[p2];
    const auto p = FCandidates[size_t(t)];
    const uint32_t pn = AddPoint(p[0], p[1]);
    // The integer test is exact. A sample on an edge must split that edge, since joining it to the
    // edge's two ends would give a triangle of no area.
    if (Orient(a[0], a[1], b[0], b[1], p[0], p[1]) == 0) {
        SplitEdge(pn, e0);
    } else if (Orient(b[0], b[1], c[0], c[1], p[0], p[1]) == 0) {
        SplitEdge(pn, e1);
    } else if (Orient(c[0], c[1], a[0], a[1], p[0], p[1]) == 0) {
        SplitEdge(pn, e2);
    } else {
        // Read before the first AddTriangle overwrites this slot.
        const int h0 = FHalfedges[size_t(e0)], h1 = FHalfedges[size_t(e1)],
                  h2 = FHalfedges[size_t(e2)];
        const int t0 = AddTriangle(p0, p1, pn, h0, -1, -1, e0);
        const int t1 = AddTriangle(p1, p2, pn, h1, -1, t0 + 1);
        const int t2 = AddTriangle(p2, p0, pn, h2, t0 + 2, t1 + 1);
        Legalize(t0);
        Legalize(t1);
        Legalize(t2);
    }
}

// Flips the edge of half-edge a while the triangles on its two sides are not Delaunay.
void TGreedyTerrain::Legalize(int a) {
    // Half-edge a must be the one opposite the newly inserted point, which is then p0; the calls
    // in Step and SplitEdge and the recursion all keep to this.
    const int b = FHalfedges[size_t(a)];
    if (b < 0)
        return;
    // The remainders walk round one triangle: a = 7 gives a0 = 6, al = 8 and ar = 6.
    const int a0 = a - a % 3, b0 = b - b % 3;
    const int al = a0 + (a + 1) % 3, ar = a0 + (a + 2) % 3;
    const int bl = b0 + (b + 2) % 3, br = b0 + (b + 1) % 3;
    const uint32_t p0 = FTriangles[size_t(ar)], pr = FTriangles[size_t(a)],
                   pl = FTriangles[size_t(al)], p1 = FTriangles[size_t(bl)];
    const auto &q0 = FPoints[p0], &qr = FPoints[pr], &ql = FPoints[pl], &q1 = FPoints[p1];
    if (!InCircle(q0[0], q0[1], qr[0], qr[1], ql[0], ql[1], q1[0], q1[1]))
        return;
    const int hal = FHalfedges[size_t(al)], har = FHalfedges[size_t(ar)];
    const int hbl = FHalfedges[size_t(bl)], hbr = FHalfedges[size_t(br)];
    // Both slots are rewritten below, so both triangles must first leave the heap or the pending
    // list, or they would be listed twice.
    QueueRemove(a0 / 3);
    QueueRemove(b0 / 3);
    const int t0 = AddTriangle(p0, p1, pl, -1, hbl, hal, a0);
    const int t1 = AddTriangle(p1, p0, pr, t0, har, hbr, b0);
    // The two sides taken over from the far triangle now face p0 and have to be tested in turn.
    Legalize(t0 + 1);
    Legalize(t1 + 2);
}

// Inserts `point`, which lies on the edge of half-edge a.
void TGreedyTerrain::SplitEdge(uint32_t point, int a) {
    const int a0 = a - a % 3, al = a0 + (a + 1) % 3, ar = a0 + (a + 2) % 3;
    const uint32_t p0 = FTriangles[size_t(ar)], pr = FTriangles[size_t(a)],
                   pl = FTriangles[size_t(al)];
    const int hal = FHalfedges[size_t(al)], har = FHalfedges[size_t(ar)];
    const int b = FHalfedges[size_t(a)];
    // On the grid's edge there is no far triangle: two triangles result, and the halves of the
    // split edge keep -1.
    if (b < 0) {
        const int t0 = AddTriangle(point, p0, pr, -1, har, -1, a0);
        const int t1 = AddTriangle(p0, point, pl, t0, -1, hal);
        Legalize(t0 + 1);
        Legalize(t1 + 2);
        return;
    }
    const int b0 = b - b % 3, bl = b0 + (b + 2) % 3, br = b0 + (b + 1) % 3;
    const uint32_t p1 = FTriangles[size_t(bl)];
    const int hbl = FHalfedges[size_t(bl)], hbr = FHalfedges[size_t(br)];
    // Step has already popped a's triangle, but the one across the edge is still queued.
    QueueRemove(b0 / 3);
    const int t0 = AddTriangle(p0, pr, point, har, -1, -1, a0);
    const int t1 = AddTriangle(pr, p1, point, hbr, -1, t0 + 1, b0);
    const int t2 = AddTriangle(p1, pl, point, hbl, -1, t1 + 1);
    const int t3 = AddTriangle(pl, p0, point, hal, t0 + 2, t2 + 1);
    Legalize(t0);
    Legalize(t1);
    Legalize(t2);
    Legalize(t3);
}

void TGreedyTerrain::QueuePush(int t, double error) {
    const size_t i = FQueue.size();
    FQueueIndex[size_t(t)] = int(i);
    FQueue.push_back(t);
    FErrors.push_back(error);
    Up(i);
}

int TGreedyTerrain::QueuePop() {
    // The root trades places with the last entry, which then sinks within the first n entries,
    // leaving the popped one out.
    const size_t n = FQueue.size() - 1;
    Swap(0, n);
    Down(0, n);
    const int t = FQueue.back();
    FQueue.pop_back();
    FErrors.pop_back();
    FQueueIndex[size_t(t)] = -1;
    return t;
}

void TGreedyTerrain::QueueRemove(int t) {
    const int at = FQueueIndex[size_t(t)];
    if (at < 0) {
        // Not queued yet: it waits among the pending triangles.
        const auto it = std::find(FPending.begin(), FPending.end(), t);
        if (it == FPending.end())
            throw std::logic_error("greedy terrain: a triangle neither queued nor pending");
        *it = FPending.back();
        FPending.pop_back();
        return;
    }
    const size_t i = size_t(at), n = FQueue.size() - 1;
    if (n != i) {
        Swap(i, n);
        // The moved entry may come from another branch and be larger than its new parent. With
        // errors 10, 4, 9, 3, 2, 8, removing the 3 puts 8 below 4, so it has to rise.
        if (!Down(i, n))
            Up(i);
    }
    FQueue.pop_back();
    FErrors.pop_back();
    FQueueIndex[size_t(t)] = -1;
}

void TGreedyTerrain::Swap(size_t i, size_t j) {
    std::swap(FQueue[i], FQueue[j]);
    std::swap(FErrors[i], FErrors[j]);
    // Keeps FQueueIndex pointing at each triangle's place, which QueueRemove relies on.
    FQueueIndex[size_t(FQueue[i])] = int(i);
    FQueueIndex[size_t(FQueue[j])] = int(j);
}

void TGreedyTerrain::Up(size_t j) {
    while (j > 0) {
        const size_t i = (j - 1) / 2;
        if (i == j || !Less(i, j))
            break;
        Swap(i, j);
        j = i;
    }
}

// Sinks entry i0 among the first n, towards the larger child, and tells whether it moved, so that
// QueueRemove knows if Up is still to be tried.
bool TGreedyTerrain::Down(size_t i0, size_t n) {
    size_t i = i0;
    for (;;) {
        const size_t j1 = 2 * i + 1;
        if (j1 >= n)
            break;
        const size_t j2 = j1 + 1;
        size_t j = j1;
        if (j2 < n && Less(j1, j2))
            j = j2;
        if (!Less(i, j))
            break;
        Swap(i, j);
        i = j;
    }
    return i > i0;
}
