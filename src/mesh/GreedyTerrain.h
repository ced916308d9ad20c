// A height field over a grid of samples, triangulated with few triangles: Garland and Heckbert's
// greedy insertion. It starts from the grid's four corners in two triangles and, while some
// sample lies farther than the bound from the triangle above it, inserts the sample that lies
// farthest into the triangulation, kept Delaunay by edge flips; each triangle's farthest sample
// is found by scanning the samples it covers, again only for the triangles an insertion changes.
// Every sample ends within the bound of the surface, the corners of the triangles being samples
// themselves. No knowledge of models here: samples in, vertices and triangles out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TGreedyTerrain {
public:
    // `height(x, y)` for 0 <= x < width, 0 <= y < height, both at least 2.
    TGreedyTerrain(int width, int height, std::function<double(int, int)> heightAt);

    // Inserts samples until none lies farther than `maxError` from the surface.
    void Refine(double maxError);

    // The vertices (grid columns and rows) and the triangles, each wound anticlockwise as the
    // grid is seen, x to the right and y downwards.
    const std::vector<std::array<int32_t, 2>>& Vertices() const { return FPoints; }
    std::vector<std::array<uint32_t, 3>> Triangles() const;
    double Height(uint32_t vertex) const { return FHeights[vertex]; }

private:
    uint32_t AddPoint(int x, int y);
    int AddTriangle(uint32_t a, uint32_t b, uint32_t c, int ab, int bc, int ca, int e = -1);
    void Legalize(int a);
    void Step();
    void Flush();
    void FindCandidate(int t);
    void SplitEdge(uint32_t point, int a);

    void QueuePush(int t, double error);
    int QueuePop();
    void QueueRemove(int t);
    bool Less(size_t i, size_t j) const { return FErrors[i] < FErrors[j]; }
    void Swap(size_t i, size_t j);
    void Up(size_t i);
    bool Down(size_t i0, size_t n);

    int FWidth, FHeight;
    std::vector<double> FField; // the heights, row by row
    std::vector<std::array<int32_t, 2>> FPoints;
    std::vector<double> FHeights;
    std::vector<uint32_t> FTriangles; // three vertices a triangle
    std::vector<int> FHalfedges;      // the opposite half-edge, or -1 on the grid's edge
    std::vector<std::array<int32_t, 2>> FCandidates;
    std::vector<int> FQueueIndex; // a triangle's place in the queue, or -1
    std::vector<int> FQueue;      // a max-heap of triangles by error
    std::vector<double> FErrors;  // beside FQueue
    std::vector<int> FPending;    // triangles whose candidate is yet to be found
};
