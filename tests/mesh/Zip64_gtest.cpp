// ZIP64 in the zip writer and the 3MF packages, without gigabytes: the writer's 32-bit limit
// lowered, so that a few kilobytes need ZIP64's fields, and the archives read by independent
// readers (python3's zipfile, Info-ZIP's unzip, lib3mf).
#include "mesh/BlockGrid.h"
#include "mesh/MeshChecks.h"
#include "mesh/MeshErrors.h"
#include "mesh/MeshReaders.h"
#include "mesh/MeshWriters.h"
#include "mesh/ZipWriter.h"
#include "outputs/ModelFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// python3's own zipfile module: every entry's name, size and SHA-256 after its CRC check, and
// whether the archive's directory has ZIP64 fields (an entry's extra field 1, the ZIP64 end).
const char kPythonList[] = R"(
import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    print("bad", bad)
    for info in z.infolist():
        extra = info.extra
        ids = []
        while len(extra) >= 4:
            ids.append(int.from_bytes(extra[0:2], "little"))
            extra = extra[4 + int.from_bytes(extra[2:4], "little"):]
        print(info.filename, info.file_size, hashlib.sha256(z.read(info)).hexdigest(),
              "zip64" if 1 in ids else "zip32")
)";

QString Python() {
    for (const QString& name : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString RunProgram(const QString& program, const QStringList& arguments, int* code = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    if (code)
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

struct TZipEntry {
    std::string name;
    QByteArray content;
    uint64_t sizeBound; // as given to BeginEntry
};

void WriteZip(const QString& path, const std::vector<TZipEntry>& entries, uint64_t limit) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TByteOutput out(file);
    TZipWriter zip(out, limit);
    for (const TZipEntry& e : entries) {
        zip.BeginEntry(e.name, e.sizeBound);
        // In pieces, as the writers hand their text over.
        for (qsizetype at = 0; at < e.content.size(); at += 1000)
            zip.Write(e.content.constData() + at,
                      size_t(std::min<qsizetype>(1000, e.content.size() - at)));
        zip.EndEntry();
    }
    zip.Finish();
    out.Flush();
}

// Text that deflate does not shrink to nothing: numbered lines.
QByteArray Lines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "<vertex x=\"" + QByteArray::number(i * 7919 % 10007) + "\"/>\n";
    return text;
}

std::string Expected(const std::vector<TZipEntry>& entries, const std::vector<bool>& zip64) {
    std::string text = "bad None\n";
    for (size_t i = 0; i < entries.size(); ++i)
        text += entries[i].name + " " + std::to_string(entries[i].content.size()) + " " +
                QCryptographicHash::hash(entries[i].content, QCryptographicHash::Sha256)
                    .toHex()
                    .toStdString() +
                (zip64[i] ? " zip64\n" : " zip32\n");
    return text;
}

} // namespace

TEST(Zip64, ArchivesBeyondTheLimitReadBackInIndependentReaders) {
    const QString python = Python();
    const bool unzip = !QStandardPaths::findExecutable("unzip").isEmpty();
    if (python.isEmpty() || !unzip)
        GTEST_SKIP() << "python3 or unzip is not installed";
    const QByteArray big = Lines(3000), small = "<Types/>\n";
    const struct {
        const char* name;
        uint64_t limit;
        std::vector<TZipEntry> entries;
        std::vector<bool> zip64; // the entries that python sees with ZIP64 fields
        bool zip64End;           // the ZIP64 end records
    } cases[] = {
        // Nothing reaches the limit: the plain archive, as ever.
        {"within the limit",
         TZipWriter::kZip32Limit,
         {{"a.xml", small, 0}, {"3D/model", big, uint64_t(big.size())}},
         {false, false},
         false},
        // The big entry's bound reaches the limit: ZIP64 sizes in its headers and directory
        // entry; the directory begins beyond the limit.
        {"a large last entry",
         2000,
         {{"a.xml", small, 0}, {"3D/model", big, uint64_t(big.size())}},
         {false, true},
         true},
        // Entries after the large one begin beyond the limit: ZIP64 offsets alone.
        {"entries beyond the limit",
         2000,
         {{"3D/model", big, uint64_t(big.size())}, {"b.xml", small, 0}, {"c.xml", small, 0}},
         {true, true, true},
         true},
        // A bound within the limit, the entry itself small: 32-bit sizes even so.
        {"a bound within the limit", 20000, {{"a.xml", small, 10000}}, {false}, false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("archive.zip");
        WriteZip(path, c.entries, c.limit);
        EXPECT_EQ(RunProgram(python, {"-c", kPythonList, path}).toStdString(),
                  Expected(c.entries, c.zip64));
        int code = -1;
        const QString test = RunProgram("unzip", {"-t", path}, &code);
        EXPECT_EQ(code, 0) << test.toStdString();
        EXPECT_TRUE(test.contains("No errors detected")) << test.toStdString();
        const QByteArray bytes = ReadWholeFile(path);
        EXPECT_EQ(bytes.contains(QByteArray("PK\x06\x06", 4)), c.zip64End);
        EXPECT_EQ(bytes.contains(QByteArray("PK\x06\x07", 4)), c.zip64End);
    }
}

TEST(Zip64, AnEntryBeyondItsBoundWithoutZip64FailsAsTooLarge) {
    QTemporaryDir dir;
    QFile file(dir.filePath("archive.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TByteOutput out(file);
    TZipWriter zip(out, 20000);
    zip.BeginEntry("3D/model", 100); // a bound too low: 32-bit sizes promised
    zip.Write(Lines(3000).toStdString());
    try {
        zip.EndEntry();
        ADD_FAILURE() << "no error";
    } catch (const EMeshError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The model is too large for a 3MF file"));
    }
}

TEST(Zip64, A3mfPackageWithZip64FieldsHoldsTheSameModel) {
    const QString python = Python();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QImage picture = Picture({"......", ".rr.b.", ".r..bb", "..yy.."});
    TMeshOptions options;
    options.Length = 3;
    options.BaseMm = 1;
    const TMeshModel model(picture, options);
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.3mf"), zip64 = dir.filePath("zip64.3mf");
    WriteMeshFile(picture, options, plain);
    {
        QFile file(zip64);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content types and relationships within the limit, the model part's bound beyond.
        Write3mfWithZipLimit(model.Grid, model.Shape, file, 1000);
    }
    // The same parts, the ZIP64 package's model in ZIP64 fields.
    const std::map<std::string, QByteArray> parts = ReadZip(ReadWholeFile(plain));
    std::vector<TZipEntry> entries;
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model"})
        entries.push_back({name, parts.at(name), 0});
    EXPECT_EQ(RunProgram(python, {"-c", kPythonList, zip64}).toStdString(),
              Expected(entries, {false, false, true}));
    EXPECT_TRUE(ReadWholeFile(zip64).contains(QByteArray("PK\x06\x06", 4)));
    CheckSolid(Read3mf(ReadWholeFile(plain)), TSolid{picture, 1, 3, 1}, TVertexSharing::All);
}

// A picture of some thousand colours, where the part is far larger than its fixed text.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 1; y < height; ++y)
        for (int x = 1; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 5 % 256, y * 7 % 256, (x * y) % 200));
    return image;
}

TEST(Zip64, TheModelPartsBoundIsNeverBelowItsSize) {
    // With the limit at the model part's own size, a bound below that size would promise 32-bit
    // sizes and fail as too large: the part must come out in ZIP64 fields instead.
    const struct {
        const char* name;
        QImage picture;
        double pixel, depth, base;
    } cases[] = {
        {"whole millimetres", Picture({"......", ".rr.b.", ".r..bb", "..yy.."}), 1, 3, 0},
        {"long numbers", Picture({".....", ".rgb.", ".bkr."}), 0.3, 0.7, 0.1},
        {"one block", Picture({"...", ".r.", "..."}), 2.5, 1e-3, 0},
        {"a thousand colours", Gradient(40, 30), 1, 2, 0},
        {"a thousand colours, long numbers", Gradient(40, 30), 0.1, 0.7, 0.3},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMeshOptions options;
        options.PixelSizeMm = c.pixel;
        options.DepthMm = c.depth;
        options.BaseMm = c.base;
        const TMeshModel model(c.picture, options);
        const QString plain = dir.filePath("plain.3mf");
        WriteMeshFile(c.picture, options, plain);
        const qsizetype size = ReadZip(ReadWholeFile(plain)).at("3D/3dmodel.model").size();
        QFile file(dir.filePath("limit.3mf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Write3mfWithZipLimit(model.Grid, model.Shape, file, uint64_t(size));
        file.close();
        // A local header that needs ZIP64 (version 4.5): the model part's.
        EXPECT_TRUE(ReadWholeFile(file.fileName()).contains(QByteArray("PK\x03\x04\x2d\x00", 6)));
    }
}
