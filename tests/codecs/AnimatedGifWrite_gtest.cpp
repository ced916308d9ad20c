// The animated GIF writer: every frame decodes (giflib) to exactly the indices and colour table the
// program's single-frame GIF save makes for that picture, in frame order, with the delay and the
// loop count asked for; giflib's and ImageMagick's own tools read the file as an animation.
#include "base/Errors.h"
#include "codecs/gif/AnimatedGifWriter.h"
#include "codecs/gif/GIFImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#ifdef VORRIN_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

// A picture of many colours that changes with `seed`, so that frames get different palettes.
QImage Frame(int width, int height, int seed) {
    // The sums run past 255 and the blue one can drop below 0, so each is cut to its low eight
    // bits, which keeps the qRgb arguments in 0 to 255. The result depends on the arguments alone,
    // so the same picture can be made again for comparison.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             qRgb((x * 5 + y * 3 + seed * 40) & 255, (x * y + seed * 7) & 255,
                                  (255 - x * 2 + y * seed) & 255));
    return picture;
}

QByteArray Write(const std::vector<QImage>& frames, const TAnimatedGifOptions& options) {
    // The buffer writes straight into `bytes`, so the result is complete once the writer returns;
    // an exception from the writer passes through to the test.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteAnimatedGif(frames, options, buffer);
    return bytes;
}

// What the program's GIF save makes of one picture.
TGIFImage::Frame SavedFrame(const QImage& picture) {
    // The frame is returned by value because `gif` owns it and dies at the end of this function.
    TGIFImage gif;
    gif.Add(picture);
    return gif.Frames().at(0);
}

#ifdef VORRIN_HAVE_GIFLIB
// The read callback giflib calls: `UserData` is the buffer given to DGifOpen, and the result is
// the number of bytes delivered, fewer than asked at the end of the data.
int ReadFromBuffer(GifFileType* gif, GifByteType* out, int length) {
    return int(static_cast<QBuffer*>(gif->UserData)->read(reinterpret_cast<char*>(out), length));
}

struct Decoded {
    // Stays -1 when the stream carries no loop extension, which sets that case apart from a stored
    // count of 0, looping for ever.
    int width = 0, height = 0, loopCount = -1;
    struct Image {
        // These values survive when a frame has no graphics control block. The transparent index
        // starts at -2 because giflib's NO_TRANSPARENT_COLOR is -1, a value that a block without
        // transparency really yields.
        int delay = -1, disposal = -1, transparentIndex = -2;
        QList<QRgb> table;
        QByteArray indices;
    };
    std::vector<Image> images;
};

// Runs the stream through giflib and copies out what the tests compare. The bytes come by value
// because QBuffer needs an array it may modify.
Decoded Decode(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType* gif = DGifOpen(&buffer, ReadFromBuffer, &error);
    Decoded decoded;
    // The ASSERT macros need a function returning void, so the null case is reported here and left
    // by hand below.
    EXPECT_NE(gif, nullptr) << error;
    if (!gif)
        return decoded;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        Decoded::Image out;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // giflib keeps the application extension with the first image that follows it.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                QByteArray(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                // giflib stores the data that follows the application name as the next extension
                // block: the byte 1, then the loop count in two bytes.
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                EXPECT_EQ(data.ByteCount, 3);
                EXPECT_EQ(data.Bytes[0], 1);
                // Low byte first: a count of 3 is stored as 3, 0.
                decoded.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        GraphicsControlBlock control;
        // This call fails for an image without a graphics control block, and the starting values
        // of `out` then remain.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            out.delay = control.DelayTime;
            out.disposal = control.DisposalMode;
            out.transparentIndex = control.TransparentColor;
        }
        // Frames are expected at the top left corner of the screen and with their rows in plain
        // order.
        EXPECT_EQ(image.ImageDesc.Left, 0);
        EXPECT_EQ(image.ImageDesc.Top, 0);
        EXPECT_FALSE(image.ImageDesc.Interlace);
        // Without a local colour table `table` stays empty, so the comparison with the saved
        // frame's table shows it.
        if (image.ImageDesc.ColorMap)
            for (int c = 0; c < image.ImageDesc.ColorMap->ColorCount; ++c) {
                const GifColorType color = image.ImageDesc.ColorMap->Colors[c];
                out.table.append(qRgb(color.Red, color.Green, color.Blue));
            }
        // One byte per pixel, copied, because the raster belongs to giflib and goes away when the
        // file is closed.
        out.indices = QByteArray(reinterpret_cast<const char*>(image.RasterBits),
                                 qsizetype(image.ImageDesc.Width) * image.ImageDesc.Height);
        decoded.images.push_back(out);
    }
    // Frees the saved images too, so nothing in `decoded` may point into them.
    DGifCloseFile(gif, &error);
    return decoded;
}
#endif

TEST(AnimatedGifWrite, EveryFrameIsWhatTheGifSaveMakesOfIt) {
#ifndef VORRIN_HAVE_GIFLIB
    GTEST_SKIP() << "giflib is missing";
#else
    // More frames than cores, so that workers run ahead and frames finish out of order.
    std::vector<QImage> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back(Frame(61, 37, i));
    frames[5] = QImage(61, 37, QImage::Format_RGB32);
    frames[5].fill(qRgb(255, 255, 255)); // one colour: slot 10 everywhere
    // The options are the delay, 7 hundredths of a second, and then the loop count, 3.
    const QByteArray bytes = Write(frames, {7, 3});
    ASSERT_TRUE(bytes.startsWith("GIF89a"));
    // 0x3B is the GIF trailer, so nothing may follow it.
    EXPECT_EQ(uint8_t(bytes.back()), 0x3B);

    const Decoded decoded = Decode(bytes);
    EXPECT_EQ(decoded.width, 61);
    EXPECT_EQ(decoded.height, 37);
    EXPECT_EQ(decoded.loopCount, 3);
    // Stops the test on a wrong count, since the loop below uses the same index in both lists.
    ASSERT_EQ(decoded.images.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // The expected table and indices come from the single-frame save itself, so a change to
        // its palette choice applies to both sides of the comparison.
        const TGIFImage::Frame saved = SavedFrame(frames[i]);
        const Decoded::Image& image = decoded.images[i];
        EXPECT_EQ(image.delay, 7) << "frame " << i;
        EXPECT_EQ(image.disposal, DISPOSE_DO_NOT) << "frame " << i;
        EXPECT_EQ(image.transparentIndex, NO_TRANSPARENT_COLOR) << "frame " << i;
        EXPECT_EQ(image.table, saved.localColorTable) << "frame " << i;
        EXPECT_EQ(image.indices, saved.pixels) << "frame " << i;
    }
    // 61 x 37 gives 2257 indices.
    EXPECT_EQ(decoded.images[5].indices, QByteArray(61 * 37, char(10)));
#endif
}

TEST(AnimatedGifWrite, DefaultsLoopForEverAtFiveCentiseconds) {
#ifndef VORRIN_HAVE_GIFLIB
    GTEST_SKIP() << "giflib is missing";
#else
    // Empty braces leave the options at their defaults; the loop count 0 means repeat for ever.
    const Decoded decoded = Decode(Write({Frame(9, 4, 1), Frame(9, 4, 2)}, {}));
    EXPECT_EQ(decoded.loopCount, 0);
    ASSERT_EQ(decoded.images.size(), 2u);
    EXPECT_EQ(decoded.images[1].delay, 5);
#endif
}

// giftext, gifbuild -d and ImageMagick's identify, as a user would check the file.
TEST(AnimatedGifWrite, GifToolsAndIdentifyReadTheAnimation) {
    const QString giftext = QStandardPaths::findExecutable("giftext");
    const QString gifbuild = QStandardPaths::findExecutable("gifbuild");
    const QString identify = QStandardPaths::findExecutable("identify");
    if (giftext.isEmpty() || gifbuild.isEmpty() || identify.isEmpty())
        GTEST_SKIP() << "giflib-tools or ImageMagick is missing (scripts/install-deps)";
    QTemporaryDir dir;
    const QString name = dir.filePath("turn.gif");
    WriteAnimatedGifFile({Frame(30, 20, 1), Frame(30, 20, 2), Frame(30, 20, 3)}, {12, 0}, name);
    // Runs a tool and returns what it printed; a wait of over 60 seconds or an exit code other
    // than 0 fails the test, the latter with the tool's error output.
    auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    const QString text = run(giftext, {name});
    EXPECT_TRUE(text.contains("Screen Size - Width = 30, Height = 20")) << text.toStdString();
    EXPECT_EQ(text.count("Image #"), 3) << text.toStdString();
    // The loop extension belongs to the whole file, so it appears once for the three frames, while
    // the delay appears with each of them.
    EXPECT_EQ(text.count("GIF89 application block"), 1) << text.toStdString();
    EXPECT_EQ(text.count("DelayTime: 12"), 3) << text.toStdString();

    const QString built = run(gifbuild, {"-d", name});
    EXPECT_TRUE(built.contains("netscape loop 0")) << built.toStdString();
    EXPECT_EQ(built.count("delay 12"), 3) << built.toStdString();
    EXPECT_EQ(built.count("image # "), 3) << built.toStdString();

    // The doubled backslash hands identify a backslash and an n, which it turns into a line break
    // after each frame. %T is the delay and %[scene] the frame number from 0.
    const QString identified = run(identify, {"-format", "%m %w %h %T %[scene]\\n", name});
    EXPECT_EQ(identified, "GIF 30 20 12 0\nGIF 30 20 12 1\nGIF 30 20 12 2\n");
}

TEST(AnimatedGifWrite, NoFramesMakeAStreamWithoutImages) {
    const QByteArray bytes = Write({}, {});
    // 6 bytes of signature, 7 of screen descriptor with both sides 0, 19 of loop extension with
    // count 0 and 1 of trailer make 33. The length is passed because the literal contains zero
    // bytes, which would otherwise end it.
    const QByteArray expected("GIF89a\x00\x00\x00\x00\x77\x00\x00"
                              "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00\x3B",
                              33);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(AnimatedGifWrite, Refusals) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Frames of one animation must share one size; the second is a row taller than the first.
    EXPECT_THROW(WriteAnimatedGif({Frame(4, 4, 0), Frame(4, 5, 0)}, {}, buffer),
                 std::invalid_argument);
    try {
        // GIF stores each side in 16 bits, so 65536 is the first width that does not fit.
        WriteAnimatedGif({QImage(65536, 1, QImage::Format_RGB32)}, {}, buffer);
        ADD_FAILURE() << "a side over 65535 was written";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Image is too large to be saved as GIF");
    }
    EXPECT_TRUE(bytes.isEmpty()); // refused before anything was written

    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly); // refuses every write
    try {
        WriteAnimatedGif({Frame(8, 8, 0), Frame(8, 8, 1)}, {}, readOnly);
        ADD_FAILURE() << "a refused write was reported as success";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }
}

// Frames made on the writer's threads as it goes, each by the source of the thread that takes
// it; `failAt` raises an error in place of that frame.
class MadeFrames : public TAnimationFrames {
public:
    // Frames are numbered from 0, so a `failAt` of -1 never matches and no frame fails.
    MadeFrames(QSize size, int failAt) : FSize(size), FFailAt(failAt) {}
    QImage Frame(int index) override {
        if (index == FFailAt)
            throw std::runtime_error("frame refused");
        // The leading colons are needed: inside the class, the plain name would find this method
        // instead of the free function.
        return ::Frame(FSize.width(), FSize.height(), index);
    }

private:
    QSize FSize;
    int FFailAt;
};

// Streamed, on any number of threads, the file is the one the list of the same frames makes;
// an error while the frames are made reaches the caller and an existing file stays.
TEST(AnimatedGifWrite, StreamedFramesMakeTheFileOfTheirList) {
    const QSize size(37, 23);
    std::vector<QImage> frames;
    for (int k = 0; k < 13; ++k)
        frames.push_back(Frame(size.width(), size.height(), k));
    TAnimatedGifOptions options;
    options.DelayCentiseconds = 9;
    options.LoopCount = 2;
    const QByteArray expected = Write(frames, options);
    // One worker, fewer workers than frames, as many as frames, and more than there are frames.
    for (int workers : {1, 3, 13, 40}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The factory gives each source it makes its own MadeFrames, so threads share no frame
        // source.
        WriteAnimatedGif(size, 13, workers, [&] { return std::make_unique<MadeFrames>(size, -1); },
                         options, buffer);
        EXPECT_TRUE(bytes == expected) << workers << " workers";
    }

    QTemporaryDir dir;
    const QString name = dir.filePath("turn.gif");
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    // Frame 5 of 13 throws, so the error comes up in the middle of the work; the exception must
    // arrive with its own type.
    EXPECT_THROW(WriteAnimatedGifFile(size, 13, 4,
                                      [&] { return std::make_unique<MadeFrames>(size, 5); },
                                      options, name),
                 std::runtime_error);
    QFile kept(name);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the old file");
    // Listing hidden files as well shows a temporary file left behind under a name that starts
    // with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"turn.gif"});
}

TEST(AnimatedGifWrite, FileThatCannotBeCreatedKeepsNothing) {
    QTemporaryDir dir;
    // The folder "missing" is never made, so creating the file in it must fail.
    const QString name = dir.filePath("missing/turn.gif");
    try {
        WriteAnimatedGifFile({Frame(8, 8, 0)}, {}, name);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), Messages::CannotCreateFile(name));
    }
    EXPECT_FALSE(QFile::exists(name));
}

} // namespace
