// The animated GIF writer: a sequence of same-sized pictures as one GIF89a animation that loops
// through the NETSCAPE2.0 extension. Each frame has its own 256-entry colour table, made and
// mapped exactly as a saved GIF's (octree colours between the system colours, Floyd-Steinberg
// diffusion), so a frame's pixels are those the program's GIF save would write for it.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

struct TAnimatedGifOptions {
    int DelayCentiseconds = 5; // shown before the next frame, 0 to 65535
    int LoopCount = 0;         // times the animation repeats after the first showing; 0 = for ever
    // Each frame's pixels of alpha below one half are one transparent slot, and a frame is
    // disposed of to the background before the next; without, alpha is not looked at.
    bool Transparency = false;
};

// Frames are converted and compressed in parallel on all cores and written in order. Every frame
// must be the same size (std::invalid_argument otherwise); a side over 65535 pixels gives "Image
// is too large to be saved as GIF", a device that refuses bytes "Stream write error", memory
// that cannot be had "Out of memory". Frames without pixels are left out of the stream.
void WriteAnimatedGif(const std::vector<QImage>& frames, const TAnimatedGifOptions& options,
                      QIODevice& out);

// The frames of a streamed animation, as one worker makes them.
class TAnimationFrames {
public:
    virtual ~TAnimationFrames() = default;
    // Frame `index` (from 0); it must have the animation's size. May raise any error, which
    // ends the animation and reaches the writer's caller.
    virtual QImage Frame(int index) = 0;
};
// Makes one worker's frame source; called on that worker's own thread, which also ends it.
using TAnimationFramesMaker = std::function<std::unique_ptr<TAnimationFrames>()>;

// Streams an animation of `frameCount` frames of `size`: up to `workers` threads each make a
// source and take frames in order from it, each frame converted and compressed as soon as it
// is made and written in order, workers never more than two frames each ahead of the writing,
// so memory does not grow with the frame count. The bytes are those of the list form for the
// same pictures. A frame of another size raises std::invalid_argument.
void WriteAnimatedGif(QSize size, int frameCount, int workers, const TAnimationFramesMaker& maker,
                      const TAnimatedGifOptions& options, QIODevice& out);

// The same into a file, which replaces an existing one only once the whole animation is written,
// as the program's writers replace files; "Cannot create file %s" when it cannot be created.
void WriteAnimatedGifFile(const std::vector<QImage>& frames, const TAnimatedGifOptions& options,
                          const QString& fileName);
void WriteAnimatedGifFile(QSize size, int frameCount, int workers,
                          const TAnimationFramesMaker& maker, const TAnimatedGifOptions& options,
                          const QString& fileName);
