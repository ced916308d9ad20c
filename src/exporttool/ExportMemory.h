// The export tool's memory bound: what an export will hold at its peak, reckoned from the
// picture and the options before anything large is built, and the limit it must stay under.
// An export that does not fit is refused at once with the figures, rather than failing in the
// GL driver, or the machine, part way through.
#pragma once

#include "exporttool/ExportPlacement.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

// "512M", "4G", "300K", "1048576" (bytes; K, M, G and T are powers of 1024, either case, an
// optional "B" after them); nothing for anything else, 0 included.
std::optional<uint64_t> ParseMemorySize(const QString& text);

// The blocks a picture makes: its pixels whose colour differs from the top-left one.
uint64_t CountBlocks(const QImage& picture);

// The lowest of the memory at hand, the room left under the address-space limit and the cap:
// `cap` when given, else half the physical memory.
uint64_t ExportMemoryLimit(std::optional<uint64_t> cap);

// The memory one headless context takes beyond its buffers: the driver's state, its thread.
inline constexpr uint64_t kContextBytes = uint64_t(48) << 20;

// The GL driver's own memory while it draws a frame of a list of `blocks` blocks: the
// triangles it has sorted into the frame's tiles, which it holds up to a bound.
uint64_t DrawingBytes(uint64_t blocks);

// The most a model of `blocks` blocks holds in a drawing context: its build, or the list while
// the driver draws it beside `frameBytes` of frames and files.
// `heights`: each block has a depth of its own, which the build keeps beside it.
uint64_t ReliefBytes(uint64_t blocks, uint64_t frameBytes, bool heights = false);

// Peaks, in bytes, of the parts of an export.
// A drawing area's colour and depth buffers and one frame read back from them.
uint64_t FrameBytes(const TPlacement& placement);
// A still: its frame, and the picture file made from it.
uint64_t StillBytes(const TPlacement& placement);
// One turntable worker without its model: its context and its frame, the frame as the tool
// receives it, its GIF conversion and the finished frames it may be ahead of the writing.
uint64_t TurntableWorkerBytes(const TPlacement& placement);
// A 3D model of the picture: its block grid and the mesh's corner tables.
uint64_t ModelOutputBytes(const QImage& picture);

// How many turntable workers fit: at most `wanted` and `frames`, each taking `perWorker` of what
// `limit` leaves beside `fixed`; 0 when not even one fits.
int WorkersThatFit(uint64_t fixed, uint64_t perWorker, uint64_t limit, int wanted, int frames);

// "Out of memory: this relief needs 2 310 MB, the limit is 2 048 MB (see --max-memory)".
QString OutOfMemoryMessage(uint64_t need, uint64_t limit);

// Raises EOutOfMemory with OutOfMemoryMessage when `need` exceeds `limit`.
void CheckExportFits(uint64_t need, uint64_t limit);

// In a process whose drawing context is made: raises the message when the model of `blocks`
// blocks and `frameBytes` beside it do not fit what is left now under the limit.
void CheckDrawingFits(uint64_t blocks, uint64_t frameBytes, std::optional<uint64_t> cap);
