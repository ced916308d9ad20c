// A picture name that leads to a pipe or a device is refused with the usual message naming it,
// at once: opening a pipe that nothing writes to would wait for ever. A link to a regular picture
// still opens.
#include "base/Errors.h"
#include "codecs/bmp/BmpWriter.h"
#include "codecs/picture/PictureRegistry.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString OpenMessage(const QString& fileName) {
    try {
        LoadPictureFromFile(fileName);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(PictureNodes, APictureThatIsNoRegularFileIsRefused) {
    RegisterPictureFormats();
    QTemporaryDir dir;
    const QString fifo = dir.filePath("waiting.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = dir.filePath("linked.gif");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString zeros = dir.filePath("zeros.jpg");
    ASSERT_TRUE(QFile::link("/dev/zero", zeros));

    for (const QString& name : {fifo, linkToFifo, zeros})
        EXPECT_EQ(OpenMessage(name), "Cannot open file " + name);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath("red.bmp");
    SaveBitmapToFile(red, 24, picture);
    const QString linkToPicture = dir.filePath("link.bmp");
    ASSERT_TRUE(QFile::link(picture, linkToPicture));
    EXPECT_EQ(LoadPictureFromFile(linkToPicture)->AssignToBitmap().size(), QSize(3, 2));
}

} // namespace
