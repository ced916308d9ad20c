// Resident memory after opening the same 1000 x 1000 photo (a JPEG) two and three times: the
// picture is read, the model built and one frame drawn, as Open does. Run it once as it ships and
// once with --keep-old-list, which builds as the program did before it gave memory back (the new
// list compiled over the old one, freed pages left with the allocator), to compare the two.
// Needs an X display with GL (tests/support/with-display).
#include "BenchMainWindow.h"
#include "ProcStatus.h"
#include "ui/shell/Application.h"
#include "ui/shell/Startup.h"
#include "base/IntConversion.h"
#include "codecs/jpeg/JpegWriter.h"
#include "engine/ModelBuilder.h"
#include "engine/blocks/PixelBlocks.h"
#include "engine/ModelCompile.h"
#include "codecs/picture/Graphic.h"
#include "codecs/picture/PictureRegistry.h"
#include "support/ImmediateBlocks.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/NumericEdit.h"

#include <GL/gl.h>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {
// The build as it was: list 1 compiled over the old one, nothing handed back to the system.
void BuildKeepingOldList() {
    MainForm->Surface()->MakeCurrent();
    ApplyBackground(ControlForm->BackGround->BrushColor());
    const double zb = double(-int64_t(StrToInt(ControlForm->LenghtShade->text()))) / 10.0;
    const ShadeColors shade = ShadeColors::FromColor(ControlForm->ShadeColor->BrushColor());
    glNewList(1, GL_COMPILE);
    TPixelBlocks(MainForm->ModelPicture()).ForEachBlock(
        [&](int j, int i, TColor pixel) { ImmediateBlocks::Block(j, i, zb, pixel, shade); });
    glEndList();
}

void Open(const QString& fileName, bool keepOldList) {
    QImage bitmap = LoadPictureFromFile(fileName)->AssignToBitmap();
    MainForm->ModelPicture() = std::move(bitmap);
    if (keepOldList)
        BuildKeepingOldList();
    else
        MainForm->BuildModel();
    MainForm->DrawScene();
}
} // namespace

int main(int argc, char** argv) {
    const bool keepOldList = argc > 1 && std::strcmp(argv[1], "--keep-old-list") == 0;
    TApplication app(argc, argv);
    TPrintedMessages messages;

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        const QImage source(QStringLiteral(VORRIN_BENCH_DATA_DIR "/photo.png"));
        if (source.isNull()) {
            std::fprintf(stderr, "no %s\n", VORRIN_BENCH_DATA_DIR "/photo.png");
            return 1;
        }
        SaveJpegToFile(source.copy(0, 0, 1000, 1000).convertToFormat(QImage::Format_RGB32),
                       JpegSettings{90, false, false}, photo);
    }

    CreateWindows();
    ShowMainForm();
    if (!MakeMainFormCurrent())
        return 1;

    std::printf("%s\n", keepOldList ? "as before: new list compiled over the old, nothing trimmed"
                                    : "as shipped");
    std::printf("before the first open: %7.0f MB resident\n", StatusMB("VmRSS:"));
    double first = 0;
    for (int open = 1; open <= 3; ++open) {
        Open(photo, keepOldList);
        QCoreApplication::processEvents();
        const double rss = StatusMB("VmRSS:");
        if (open == 1)
            first = rss;
        std::printf("after open %d:          %7.0f MB resident (%+.1f %% of the first), peak %.0f "
                    "MB\n",
                    open, rss, 100.0 * (rss - first) / first, StatusMB("VmHWM:"));
    }
    DestroyWindows();
    return 0;
}
