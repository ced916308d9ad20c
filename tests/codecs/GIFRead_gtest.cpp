// The GIF reader: block structure, extension rules, LZW decoding, interlace, the first frame as a
// bitmap on true-colour and palette displays, and its errors, over GIF streams built in the test.
#include "base/DisplayDepth.h"
#include "base/Errors.h"
#include "codecs/gif/GIFImage.h"

#include "codecs/palette/ErrorDiffusion.h"
#include "codecs/picture/PictureRegistry.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef VORRIN_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

using Bytes = QByteArray;
using Pixels = std::vector<uint8_t>;

// Lets a chain of blocks take a list of plain ints: each is cut to its low eight bits, so 0xF9 or
// a computed size needs no cast at the call. The left side is taken by value, so the caller's
// array stays as it was.
Bytes operator+(Bytes a, std::initializer_list<int> tail) {
    for (int b : tail)
        a.append(char(b));
    return a;
}
// A braced list cannot stand as an operand of +, so the streams below wrap their literal bytes in
// this call and join the results.
Bytes B(std::initializer_list<int> bytes) {
    return Bytes() + bytes;
}
// Low byte first, as GIF stores its 16-bit fields: 300 (0x012C) becomes 2C 01. Higher bits are
// dropped, so 65535 is the largest value that survives.
Bytes Word(int v) {
    return B({v & 0xFF, (v >> 8) & 0xFF});
}

// Colour i of the test tables: distinct, never white.
QRgb TableColor(int i) {
    // Red and blue stay below 250 and green runs from 1 to 200, so neither white nor black can
    // come out: entry 1 is (40, 187, 7). Tests rely on both, since white then marks the uncovered
    // screen and black an index past the table.
    return qRgb((i * 40) % 250, 200 - (i * 13) % 200, (i * 7) % 250);
}

Bytes Table(int entries) {
    Bytes t;
    for (int i = 0; i < entries; ++i)
        t += B({qRed(TableColor(i)), qGreen(TableColor(i)), qBlue(TableColor(i))});
    return t;
}

// Header and logical screen; a global table of 2^(sizeField + 1) entries unless sizeField < 0.
Bytes Screen(int w, int h, int sizeField = 1, const char* signature = "GIF89a") {
    // Fixed offsets that tests patch directly: the signature takes bytes 0 to 5, the width starts
    // at 6, the height at 8, the packed byte is 10 and the table starts at 13. They hold only
    // while the signature has six characters. With the default size field the result is 13 + 4 * 3
    // = 25 bytes.
    Bytes s(signature);
    s += Word(w) + Word(h);
    // Bit 0x80 announces the global table and the low bits give its size; with a negative size
    // field both are left out, and a frame must then bring its own table.
    s += B({sizeField < 0 ? 0 : 0x80 | sizeField, 0, 0});
    if (sizeField >= 0)
        s += Table(2 << sizeField);
    return s;
}

// In the packed byte 0x80 announces a local table and 0x40 an interlaced frame, with the table
// size in the low bits. The caller appends what it announces: 0x81 has to be followed by Table(4),
// unless a cut stream is wanted.
Bytes Descriptor(int left, int top, int w, int h, int packed = 0) {
    return B({0x2C}) + Word(left) + Word(top) + Word(w) + Word(h) + B({packed});
}

// Bit 0 of the packed byte is the transparency flag. The delay is left at zero, and the last zero
// is the terminator of the block.
Bytes Gce(int packed, int index) {
    return B({0x21, 0xF9, 4, packed, 0, 0, index, 0});
}

// Each piece is preceded by its length in one byte, so the block size must lie between 1 and 255.
// 600 bytes go out as pieces of 255, 255 and 90; empty data leaves just the zero terminator.
Bytes SubBlocks(const Bytes& data, int blockSize = 255) {
    Bytes out;
    for (qsizetype i = 0; i < data.size(); i += blockSize) {
        const Bytes part = data.mid(i, blockSize);
        out += B({int(part.size())}) + part;
    }
    return out + B({0});
}

// A real LZW encoder that keeps the code width as the decoder reads it. Options leave out the
// leading clear code or the end code, or add extra codes after the end of the pixels.
struct LzwOptions {
    // The two helpers below fill these members by position, so reordering them would silently
    // change what the helpers ask for.
    bool leadingClear = true;
    bool endCode = true;
    // Written at the code width then in force, after the last pixel string and before the end code
    // if there is one.
    std::vector<int> extraCodes;
};
LzwOptions NoLeadingClear() {
    return {false, true, {}};
}
LzwOptions NoEndCode(std::vector<int> extraCodes = {}) {
    return {true, false, extraCodes};
}

// Pixels must be below 1 << m, because larger values would collide with the clear and end codes.
// For m = 2 the clear code is 4, the end code 5, the first string code 6, and codes start three
// bits wide.
Bytes LzwCodes(const Pixels& pixels, int m, const LzwOptions& options = {}) {
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    const int clear = 1 << m, end = clear + 1;
    // Two counters are kept because a decoder cannot make an entry from the first code after a
    // clear and so runs one entry behind the encoder. The width has to follow the decoder's
    // counter, or the two sides would disagree on where a code ends.
    int width = m + 1, decoderNext = clear + 2, encoderNext = clear + 2;
    bool firstCode = true;
    // Maps a prefix code and the next pixel to the code of the longer string. Single pixels are
    // their own codes and are not stored.
    std::map<std::pair<int, int>, int> table;
    auto put = [&](int code) {
        // Codes are packed from the low bit up. At most 7 bits wait here before a code of up to 12
        // is added, so 32 bits are ample.
        bits |= uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            out.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
        // The state is reset only after the clear code has gone out, since the decoder still reads
        // that code at the old width.
        if (code == clear) {
            width = m + 1;
            decoderNext = encoderNext = clear + 2;
            firstCode = true;
            table.clear();
            return;
        }
        // Traced for m = 2: the counter starts at 6, the first code adds nothing, the second makes
        // it 7 and the third 8, which no longer fits three bits, so the fourth code is written in
        // four. At 4096 entries the counter stops, and the width stays at 12.
        if (!firstCode && decoderNext < 4096 && ++decoderNext >= (1 << width) && width < 12)
            ++width;
        firstCode = false;
    };
    // Leaving the clear code out changes nothing else, because the counters and the width already
    // start at their values after a clear.
    if (options.leadingClear)
        put(clear);
    // Holds the code of the string matched so far; -1 means that no pixel has been taken yet, so
    // an empty picture writes no string.
    int current = -1;
    for (uint8_t p : pixels) {
        if (current < 0) {
            current = p;
            continue;
        }
        // Greedy matching: as long as the string plus this pixel is known it only grows, and
        // nothing is written until the match breaks.
        auto it = table.find({current, p});
        if (it != table.end()) {
            current = it->second;
            continue;
        }
        put(current);
        if (encoderNext < 4096)
            table[{current, p}] = encoderNext++;
        else {
            // All 4096 codes are taken. The string before this pixel has already been written, so
            // the clear loses nothing, and the pixel starts the first string of the new table.
            put(clear);
        }
        current = p;
    }
    // The last string is still pending when the pixels run out, as codes are written only when a
    // match breaks.
    if (current >= 0)
        put(current);
    for (int code : options.extraCodes)
        put(code);
    if (options.endCode)
        put(end);
    // The unused high bits of the last byte stay zero. Without an end code a decoder may take them
    // for one more code 0, which the early-ending tests allow for.
    if (count > 0)
        out.append(char(bits & 0xFF));
    return out;
}

// The code size byte stands before the sub-blocks and is not part of the code stream. The default
// of 2 covers pixel values 0 to 3.
Bytes ImageData(const Pixels& pixels, int m = 2, const LzwOptions& options = {}) {
    return B({m}) + SubBlocks(LzwCodes(pixels, m, options));
}

// Repeatable filler with values from 0 to colors - 1. For w = 3 and four colours the first two
// rows are 0, 3, 2 and 2, 1, 0.
Pixels Ramp(int w, int h, int colors) {
    Pixels p(size_t(w) * size_t(h));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 7 + i / size_t(w)) % size_t(colors));
    return p;
}

// The rows of an interlaced frame in the order the file stores them.
Pixels Interlace(const Pixels& rows, int w, int h) {
    // For nine rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7. A pass that starts at
    // or beyond the height adds nothing, so a single row is stored as it is.
    Pixels out;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < h; y += step[pass])
            out.insert(out.end(), rows.begin() + y * w, rows.begin() + (y + 1) * w);
    return out;
}

// A whole file: screen w x h with a 4-entry global table, one frame of the given pixels.
Bytes SimpleGif(int w, int h, const Pixels& pixels, const Bytes& before = {}) {
    return Screen(w, h) + before + Descriptor(0, 0, w, h) + ImageData(pixels) + B({0x3B});
}

struct Loaded {
    // Stays empty when the load succeeds. The image is handed back either way, so tests can look
    // at its frames after an error too.
    QString error;
    TGIFImage gif;
    qint64 pos = 0;
};

// QBuffer needs an array it may modify, hence the copy. Both are gone when this returns, so
// whatever a test does with the image afterwards has to work without the stream.
Loaded Load(const Bytes& bytes, qint64 startAt = 0) {
    Loaded r;
    Bytes copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(startAt);
    try {
        r.gif.LoadFromStream(buffer);
    } catch (const Exception& e) {
        r.error = e.Message();
    }
    // Read after the catch, so it reports where the stream stands after a failed load as well as a
    // good one.
    r.pos = buffer.pos();
    return r;
}

QString ConvertError(const TGIFImage& gif) {
    try {
        gif.AssignToBitmap();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// Goes through PixelAt rather than the stored pixels, which can be fewer than width times height;
// positions that the data did not reach then appear as the fill value.
Pixels FramePixels(const TGIFImage::Frame& f) {
    Pixels p;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            p.push_back(f.PixelAt(x, y));
    return p;
}

// The display depth outlives a single test, so the destructor puts it back even when an ASSERT
// leaves the test early. It sets 32 rather than the earlier depth, so guards must not be nested.
class DisplayDepthGuard {
public:
    explicit DisplayDepthGuard(int depth) { SetDisplayDepth(depth); }
    ~DisplayDepthGuard() { SetDisplayDepth(32); }
};

// ---------------------------------------------------------------------------------------------
// Fatal errors: each row a stream and its message. The stream is put back where loading began.

struct ErrorCase {
    const char* name;
    // A function, so that each stream is built when its row runs and not while the table itself is
    // being initialised.
    std::function<Bytes()> bytes;
    const char* message;
};

// One pixel for each entry of the default four-entry table, in order, so a 2 x 2 frame shows a
// shifted or swapped pixel at once.
const Pixels kFour = {0, 1, 2, 3};

// The declared size is written as given and is not checked against the identifier, so a row can
// declare 11 and supply five bytes. The sub-blocks must carry their own terminator.
Bytes AppExt(int blockSize, const Bytes& id, const Bytes& subBlocks) {
    return B({0x21, 0xFF, blockSize}) + id + subBlocks;
}

// The cuts follow from the layout in Screen: 13 bytes of header, then 12 of table. left(10) thus
// ends before the packed byte and left(15) two bytes into the table. For the local table, 0x81
// promises four entries and three are given.
const ErrorCase kErrors[] = {
    {"five bytes", [] { return Bytes("GIF89"); }, "Premature end of data"},
    {"three leading bytes", [] { return Bytes("abc") + SimpleGif(2, 2, kFour); },
     "Invalid GIF signature"},
    {"five leading bytes", [] { return Bytes("abcde") + SimpleGif(2, 2, kFour); },
     "Invalid GIF signature"},
    {"no signature", [] { return Bytes("PNG89a") + Bytes(20, 'x'); }, "Invalid GIF signature"},
    {"no signature, retry cut short", [] { return Bytes("PNG89a12"); }, "Premature end of data"},
    {"screen descriptor cut", [] { return Screen(2, 2).left(10); }, "Premature end of data"},
    {"global table cut", [] { return Screen(2, 2).left(15); }, "Premature end of data"},
    {"image descriptor cut", [] { return Screen(2, 2) + Descriptor(0, 0, 2, 2).left(9); },
     "Premature end of data"},
    {"local table cut", [] { return Screen(2, 2, -1) + Descriptor(0, 0, 2, 2, 0x81) + Table(3); },
     "Premature end of data"},
    {"plain-text fixed part cut",
     [] {
         // Only 4 of the 13 bytes that make up the fixed part (a size byte and the 12 it counts)
         // are there.
         return Screen(2, 2) + B({0x21, 0x01, 12, 0, 0, 0});
     },
     "Premature end of data"},
    {"plain-text sub-block cut",
     [] {
         // Thirteen bytes of 0x0C serve as the size byte, 12, and the 12 bytes it counts. The
         // fixed part is therefore complete, and the cut falls in the sub-block, which declares 5
         // bytes and has 2.
         return Screen(2, 2) + B({0x21, 0x01}) + Bytes(13, '\x0c') + B({5, 'a', 'b'});
     },
     "Premature end of data"},
    {"comment sub-block cut",
     [] {
         return Screen(2, 2) + B({0x21, 0xFE, 4, 'a'});
     },
     "Premature end of data"},
    {"application block size missing",
     [] {
         return Screen(2, 2) + B({0x21, 0xFF});
     },
     "Premature end of data"},
    {"application identifier cut", [] { return Screen(2, 2) + AppExt(11, "NETSC", {}); },
     "Premature end of data"},
    {"application sub-block cut",
     [] {
         return Screen(2, 2) + AppExt(11, "XMP DataXMP", B({9, 1, 2}));
     },
     "Premature end of data"},
    {"application block size 9",
     [] { return Screen(2, 2) + AppExt(9, "NETSCAPE2", B({0})) + B({0x3B}); },
     "Unsupported Application Extension block size"},
    {"loop sub-block of 2",
     [] {
         // The identifier 1 selects the loop form, which needs a sub-block of 3 bytes; the same
         // extension with size 3 loads in ExtensionRules.
         return Screen(2, 2) + AppExt(11, "NETSCAPE2.0", B({2, 1, 0, 0})) + B({0x3B});
     },
     "Invalid GIF data"},
    {"buffer sub-block of 4",
     [] {
         // The buffer form, identifier 2, needs 5 bytes, as the loading case in ExtensionRules
         // has.
         return Screen(2, 2) + AppExt(11, "ANIMEXTS1.0", B({4, 2, 0, 0, 0, 0})) + B({0x3B});
     },
     "Invalid GIF data"},
    {"loop id in the low bits only (0x09)",
     [] {
         // The low bits of 9 are 1, so this counts as a loop sub-block and its size of 1 is wrong.
         // Identifier 3 with the same size loads, which shows that the masked identifier decides
         // and not the size alone.
         return Screen(2, 2) + AppExt(11, "NETSCAPE2.0", B({1, 9, 0})) + B({0x3B});
     },
     "Invalid GIF data"},
    {"second frame with label 0x02",
     [] {
         // The first frame is complete before the bad label comes, so this row also shows that a
         // frame already read is dropped when the load fails.
         return Screen(2, 2) + Descriptor(0, 0, 2, 2) + ImageData(kFour) + B({0x21, 0x02, 0});
     },
     "Unknown extension type"},
    {"self-referring table entry",
     [] {
         // 0, then 7 (beyond the next free code 6: "00"), then 1 makes entry 7 with prefix 7,
         // which 7 then expands.
         Bytes codes;
         // The codes are 4 (clear), 0, 7, 1 and 7, packed from the low bit into 0x73C4. The first
         // four take three bits each; by the last one the next free code has reached 8 and the
         // width is four. Bit 15 is zero, so it still reads as 7.
         uint32_t bits = 4 | (0 << 3) | (7 << 6) | (1 << 9) | (7 << 12);
         codes += B({int(bits & 0xFF), int((bits >> 8) & 0xFF)});
         return Screen(4, 4) + Descriptor(0, 0, 4, 4) + B({2}) + SubBlocks(codes) + B({0x3B});
     },
     "Circular decoder table entry"},
};

TEST(GIFRead, FatalErrorsCarryTheirMessageAndPutTheStreamBack) {
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.name);
        // With a start other than zero, going back to where loading began can be told from going
        // back to the start of the stream.
        const Bytes bytes = Bytes("xyz") + c.bytes(); // loading starts at offset 3
        Loaded r = Load(bytes, 3);
        EXPECT_EQ(r.error, QString::fromLatin1(c.message));
        EXPECT_EQ(r.pos, 3);
        EXPECT_TRUE(r.gif.Frames().empty());
    }
}

// Bytes after the trailer are left unread, so a caller can go on with whatever follows the
// picture.
TEST(GIFRead, SuccessfulLoadEndsAfterTheTrailer) {
    const Bytes gif = SimpleGif(2, 2, kFour);
    Loaded r = Load(Bytes("xyz") + gif + Bytes("tail"), 3);
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.pos, 3 + gif.size());
}

// ---------------------------------------------------------------------------------------------
// Signatures, block loop and extensions that load.

TEST(GIFRead, SignatureFormsThatLoad) {
    const Pixels p = {0, 1, 2, 3};
    // Case and version digits do not matter, and exactly four leading bytes are passed over; three
    // or five are among the errors above. The junk bytes start with a zero, so their length has to
    // be given explicitly.
    for (const Bytes& bytes :
         {SimpleGif(2, 2, p),
          Screen(2, 2, 1, "gif89a") + Descriptor(0, 0, 2, 2) + ImageData(p) + B({0x3B}),
          Screen(2, 2, 1, "GIF12x") + Descriptor(0, 0, 2, 2) + ImageData(p),
          Bytes("\x00\x01\x02\x03", 4) + SimpleGif(2, 2, p)}) {
        Loaded r = Load(bytes);
        ASSERT_EQ(r.error, QString()) << bytes.toHex().toStdString();
        ASSERT_EQ(r.gif.Frames().size(), 1u);
        EXPECT_EQ(FramePixels(r.gif.Frames()[0]), p);
    }
}

TEST(GIFRead, ExtensionRules) {
    struct Case {
        const char* name;
        Bytes before; // extensions before the image
        bool transparent;
        // Compared even when the flag is clear, since the reader keeps the index it read in that
        // case too.
        int index;
    };
    const Bytes nul = B({0});
    // Several rows reuse bytes that are errors elsewhere. Sub-blocks of 1 or 2 bytes with
    // identifier 1 fail under an 11-byte NETSCAPE2.0, yet load under block sizes 10 and 12 or
    // another application's name, where they are merely passed over.
    const Case cases[] = {
        {"no extension", {}, false, 0},
        {"transparent", Gce(1, 3), true, 3},
        {"flag clear keeps the index", Gce(0, 2), false, 2},
        {"first gives the index, any gives the flag", Gce(0, 2) + Gce(1, 1), true, 2},
        {"block size byte is not trusted", B({0x21, 0xF9, 9, 1, 0, 0, 3, 0}), true, 3},
        {"comment and plain text",
         B({0x21, 0xFE, 2, 'h', 'i', 0, 0x21, 0x01}) + Bytes(13, 'x') + B({1, 'a', 0}), false, 0},
        {"netscape loop", AppExt(11, "NETSCAPE2.0", B({3, 1, 0, 0, 0})), false, 0},
        {"netscape other id, short", AppExt(11, "NETSCAPE2.0", B({1, 3, 0})), false, 0},
        {"animexts buffer", AppExt(11, "ANIMEXTS1.0", B({5, 2, 0, 0, 1, 0, 0})), false, 0},
        {"block size 10", AppExt(10, "NETSCAPE2.", B({2, 1, 0, 0})), false, 0},
        {"block size 12: extra byte passed over, sub-blocks plain",
         AppExt(12, Bytes("NETSCAPE2.0") + nul, B({1, 1, 0})), false, 0},
        {"other application", AppExt(11, "ImageMagick", B({2, 1, 1, 0})), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same image follows every extension, so intact pixels prove that the reader stopped
        // at the right byte after it.
        Loaded r = Load(SimpleGif(2, 2, kFour, c.before));
        ASSERT_EQ(r.error, QString());
        ASSERT_EQ(r.gif.Frames().size(), 1u);
        const auto& f = r.gif.Frames()[0];
        EXPECT_EQ(f.transparent, c.transparent);
        EXPECT_EQ(f.transparentIndex, c.index);
        EXPECT_EQ(FramePixels(f), kFour);
    }
}

TEST(GIFRead, EndingsThatAreNotErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        // Extensions open a frame even if no image follows: a lone introducer counts as one, and a
        // comment after the last image adds a second.
        size_t frames;
    };
    const Bytes one = Descriptor(0, 0, 2, 2) + ImageData(kFour);
    // Between frames a zero byte is passed over, while any other byte that starts no block ends
    // the load without an error; 0x99 therefore hides the frame behind it.
    const Case cases[] = {
        {"header and trailer", Screen(2, 2) + B({0x3B}), 0},
        {"header only", Screen(2, 2), 0},
        {"no trailer", Screen(2, 2) + one, 1},
        {"zero bytes between frames", Screen(2, 2) + one + B({0, 0}) + one + B({0x3B}), 2},
        {"0x99 between frames", Screen(2, 2) + one + B({0x99}) + one + B({0x3B}), 1},
        {"truncated graphic control", Screen(2, 2) + B({0x21, 0xF9, 4, 1}), 1},
        {"introducer at the end", Screen(2, 2) + B({0x21}), 1},
        {"comment without terminator", Screen(2, 2) + B({0x21, 0xFE, 1, 'a'}), 1},
        {"comment then trailer", Screen(2, 2) + B({0x21, 0xFE, 1, 'a', 0, 0x3B}), 1},
        {"image after a trailing comment", Screen(2, 2) + one + B({0x21, 0xFE, 0, 0x3B}), 2},
        {"no image data at all", Screen(2, 2) + Descriptor(0, 0, 2, 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded r = Load(c.bytes);
        ASSERT_EQ(r.error, QString());
        EXPECT_EQ(r.gif.Frames().size(), c.frames);
    }
}

TEST(GIFRead, StrayByteAfterExtensionsIsReadAsTheImageSeparator) {
    // mid(1) drops the real separator 0x2C and 0x77 takes its place. Once an extension has been
    // read the next byte is consumed without a check, unlike the 0x99 between frames above, which
    // ends the load.
    const Bytes bytes = Screen(2, 2) + Gce(1, 1) + B({0x77}) + Descriptor(0, 0, 2, 2).mid(1) +
                        ImageData(kFour) + B({0x3B});
    Loaded r = Load(bytes);
    ASSERT_EQ(r.error, QString());
    ASSERT_EQ(r.gif.Frames().size(), 1u);
    EXPECT_TRUE(r.gif.Frames()[0].hasImage);
    EXPECT_EQ(FramePixels(r.gif.Frames()[0]), kFour);
}

// ---------------------------------------------------------------------------------------------
// Image data.

TEST(GIFRead, InterlacedFramesEqualThePlainOnes) {
    // Heights up to 9 cover the edges of the passes: a single row leaves the last three empty, the
    // second pass gets its first row at height 5, and the first pass gets a second row at 9.
    for (int h = 1; h <= 9; ++h) {
        SCOPED_TRACE(h);
        const int w = 3;
        const Pixels rows = Ramp(w, h, 4);
        Loaded plain = Load(SimpleGif(w, h, rows));
        Loaded inter = Load(Screen(w, h) + Descriptor(0, 0, w, h, 0x40) +
                            ImageData(Interlace(rows, w, h)) + B({0x3B}));
        ASSERT_EQ(plain.error, QString());
        ASSERT_EQ(inter.error, QString());
        EXPECT_EQ(FramePixels(inter.gif.Frames()[0]), rows);
        EXPECT_EQ(plain.gif.AssignToBitmap(), inter.gif.AssignToBitmap());
    }
}

TEST(GIFRead, InterlacedDataCutShortLeaveTheLaterPassesFilled) {
    const int w = 2, h = 9;
    // Three colours keep the data at 0 to 2, so the fill value 3 marks exactly the rows that were
    // not stored.
    const Pixels rows = Ramp(w, h, 3);
    Pixels stored = Interlace(rows, w, h);
    // These six pixels, 0, 1, 0, 1, 0, 1, become the codes 4, 0, 1, 6, 6 in 3 + 3 + 3 + 3 + 4 = 16
    // bits. No padding is left that could decode as a seventh pixel, so the whole frame can be
    // compared.
    stored.resize(3 * w); // pass 1 (rows 0, 8) and the first row of pass 2 (row 4)
    Loaded r = Load(Screen(w, h) + Gce(1, 3) + Descriptor(0, 0, w, h, 0x40) +
                    ImageData(stored, 2, NoEndCode()) + B({0x3B}));
    ASSERT_EQ(r.error, QString());
    Pixels expected(size_t(w * h), 3);
    for (int y : {0, 8, 4})
        std::copy_n(rows.begin() + y * w, w, expected.begin() + y * w);
    EXPECT_EQ(FramePixels(r.gif.Frames()[0]), expected);
}

TEST(GIFRead, DataVariantsDecodeAlike) {
    const int w = 37, h = 23;
    const Pixels p = Ramp(w, h, 4);
    struct Case {
        const char* name;
        Bytes data;
    };
    const Bytes codes = LzwCodes(p, 2);
    // Chopping the last byte removes the zero terminator. No row adds a trailer, so in that one
    // the stream ends right after the code bytes.
    Bytes noTerminator = B({2}) + SubBlocks(codes);
    noTerminator.chop(1);
    // Sub-blocks of 7 bytes make codes straddle the length bytes. A larger code size only moves
    // the clear code and widens the first codes: with 5 they start at six bits, though the pixels
    // still use four values.
    const Case cases[] = {
        {"small sub-blocks", B({2}) + SubBlocks(codes, 7)},
        {"no leading clear code", ImageData(p, 2, NoLeadingClear())},
        {"no end code", ImageData(p, 2, NoEndCode())},
        {"larger code size", ImageData(p, 5)},
        {"code size 8", ImageData(p, 8)},
        {"no terminator, stream ends", noTerminator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded r = Load(Screen(w, h) + Descriptor(0, 0, w, h) + c.data);
        ASSERT_EQ(r.error, QString());
        ASSERT_EQ(r.gif.Frames().size(), 1u);
        EXPECT_EQ(FramePixels(r.gif.Frames()[0]), p);
    }
}

TEST(GIFRead, FullTableAndRepeatsDecode) {
    // Noise fills the 4096-entry table (the encoder clears it); long runs make strings that
    // refer to the entry just being made.
    const int w = 211, h = 97;
    // Each thousand pixels hold 600 of noise and 400 sevens. The generator has a fixed seed and
    // unsigned arithmetic that wraps, so every run tests the same picture.
    Pixels p(size_t(w * h));
    uint32_t seed = 12345;
    for (size_t i = 0; i < p.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        p[i] = i % 1000 < 600 ? uint8_t((seed >> 16) & 0xFF) : uint8_t(7);
    }
    Loaded r = Load(Screen(w, h, 7) + Descriptor(0, 0, w, h) + ImageData(p, 8) + B({0x3B}));
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(FramePixels(r.gif.Frames()[0]), p);
}

TEST(GIFRead, DataEndingEarlyLeaveTheFillValue) {
    const int w = 4, h = 3;
    const Pixels p = Ramp(w, h, 3);
    // Five of the twelve pixels, so the data stop one pixel into the second row.
    const Pixels half(p.begin(), p.begin() + 5);
    struct Case {
        const char* name;
        Bytes gce;
        Bytes data;
        int fill;
    };
    Bytes cut = ImageData(half, 2, NoEndCode());
    cut.chop(1); // the stream ends inside the data
    // Declares 60 bytes and supplies far fewer, so the reader has to make do with what is there
    // and not reject the block.
    Bytes promise = B({2, 60}) + LzwCodes(half, 2, NoEndCode());
    // The fill is the transparent index if the flag is set and 0 otherwise, which is why index 3
    // with a clear flag still expects 0.
    const Case cases[] = {
        {"end code early", {}, ImageData(half), 0},
        {"zero-length sub-block, no end code", {}, ImageData(half, 2, NoEndCode()), 0},
        {"transparent frame", Gce(1, 3), ImageData(half), 3},
        {"flag clear: fill 0", Gce(0, 3), ImageData(half), 0},
        {"stream ends", Gce(1, 2), cut, 2},
        {"sub-block longer than the stream", {}, promise, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded r = Load(Screen(w, h) + c.gce + Descriptor(0, 0, w, h) + c.data);
        ASSERT_EQ(r.error, QString());
        // Without an end code the padding bits of the last byte may make one more pixel.
        Pixels got = FramePixels(r.gif.Frames()[0]);
        EXPECT_TRUE(std::equal(half.begin(), half.end(), got.begin()));
        // Checks from pixel 6 on, because pixel 5 may come from padding bits; it is tested below
        // only for rows whose data hold an end code.
        EXPECT_EQ(Pixels(got.begin() + 6, got.end()), Pixels(size_t(w * h - 6), uint8_t(c.fill)));
        if (c.data == ImageData(half)) {
            EXPECT_EQ(got[5], c.fill);
        }
    }
    // No data at all: the minimum code size is missing.
    Loaded r = Load(Screen(w, h) + Gce(1, 1) + Descriptor(0, 0, w, h));
    // The frame still exists and has its full size, filled with the transparent index 1.
    EXPECT_EQ(FramePixels(r.gif.Frames()[0]), Pixels(size_t(w * h), 1));
}

TEST(GIFRead, CodeAfterTheLastPixel) {
    const Bytes second = Descriptor(0, 0, 2, 2) + ImageData({3, 3, 3, 3}) + B({0x3B});
    // Not the end code: the block loop goes on after the sub-block holding it; here the zero
    // terminator follows, so the second frame is read.
    Loaded r = Load(Screen(2, 2) + Descriptor(0, 0, 2, 2) +
                    ImageData(kFour, 2, NoEndCode({0, 1, 2, 3})) + second);
    ASSERT_EQ(r.error, QString());
    ASSERT_EQ(r.gif.Frames().size(), 2u);
    EXPECT_EQ(FramePixels(r.gif.Frames()[0]), kFour);
    // When the further code lies in a sub-block followed by another data sub-block, the loop
    // meets that sub-block's size byte (0x01, not a block) and stops.
    Bytes codes = LzwCodes(kFour, 2, NoEndCode({1}));
    // Laid out by hand so that the further code ends the first sub-block and another data
    // sub-block follows. The codes are few enough for their count to fit in the length byte.
    Bytes data = B({2, int(codes.size())}) + codes + B({1, 0, 0});
    r = Load(Screen(2, 2) + Descriptor(0, 0, 2, 2) + data + second);
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.gif.Frames().size(), 1u);
    // The end code there: the rest of the sub-blocks is passed over.
    codes = LzwCodes(kFour, 2);
    // At block level 0x21 0x02 would be an unknown extension and fail the load. Here it is
    // sub-block content, so the clean load proves that it was passed over.
    data = B({2, int(codes.size())}) + codes + B({2, 0x21, 0x02, 0});
    r = Load(Screen(2, 2) + Descriptor(0, 0, 2, 2) + data + second);
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.gif.Frames().size(), 2u);
}

TEST(GIFRead, MalformedCodeSizesAreSafe) {
    for (int m : {0, 1, 11, 12, 255}) {
        SCOPED_TRACE(m);
        Bytes junk(40, '\x5A');
        Loaded r = Load(Screen(5, 5) + Descriptor(0, 0, 5, 5) + B({m}) + SubBlocks(junk) +
                        Descriptor(0, 0, 1, 1) + ImageData({2}) + B({0x3B}));
        ASSERT_EQ(r.error, QString());
        ASSERT_GE(r.gif.Frames().size(), 1u);
        // What junk decodes to is left open; the test only demands that no more than the frame's 5
        // x 5 pixels are stored.
        EXPECT_LE(r.gif.Frames()[0].pixels.size(), 25);
    }
    // Above 11 nothing decodes, and the next frame is still found.
    Loaded r = Load(Screen(2, 2) + Descriptor(0, 0, 2, 2) + B({12}) + SubBlocks(Bytes(9, 'z')) +
                    Descriptor(0, 0, 1, 1) + ImageData({2}) + B({0x3B}));
    ASSERT_EQ(r.gif.Frames().size(), 2u);
    EXPECT_EQ(FramePixels(r.gif.Frames()[0]), Pixels(4, 0));
    EXPECT_TRUE(r.gif.Frames()[1].hasImage);
}

TEST(GIFRead, OnlyTheFirstFrameKeepsPixelsAndItMustFitTheBudget) {
    // A first frame beyond the pixel budget is refused before it is decoded.
    Loaded r = Load(Screen(65535, 65535) + Descriptor(0, 0, 65535, 65535) + ImageData(kFour));
    EXPECT_EQ(r.error, QStringLiteral("Out of memory"));
    // Within it, a frame that claims much with little data keeps only what its data reach.
    r = Load(Screen(16384, 16384) + Gce(1, 2) + Descriptor(0, 0, 16384, 16384) + ImageData(kFour) +
             Descriptor(0, 0, 65535, 65535, 0x40) + ImageData(kFour) + B({0x3B}));
    ASSERT_EQ(r.error, QString());
    ASSERT_EQ(r.gif.Frames().size(), 2u);
    const auto& f = r.gif.Frames()[0];
    // The frame covers 268435456 pixels, but storage grows with the data and not with the claimed
    // size. PixelAt supplies the fill value for the rest.
    EXPECT_EQ(f.pixels.size(), 4);
    EXPECT_EQ(f.PixelAt(3, 0), 3);
    EXPECT_EQ(f.PixelAt(4, 0), 2); // the fill value
    EXPECT_EQ(f.PixelAt(16383, 16383), 2);
    // A later frame, however large it claims to be, is read through and keeps nothing.
    EXPECT_TRUE(r.gif.Frames()[1].hasImage);
    EXPECT_TRUE(r.gif.Frames()[1].pixels.isEmpty());
    // A lower budget refuses the bitmap of the screen's size.
    r.gif.SetMaxPixels(16384 * 16384 - 1);
    EXPECT_EQ(ConvertError(r.gif), QStringLiteral("Out of memory"));

    // Asked to, every frame keeps its pixels, each within the budget.
    const Bytes two = Screen(2, 2) + Descriptor(0, 0, 2, 2) + ImageData(kFour) +
                      Descriptor(0, 0, 2, 1) + ImageData({3, 1}) + B({0x3B});
    Bytes copy = two;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TGIFImage all;
    all.SetKeepAllFrames(true);
    all.LoadFromStream(buffer);
    ASSERT_EQ(all.Frames().size(), 2u);
    EXPECT_EQ(FramePixels(all.Frames()[1]), (Pixels{3, 1}));
    // The buffer reads through its pointer to this array, so new bytes and a seek to the start are
    // enough to feed it another stream.
    copy = Screen(2, 2) + Descriptor(0, 0, 2, 2) + ImageData(kFour) +
           Descriptor(0, 0, 65535, 65535) + ImageData(kFour);
    buffer.seek(0);
    // The oversized second frame is read through by default, as shown above; with every frame kept
    // it has to fit the budget and the load fails.
    TGIFImage huge;
    huge.SetKeepAllFrames(true);
    EXPECT_THROW(huge.LoadFromStream(buffer), EOutOfMemory);
}

// ---------------------------------------------------------------------------------------------
// The first frame as a bitmap.

TEST(GIFRead, FrameOfScreenSizeIsTheBitmap) {
    // Left and top are ignored; transparency is not applied; the table is the frame's.
    const Pixels p = {0, 1, 2, 3, 3, 2};
    // The global table has eight entries and the local one four. Their first four colours are
    // equal, so only the colour count of 4 tells that the frame's own table was used.
    Loaded r = Load(Screen(3, 2, 2) + Gce(1, 3) + Descriptor(5, 5, 3, 2, 0x81) + Table(4) +
                    ImageData(p) + B({0x3B}));
    ASSERT_EQ(r.error, QString());
    const QImage bitmap = r.gif.AssignToBitmap();
    ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
    ASSERT_EQ(bitmap.size(), QSize(3, 2));
    ASSERT_EQ(bitmap.colorCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bitmap.color(i), TableColor(i));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.pixelIndex(x, y), p[size_t(y * 3 + x)]);
}

TEST(GIFRead, ZeroSizeTakesTheScreenSize) {
    // One zero is enough to replace both sides: the width is 0 and the height 7, yet the frame
    // becomes 2 x 2.
    Loaded r = Load(Screen(2, 2) + Descriptor(0, 0, 0, 7) + ImageData(kFour) + B({0x3B}));
    const auto& f = r.gif.Frames()[0];
    EXPECT_EQ(QSize(f.width, f.height), QSize(2, 2));
    EXPECT_EQ(r.gif.AssignToBitmap().size(), QSize(2, 2));
}

TEST(GIFRead, FrameOnALargerScreen) {
    const Pixels p = Ramp(10, 10, 4);
    Loaded r = Load(Screen(20, 20) + Descriptor(5, 5, 10, 10) + ImageData(p) + B({0x3B}));
    const QImage bitmap = r.gif.AssignToBitmap();
    ASSERT_EQ(bitmap.size(), QSize(20, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Screen position (6, 7) is column 1, row 2 of the frame, which is pixel 2 * 10 + 1 =
            // 21.
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            const QRgb expected =
                inside ? TableColor(p[size_t((y - 5) * 10 + x - 5)]) : qRgb(255, 255, 255);
            ASSERT_EQ(bitmap.pixel(x, y), expected) << x << "," << y;
        }
    // Clipped where the frame reaches past the screen.
    r = Load(Screen(4, 3) + Descriptor(2, 1, 10, 10) + ImageData(p) + B({0x3B}));
    const QImage clipped = r.gif.AssignToBitmap();
    ASSERT_EQ(clipped.size(), QSize(4, 3));
    EXPECT_EQ(clipped.pixel(1, 1), qRgb(255, 255, 255));
    // The frame starts at (2, 1), so screen position (3, 2) is its pixel (1, 1), number 1 * 10 + 1
    // = 11. The index steps by the frame's full width, not by the two columns that remain visible.
    EXPECT_EQ(clipped.pixel(3, 2), TableColor(p[11]));
    // Entirely outside: white.
    r = Load(Screen(4, 3) + Descriptor(9, 9, 2, 2) + ImageData(kFour) + B({0x3B}));
    EXPECT_EQ(r.gif.AssignToBitmap().pixel(3, 2), qRgb(255, 255, 255));
}

TEST(GIFRead, ConversionCornerCases) {
    // A comment followed directly by the trailer, which the reader turns into a frame without an
    // image.
    const Bytes noImage = B({0x21, 0xFE, 1, 'c', 0, 0x3B});
    // No frames: no bitmap.
    EXPECT_TRUE(Load(Screen(5, 5) + B({0x3B})).gif.AssignToBitmap().isNull());
    // A frame without an image: white screen; without any colour table an error.
    const QImage white = Load(Screen(3, 2) + noImage).gif.AssignToBitmap();
    ASSERT_EQ(white.size(), QSize(3, 2));
    EXPECT_EQ(white.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(ConvertError(Load(Screen(3, 2, -1) + noImage).gif),
              QStringLiteral("No global or local color table defined"));
    // The first frame without a table fails; a later one without does not matter.
    const Bytes local = Descriptor(0, 0, 2, 2, 0x81) + Table(4) + ImageData(kFour);
    const Bytes bare = Descriptor(0, 0, 2, 2) + ImageData(kFour);
    EXPECT_EQ(ConvertError(Load(Screen(2, 2, -1) + bare + local).gif),
              QStringLiteral("No global or local color table defined"));
    // With the same two frames in the other order the first one has its table, so the conversion
    // succeeds.
    EXPECT_EQ(ConvertError(Load(Screen(2, 2, -1) + local + bare).gif), QString());
    // A 0 x 0 screen gives an empty picture whatever the frame.
    EXPECT_TRUE(Load(Screen(0, 0) + Descriptor(0, 0, 16, 16) + ImageData(Ramp(16, 16, 4)))
                    .gif.AssignToBitmap()
                    .isNull());
    // A huge screen is refused, not allocated.
    EXPECT_EQ(
        ConvertError(Load(Screen(65535, 65535) + Descriptor(0, 0, 1, 1) + ImageData({1})).gif),
        QStringLiteral("Out of memory"));
}

TEST(GIFRead, AnimatedFileGivesItsFirstFrame) {
    // The second frame would change the lower right corner to 3 if it were drawn over the first,
    // so a uniform 1 shows that later frames are left out.
    const Bytes bytes = Screen(3, 3) + AppExt(11, "NETSCAPE2.0", B({3, 1, 0, 0, 0})) +
                        Gce(0x08, 0) + Descriptor(0, 0, 3, 3) + ImageData(Pixels(9, 1)) +
                        Gce(0x09, 2) + Descriptor(1, 1, 2, 2) + ImageData(Pixels(4, 3)) + B({0x3B});
    Loaded r = Load(bytes);
    ASSERT_EQ(r.gif.Frames().size(), 2u);
    const QImage bitmap = r.gif.AssignToBitmap();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.pixelIndex(x, y), 1);
}

TEST(GIFRead, TransparentPixelsShowTheirTableColour) {
    // Transparent index 1 is pure green; pixel (0, 0) is transparent.
    Bytes screen = Screen(2, 2, 0);
    // Entry 1 starts at byte 13 + 3 = 16; the three writes make it (0, 255, 0).
    screen[13 + 3] = 0;
    screen[13 + 4] = char(255);
    screen[13 + 5] = 0;
    Loaded r = Load(screen + Gce(1, 1) + Descriptor(0, 0, 2, 2) + ImageData({1, 0, 0, 1}));
    const QImage bitmap = r.gif.AssignToBitmap();
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(bitmap.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(bitmap.pixel(1, 0), TableColor(0));
}

TEST(GIFRead, IndicesPastTheTableShowBlack) {
    // A 2-entry table and pixels up to 3; the screen-sized bitmap and the placed one agree.
    Loaded r = Load(Screen(2, 2, 0) + Descriptor(0, 0, 2, 2) + ImageData(kFour));
    QImage bitmap = r.gif.AssignToBitmap();
    // The file's table has two entries. The bitmap's has four, so that indices 2 and 3 have an
    // entry to refer to.
    ASSERT_EQ(bitmap.colorCount(), 4);
    EXPECT_EQ(bitmap.pixel(1, 0), TableColor(1));
    EXPECT_EQ(bitmap.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(1, 1), qRgb(0, 0, 0));
    // The screen is now larger than the frame, so the pixels are placed on it one by one instead
    // of being taken over as a whole.
    r = Load(Screen(3, 3, 0) + Descriptor(0, 0, 2, 2) + ImageData(kFour));
    bitmap = r.gif.AssignToBitmap();
    EXPECT_EQ(bitmap.pixel(1, 1), qRgb(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Palette displays: the web palette and error diffusion.

int WebSlot(int r, int g, int b) {
    // Each channel becomes a level from 0 to 5, and the level changes three below a multiple of
    // 51: 47 gives 0 and 48 gives 1. (0, 51, 204) has levels 0, 1, 4 and lands in slot 0 * 36 + 1
    // * 6 + 4 = 10.
    return (r + 3) / 51 * 36 + (g + 3) / 51 * 6 + (b + 3) / 51;
}

TEST(GIFRead, PaletteDisplayUsesTheWebPalette) {
    DisplayDepthGuard depth(8);
    // Colours on the web palette map exactly; a mid grey dithers between 102 and 153.
    Bytes screen = Screen(8, 4, 1);
    const int colors[4][3] = {{255, 0, 0}, {0, 51, 204}, {128, 128, 128}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            screen[13 + i * 3 + c] = char(colors[i][c]);
    // All pixels are the grey except the first two and the last, which leaves 29 greys, numbers 2
    // to 30, to count.
    Pixels p(32, 2);
    p[0] = 0;
    p[1] = 1;
    p[31] = 3;
    const QImage bitmap = Load(screen + Descriptor(0, 0, 8, 4) + ImageData(p)).gif.AssignToBitmap();
    ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
    ASSERT_EQ(bitmap.colorCount(), 216);
    EXPECT_EQ(bitmap.color(WebSlot(255, 0, 0)), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.pixelIndex(0, 0), WebSlot(255, 0, 0));
    EXPECT_EQ(bitmap.pixelIndex(1, 0), WebSlot(0, 51, 204));
    int low = 0, high = 0;
    for (int i = 2; i < 31; ++i) {
        const int slot = bitmap.pixelIndex(i % 8, i / 8);
        low += slot == WebSlot(102, 102, 102);
        high += slot == WebSlot(153, 153, 153);
    }
    // Every grey must land on one of its two neighbours. The split between them is only bounded
    // below, so the test does not depend on the exact pattern.
    EXPECT_EQ(low + high, 29);
    EXPECT_GT(low, 5);
    EXPECT_GT(high, 5);

    // On a larger screen the white around the frame is the web palette's white.
    const QImage placed =
        Load(screen + Descriptor(1, 1, 2, 2) + ImageData(kFour)).gif.AssignToBitmap();
    ASSERT_EQ(placed.colorCount(), 216);
    EXPECT_EQ(placed.pixelIndex(0, 0), WebSlot(255, 255, 255));
    EXPECT_EQ(placed.pixelIndex(1, 1), WebSlot(255, 0, 0));
}

TEST(GIFRead, PaletteDisplayPassesOverTransparentPixels) {
    DisplayDepthGuard depth(8);
    // Index 0 a grey that dithers, index 1 the transparent one (its own grey).
    Bytes screen = Screen(5, 1, 0);
    // Entry 0 starts at byte 13 and entry 1 at byte 16; each is given three equal channels.
    for (int c = 0; c < 3; ++c) {
        screen[13 + c] = char(140);
        screen[16 + c] = char(130);
    }
    const QImage withKey =
        Load(screen + Gce(1, 1) + Descriptor(0, 0, 5, 1) + ImageData({0, 1, 0, 1, 0}))
            .gif.AssignToBitmap();
    // The same row without the transparent pixels diffuses the same way.
    Bytes narrow = screen;
    // Byte 6 is the low byte of the width; the high byte is already zero. The screen now matches
    // the three-pixel frame.
    narrow[6] = 3;
    const QImage without =
        Load(narrow + Descriptor(0, 0, 3, 1) + ImageData({0, 0, 0})).gif.AssignToBitmap();
    EXPECT_EQ(withKey.pixelIndex(0, 0), without.pixelIndex(0, 0));
    EXPECT_EQ(withKey.pixelIndex(2, 0), without.pixelIndex(1, 0));
    EXPECT_EQ(withKey.pixelIndex(4, 0), without.pixelIndex(2, 0));
    // 130 goes straight to its level, (130 + 3) / 51 = 2, so the grey 102, whatever error its
    // neighbours carry.
    EXPECT_EQ(withKey.pixelIndex(1, 0), WebSlot(130, 130, 130));
    EXPECT_EQ(withKey.pixelIndex(3, 0), WebSlot(130, 130, 130));
    // Guards the comparison above: if 140 mapped to one slot throughout, the rows would agree even
    // without any diffusion.
    EXPECT_NE(without.pixelIndex(0, 0), without.pixelIndex(1, 0)); // it does dither
}

TEST(GIFRead, PaletteDisplayDiffusesAFrameOverItsWholeWidth) {
    DisplayDepthGuard depth(8);
    // A grey that dithers, in a frame 6 wide and 3 high placed at (0, 0) of a screen 4 wide: the
    // serpentine rows run over all 6 columns, so the visible part is the left part of the same
    // frame shown on a screen of its own size.
    Bytes table = Screen(6, 3, 1);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            table[13 + i * 3 + c] = char(i == 0 ? 140 : 60 * i);
    const Pixels p = {0, 0, 1, 0, 0, 2, 0, 3, 0, 0, 1, 0, 2, 0, 0, 0, 3, 0};
    const QImage whole = Load(table + Descriptor(0, 0, 6, 3) + ImageData(p)).gif.AssignToBitmap();
    Bytes narrow = table;
    // Only the low bytes of the two sizes are patched, as the high bytes are zero. The frame keeps
    // its six columns, of which the last two fall outside the screen.
    narrow[6] = 4; // the screen's width
    narrow[8] = 4; // and height, so that the frame is placed rather than taken whole
    const QImage placed = Load(narrow + Descriptor(0, 0, 6, 3) + ImageData(p)).gif.AssignToBitmap();
    ASSERT_EQ(placed.size(), QSize(4, 4));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(placed.pixelIndex(x, y), whole.pixelIndex(x, y)) << x << "," << y;
    EXPECT_EQ(placed.pixelIndex(0, 3), WebSlot(255, 255, 255));
}

// The web-palette reduction against the writer's error diffusion driven by the rules directly: a
// random frame of many colours, with transparent pixels, pixel for pixel.
TEST(GIFRead, PaletteDisplayDiffusionFollowsTheRules) {
    DisplayDepthGuard depth(8);
    // The generator's sequence is fixed by the standard, and a plain remainder replaces a
    // distribution, whose results may differ between libraries. A failure can therefore be
    // repeated anywhere.
    std::mt19937 random(12);
    const int w = 37, h = 23, key = 5;
    Bytes screen = Screen(w, h, 7);
    for (int i = 0; i < 256 * 3; ++i)
        screen[13 + i] = char(random() % 256);
    Pixels p(size_t(w * h));
    for (uint8_t& index : p)
        index = uint8_t(random() % 256);
    const QImage bitmap =
        Load(screen + Gce(1, key) + Descriptor(0, 0, w, h) + ImageData(p, 8)).gif.AssignToBitmap();
    ASSERT_EQ(bitmap.size(), QSize(w, h));
    // The cast matters because char may be signed: a stored 200 could otherwise come back as -56.
    auto color = [&](int index, int c) { return uint8_t(screen[13 + index * 3 + c]); };
    // The slot is the one WebSlot computes. The levels times 51 are the colour that slot really
    // shows, which the diffuser needs to work out the error: 140 has level 2, shown as 102.
    auto lookup = [](int r, int g, int b) {
        const int lr = (r + 3) / 51, lg = (g + 3) / 51, lb = (b + 3) / 51;
        return FloydSteinbergDiffuser::Mapped{lr * 36 + lg * 6 + lb, lr * 51, lg * 51, lb * 51};
    };
    FloydSteinbergDiffuser diffuser(w);
    for (int y = 0; y < h; ++y) {
        diffuser.BeginRow(y);
        for (int i = 0; i < w; ++i) {
            // The direction is asked for after BeginRow, and the pixels must be visited in that
            // order, as the error moves on from one call to the next.
            const int x = diffuser.LeftToRight() ? i : w - 1 - i;
            const int index = p[size_t(y * w + x)];
            // The transparent pixel is looked up without a call to Diffuse, so it neither takes
            // nor spreads an error, and what is pending reaches the next opaque pixel in the row.
            const int expected =
                index == key
                    ? lookup(color(key, 0), color(key, 1), color(key, 2)).slot
                    : diffuser.Diffuse(color(index, 0), color(index, 1), color(index, 2), lookup);
            ASSERT_EQ(bitmap.pixelIndex(x, y), expected) << x << "," << y;
        }
        diffuser.EndRow();
    }
}

TEST(GIFRead, OpenedThroughTheRegistryWhateverTheExtensionsCase) {
    // Has to come before the load below, which finds the picture class through the registered
    // formats.
    RegisterPictureFormats();
    QTemporaryDir dir;
    for (const char* name : {"a.gif", "b.GIF", "c.Gif"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SimpleGif(2, 2, kFour));
        // Closing writes out what is still buffered, so the load that follows sees the whole file.
        file.close();
        const auto picture = LoadPictureFromFile(path);
        ASSERT_STREQ(picture->ClassName(), "TGIFImage");
        EXPECT_EQ(picture->AssignToBitmap().pixel(1, 1), TableColor(3));
    }
}

// ---------------------------------------------------------------------------------------------
// Files written by another encoder.

#ifdef VORRIN_HAVE_GIFLIB
int AppendToBytes(GifFileType* gif, const GifByteType* data, int size) {
    // UserData is the pointer given to EGifOpen, here the output array. The returned count tells
    // giflib that all the bytes were taken; a smaller one would count as a write error.
    static_cast<Bytes*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

Bytes GiflibEncode(int w, int h, const Pixels& p, bool interlace) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToBytes, &error);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i)
        map->Colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i / 2)};
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, w, h, interlace, nullptr);
    // giflib writes lines in the order it is given them and only records the interlace flag, so
    // the rows have to be handed over in pass order here.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    std::vector<int> order;
    if (interlace)
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass])
                order.push_back(y);
    else
        for (int y = 0; y < h; ++y)
            order.push_back(y);
    for (int y : order)
        EGifPutLine(gif, const_cast<GifPixelType*>(p.data() + y * w), w);
    // Closing writes the last bytes of the file, so the array is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

TEST(GIFRead, GiflibFilesDecodeToTheirPixels) {
    const int w = 301, h = 203;
    Pixels p(size_t(w * h));
    uint32_t seed = 99;
    // Each 3000 pixels hold two runs of 500 equal values, 1000 of noise and 1000 nines. The
    // quotient i / 500 stays at 122 or below for 301 * 203 = 61103 pixels, so the cast loses
    // nothing.
    for (size_t i = 0; i < p.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Runs, gradients and noise.
        p[i] = i % 3000 < 1000 ? uint8_t(i / 500) : (i % 3000 < 2000 ? uint8_t(seed >> 24) : 9);
    }
    for (bool interlace : {false, true}) {
        SCOPED_TRACE(interlace);
        Loaded r = Load(GiflibEncode(w, h, p, interlace));
        ASSERT_EQ(r.error, QString());
        ASSERT_EQ(r.gif.Frames().size(), 1u);
        EXPECT_EQ(FramePixels(r.gif.Frames()[0]), p);
        const QImage bitmap = r.gif.AssignToBitmap();
        // Entry 200 was written as (i, 255 - i, i / 2), hence (200, 55, 100); three different
        // values would show swapped channels.
        EXPECT_EQ(bitmap.color(200), qRgb(200, 55, 100));
        EXPECT_EQ(bitmap.pixelIndex(150, 100), p[size_t(100 * w + 150)]);
    }
}
#endif

} // namespace
