// Open on a 1000 x 1000 JPEG photo, from the command to the frame on screen, against its parts
// measured alone: decoding the file, BuildModel and one DrawScene. Interleaved rounds, medians.
// Needs an X display with GL (run it under tests/support/with-display); --rounds=N (default 3).
#include "BenchMainWindow.h"
#include "ui/shell/Application.h"
#include "ui/shell/Startup.h"
#include "codecs/jpeg/JpegWriter.h"
#include "ui/source/OpenPictureDialog.h"
#include "codecs/picture/Graphic.h"
#include "codecs/picture/PictureRegistry.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Body> double Milliseconds(Body&& body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The empty model between runs, so that every run replaces a list of the same size (none).
void Empty() {
    MainForm->ModelPicture() = QImage();
    MainForm->BuildModel();
}
} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));

    TApplication app(argc, argv);
    TPrintedMessages messages;
    CreateWindows();
    ShowMainForm();

    // The photo-like benchmark picture, cut to 1000 x 1000 and saved as JPEG at quality 75.
    const QImage source(QStringLiteral(VORRIN_BENCH_DATA_DIR "/photo.png"));
    if (source.isNull()) {
        std::fprintf(stderr, "no benchmark picture\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("photo.jpg"));
    SaveJpegToFile(source.copy(0, 0, 1000, 1000).convertToFormat(QImage::Format_RGB32),
                   JpegSettings{75, false, false}, file);

    std::vector<double> command, decode, build, draw;
    for (int round = 0; round < rounds; ++round) {
        Empty();
        // The command once its dialog has given the name.
        command.push_back(Milliseconds([&] { Guarded([&] { MainForm->OpenPictureFile(file); }); }));

        Empty();
        QImage picture;
        decode.push_back(
            Milliseconds([&] { picture = LoadPictureFromFile(file)->AssignToBitmap(); }));
        MainForm->ModelPicture() = picture;
        build.push_back(Milliseconds([] { MainForm->BuildModel(); }));
        draw.push_back(Milliseconds([] { MainForm->DrawScene(); }));
        std::fprintf(stderr, "round %d: command %.0f ms; decode %.0f + build %.0f + draw %.0f ms\n",
                     round + 1, command.back(), decode.back(), build.back(), draw.back());
    }
    const double parts = Median(decode) + Median(build) + Median(draw);
    std::printf("Open of a 1000 x 1000 JPEG, medians of %d interleaved rounds:\n", rounds);
    std::printf("  command to frame on screen   %8.0f ms\n", Median(command));
    std::printf("  decode + BuildModel + frame  %8.0f ms  (%.0f + %.0f + %.0f)\n", parts,
                Median(decode), Median(build), Median(draw));
    std::printf("  ratio                        %8.3f  (goal: at most 1.1)\n",
                Median(command) / parts);
    Empty();
    DestroyWindows();
    return 0;
}
