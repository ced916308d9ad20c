// vorrin3d-export writing OBJ models: the model, its material and its palette texture beside it,
// and a palette that would be the very picture the model is made from, which is refused before
// any file is touched.
#include "mesh/MeshChecks.h"
#include "mesh/MeshReaders.h"
#include "support/ExportToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ExportToolObj, ThePaletteNeverReplacesThePictureTheModelIsMadeOf) {
    QTemporaryDir dir;
    const QImage art = Picture({"....", ".rb.", ".bb."});
    const QString picture = dir.filePath("logo.png");
    ASSERT_TRUE(art.save(picture));
    const QByteArray before = ReadWholeFile(picture);
    // The same file under the same name, in another case of the extension and through a link.
    ASSERT_TRUE(QFile::link(picture, dir.filePath("link.png")));
    for (const char* output : {"logo.obj", "logo.OBJ", "link.obj"}) {
        SCOPED_TRACE(output);
        const QString palette =
            dir.filePath(QString::fromLatin1(output).section('.', 0, 0) + ".png");
        const ToolRun run = Tool({"--quiet", picture, dir.filePath(QLatin1String(output))});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err.trimmed(), "vorrin3d-export: The OBJ model's palette texture " + palette +
                                         " would replace the picture it is made from");
        EXPECT_EQ(ReadWholeFile(picture), before);
        EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(output))));
    }
    // Under another name, the model and its two files beside it.
    const ToolRun run = Tool({"--quiet", picture, dir.filePath("relief.obj")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(ReadWholeFile(picture), before);
    CheckSolid(ReadObj(dir.filePath("relief.obj")), TSolid{art, 1, 50, 0}, TVertexSharing::All);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"link.png", "logo.png", "relief.mtl", "relief.obj", "relief.png"}));
}
