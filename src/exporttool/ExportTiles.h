// How the export tool cuts a frame into tiles: the frame is the window's client area from its
// top row down to the drawing area's last, drawn `Antialias` times as large each way; a tile is
// at most the GL's largest buffer and, supersampled, at most kMostTilePixels, and its sides are
// whole multiples of the antialias so that every averaged square lies in one tile.
#pragma once

#include "exporttool/ExportPlacement.h"

#include <cstdint>

// The most pixels a supersampled tile holds (its buffers, 8 bytes a pixel, and its read-back,
// 4 more): 4 million, 48 MB, used again for every tile. Larger tiles draw the list fewer times
// but fault in more fresh memory than that saves on a text's relief.
inline constexpr int64_t kMostTilePixels = int64_t(2048) * 2048;

struct TTilePlan {
    int Antialias = 1;
    // The supersampled frame: its columns, and its rows from FirstRow, the client area's top
    // (so that the viewport's arithmetic is the window's), to EndRow, the drawing area's last.
    // AreaTop is the drawing area's first row.
    int Columns = 0, FirstRow = 0, EndRow = 0, AreaTop = 0;
    int TileWidth = 0, TileHeight = 0;

    int TilesAcross() const { return (Columns + TileWidth - 1) / TileWidth; }
    int TilesDown() const { return (EndRow - FirstRow + TileHeight - 1) / TileHeight; }
};

// The tiles of `placement` at `antialias` for a GL whose buffers are at most `largest` a side.
TTilePlan PlanTiles(const TPlacement& placement, int antialias, int largest);

// The pixels of the tile's buffers (the largest tile), for the memory reckoning.
int64_t TilePixels(const TPlacement& placement, int antialias);
