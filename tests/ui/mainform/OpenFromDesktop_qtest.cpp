// Opening a picture from the desktop: the file named on the command line and the file dropped on
// the main window each open as File > Open opens the same file (same picture, same messages);
// anything else dropped is refused without a message.
#include "support/TestSupport.h"

#include "ui/shell/CommandLine.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/shell/Startup.h"
#include "ui/mainform/StatusBar.h"
#include "ui/mainform/DrawingSurface.h"
#include "ui/source/OpenPictureDialog.h"
#include "codecs/picture/PictureRegistry.h"
#include "ui/tools/ControlDlg.h"

#include <QBuffer>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

namespace {

// White around a red bar: the bar makes the relief.
QImage TwoColourPicture() {
    QImage picture(24, 12, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 3; y < 9; ++y)
        for (int x = 2; x < 22; ++x)
            picture.setPixel(x, y, qRgb(200, 30, 30));
    return picture;
}

QByteArray Encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What an open left behind: the source picture and the messages shown.
struct Outcome {
    QImage picture;
    QStringList messages;
};

// Lets queued work (the argument's open, a drop's open) run.
void Settle() {
    QTest::qWait(100);
}

Outcome OpenThroughTheDialog(const QString& fileName) {
    TestSupport::AnswerFileDialog(fileName);
    MainForm->Open1->trigger();
    Settle();
    return {MainForm->ModelPicture(), TestSupport::Messages()};
}

// Relief pixels of a fresh frame: those that differ from the background at the right edge.
int ReliefPixels() {
    MainForm->DrawScene();
    const QImage frame = TestSupport::Framebuffer();
    const QRgb background = frame.pixel(frame.width() - 1, frame.height() - 30);
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += frame.pixel(x, y) != background;
    return count;
}

// Drags the data over the drawing area and drops it there, through the application's event
// dispatch: the drawing area does not take drops, so they go up to the main window. Returns the
// action the drop was taken with, IgnoreAction when it was refused.
Qt::DropAction Drop(QMimeData* data,
                    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QWidget* target = MainForm->Surface();
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return Qt::IgnoreAction;
    }
    QDragMoveEvent move(at + QPoint(3, 3), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at + QPoint(3, 3)), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QMimeData* FilesData(const QStringList& names) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& name : names)
        urls << QUrl::fromLocalFile(name);
    data->setUrls(urls);
    return data;
}

// A widget that starts a drag of its data when pressed, as a file manager does, and keeps the
// action the drag ended with.
class DragSource : public QWidget {
public:
    std::function<QMimeData*()> MakeData;
    std::optional<Qt::DropAction> Result;

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(MakeData());
        Result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    }
};

// Presses on the source, drags the pointer over to the point and lets go, through the X server.
void DragWithThePointer(QWidget* source, QPoint to) {
    const QPoint from = source->mapToGlobal(source->rect().center());
    QStringList steps = {"mousemove", QString::number(from.x()), QString::number(from.y()),
                         "mousedown", "1"};
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        steps << "sleep"
              << "0.1"
              << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    steps << "sleep"
          << "0.3"
          << "mouseup"
          << "1";
    QVERIFY(QProcess::startDetached(QStandardPaths::findExecutable("xdotool"), steps));
}

} // namespace

class OpenFromDesktopTest : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FHome;

    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    void initTestCase() {
        FHome = QDir::currentPath();
        const QImage picture = TwoColourPicture();
        WriteFile(Path("bar.bmp"), Encoded(picture, "BMP"));
        WriteFile(Path("BAR.JPG"), Encoded(picture, "JPEG"));
        WriteFile(Path("notes.txt"), "text");
        WriteFile(Path("notes.jpg"), "hello");
        WriteFile(Path("broken.bmp"), "XY and more than fourteen bytes");
        WriteFile(Path("empty.bmp"), QByteArray());
    }
    void cleanup() {
        TestSupport::StopProgram();
        QDir::setCurrent(FHome);
    }

    // Read from the raw arguments before the application object: Qt's own options pass with
    // their values, help and version answer wherever they stand before "--".
    void commandLine_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const int run = TCommandLine::Run, usage = TCommandLine::UsageError,
                  help = TCommandLine::Help, version = TCommandLine::Version;
        const QByteArray none;
        auto row = [](const char* name) { return &QTest::newRow(name); };
        *row("nothing") << QByteArrayList{"vorrin3d"} << run << none << "";
        *row("a file") << QByteArrayList{"vorrin3d", "a.bmp"} << run << QByteArray("a.bmp") << "";
        *row("a dash alone is a file") << QByteArrayList{"vorrin3d", "-"} << run
                                       << QByteArray("-") << "";
        *row("after --") << QByteArrayList{"vorrin3d", "--", "-x.gif"} << run
                         << QByteArray("-x.gif") << "";
        *row("not UTF-8, kept byte for byte")
            << QByteArrayList{"vorrin3d", "caf\xe9\xff.gif"} << run
            << QByteArray("caf\xe9\xff.gif") << "";
        *row("--help") << QByteArrayList{"vorrin3d", "a.bmp", "--help"} << help << none << "";
        *row("help after a mistake") << QByteArrayList{"vorrin3d", "--zoom", "-h"} << help << none
                                     << "";
        *row("help after a Qt option") << QByteArrayList{"vorrin3d", "-platform", "xcb", "--help"}
                                       << help << none << "";
        *row("-v") << QByteArrayList{"vorrin3d", "-v"} << version << none << "";
        *row("a file named --version") << QByteArrayList{"vorrin3d", "--", "--version"} << run
                                       << QByteArray("--version") << "";
        *row("unknown option") << QByteArrayList{"vorrin3d", "--zoom"} << usage << none
                               << "unknown option '--zoom'";
        *row("two files") << QByteArrayList{"vorrin3d", "a.bmp", "b.bmp"} << usage << none
                          << "only one picture file can be opened";
        *row("Qt's options and their values")
            << QByteArrayList{"vorrin3d", "-display", ":3", "-geometry", "10x10", "-platform",
                              "xcb", "-style", "fusion", "-stylesheet", "a.qss", "-session",
                              "s1", "-reverse", "-qwindowgeometry", "5x5", "-qwindowtitle",
                              "T", "-name", "n", "--style=fusion", "a.bmp"}
            << run << QByteArray("a.bmp") << "";
        *row("a value is not the file") << QByteArrayList{"vorrin3d", "-name", "a.bmp", "b.bmp"}
                                        << run << QByteArray("b.bmp") << "";
        *row("a Qt option without its value")
            << QByteArrayList{"vorrin3d", "a.bmp", "-display"} << usage << none
            << "unknown option '-display'";
    }
    void commandLine() {
        QFETCH(QByteArrayList, arguments);
        const TCommandLine line = ParseCommandLine(arguments);
        QTEST(int(line.action), "action");
        QTEST(line.pictureFile, "file");
        QTEST(line.error, "error");
    }

    void qtDisplayAndPlatformAreKept() {
        const TCommandLine line =
            ParseCommandLine({"vorrin3d", "--display", ":7", "-platform", "offscreen"});
        QCOMPARE(line.display, QByteArray(":7"));
        QCOMPARE(line.platform, QByteArray("offscreen"));
    }

    // The argument gives the same picture and the same messages as Open gives for the file.
    void argumentOpensAsOpenDoes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bitmap") << "bar.bmp";
        QTest::newRow("JPEG, upper-case extension") << "BAR.JPG";
        QTest::newRow("unknown extension") << "notes.txt";
        QTest::newRow("text named .jpg") << "notes.jpg";
        QTest::newRow("not a bitmap") << "broken.bmp";
        QTest::newRow("missing") << "missing.gif";
        QTest::newRow("no extension") << "picture";
    }
    void argumentOpensAsOpenDoes() {
        QFETCH(QString, name);
        TestSupport::StartProgram();
        const Outcome byOpen = OpenThroughTheDialog(Path(name));
        TestSupport::StopProgram();

        // A name relative to the current folder: messages show it in full, as Open's do.
        QVERIFY(QDir::setCurrent(FDir.path()));
        TestSupport::StartProgram();
        OpenPictureWhenShown(name);
        Settle();
        QCOMPARE(TestSupport::Messages(), byOpen.messages);
        QCOMPARE(MainForm->ModelPicture(), byOpen.picture);
        if (byOpen.messages.isEmpty())
            QVERIFY(ReliefPixels() > 0);
    }

    // As at start-up: asked for before the window is on screen, the file opens once the drawing
    // surface exists, and the model is built in it.
    void argumentGivenBeforeTheWindowIsShown() {
        TestSupport::Messages().clear();
        CreateWindows();
        MainForm->show();
        OpenPictureWhenShown(Path("bar.bmp"));
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QTRY_VERIFY(!MainForm->ModelPicture().isNull());
        QCOMPARE(MainForm->ModelPicture().size(), TwoColourPicture().size());
        QVERIFY(ReliefPixels() > 0);
        QCOMPARE(TestSupport::Messages(), QStringList());
        // Start-up was as without an argument: the General control window is up.
        QVERIFY(ControlForm->isVisible());
    }

    // A name that is not valid UTF-8 opens from the argument's own bytes, relative names from
    // the current folder; a message shows the full name with U+FFFD for the invalid bytes.
    void argumentNotInUtf8() {
        const QByteArray name("caf\xe9\xff.bmp");
        const QByteArray path = QFile::encodeName(FDir.path()) + '/' + name;
        const QByteArray bytes = Encoded(TwoColourPicture(), "BMP");
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        const QImage expected = LoadPictureFromFile(Path("bar.bmp"))->AssignToBitmap();

        QVERIFY(QDir::setCurrent(FDir.path()));
        TestSupport::StartProgram();
        OpenArgumentWhenShown(name);
        Settle();
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture(), expected);
        QVERIFY(ReliefPixels() > 0);

        TestSupport::Messages().clear();
        OpenArgumentWhenShown("missing\xff.bmp");
        Settle();
        QCOMPARE(TestSupport::Messages(),
                 QStringList{QStringLiteral("Cannot open file %1/missing\uFFFD.bmp").arg(FDir.path())});
        QCOMPARE(MainForm->ModelPicture(), expected);
    }

    void droppedPictureFileOpensAsOpenDoes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bitmap") << "bar.bmp";
        QTest::newRow("JPEG, upper-case extension") << "BAR.JPG";
        QTest::newRow("text named .jpg") << "notes.jpg";
        QTest::newRow("not a bitmap") << "broken.bmp";
        QTest::newRow("empty bitmap") << "empty.bmp";
    }
    void droppedPictureFileOpensAsOpenDoes() {
        QFETCH(QString, name);
        TestSupport::StartProgram();
        const Outcome byOpen = OpenThroughTheDialog(Path(name));
        TestSupport::StopProgram();

        TestSupport::StartProgram();
        MainForm->ModelPicture() = QImage(3, 3, QImage::Format_RGB32); // not what either gives
        MainForm->ModelPicture().fill(Qt::blue);
        const std::unique_ptr<QMimeData> data(FilesData({Path(name)}));
        QCOMPARE(Drop(data.get()), Qt::CopyAction);
        Settle();
        QCOMPARE(TestSupport::Messages(), byOpen.messages);
        if (byOpen.messages.isEmpty())
            QCOMPARE(MainForm->ModelPicture(), byOpen.picture);
    }

    // Anything else is refused while dragged: nothing opens and nothing is said.
    void otherDropsAreRefusedSilently_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("a text") << 0;
        QTest::newRow("a text file") << 1;
        QTest::newRow("two pictures") << 2;
        QTest::newRow("a remote picture") << 3;
        QTest::newRow("a folder named .gif") << 4;
    }
    void otherDropsAreRefusedSilently() {
        QFETCH(int, kind);
        TestSupport::StartProgram();
        QImage before = TwoColourPicture();
        MainForm->ModelPicture() = before;
        auto data = std::make_unique<QMimeData>();
        switch (kind) {
        case 0:
            data->setText(Path("bar.bmp"));
            break;
        case 1:
            data->setUrls({QUrl::fromLocalFile(Path("notes.txt"))});
            break;
        case 2:
            data->setUrls(
                {QUrl::fromLocalFile(Path("bar.bmp")), QUrl::fromLocalFile(Path("BAR.JPG"))});
            break;
        case 3:
            data->setUrls({QUrl("https://example.org/bar.bmp")});
            break;
        case 4:
            QVERIFY(QDir(FDir.path()).mkpath("folder.gif"));
            data->setUrls({QUrl::fromLocalFile(Path("folder.gif"))});
            break;
        }
        QCOMPARE(Drop(data.get()), Qt::IgnoreAction);
        Settle();
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture(), before);
    }

    // The file is only read: a drag that can only move it is refused, one that can link it is
    // taken as a link.
    void aDroppedFileIsNeverMoved() {
        TestSupport::StartProgram();
        const std::unique_ptr<QMimeData> data(FilesData({Path("bar.bmp")}));
        QCOMPARE(Drop(data.get(), Qt::MoveAction), Qt::IgnoreAction);
        Settle();
        QVERIFY(MainForm->ModelPicture().isNull());
        QCOMPARE(Drop(data.get(), Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
        QTRY_COMPARE(MainForm->ModelPicture().size(), TwoColourPicture().size());
        QVERIFY(QFile::exists(Path("bar.bmp")));
    }

    // A real drag through the window system: a picture file is taken as a copy and opened, a
    // text is refused.
    void realDragsThroughTheWindowSystem() {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        TestSupport::StartProgram();
        DragSource source;
        source.setWindowTitle("Source");
        source.resize(80, 80);
        source.move(MainForm->frameGeometry().right() + 40, MainForm->y() + 40);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        const QWidget* area = MainForm->Surface();
        const QPoint over = area->mapToGlobal(QPoint(area->width() - 60, area->height() - 60));

        source.MakeData = [this] { return FilesData({Path("bar.bmp")}); };
        DragWithThePointer(&source, over);
        QTRY_VERIFY_WITH_TIMEOUT(source.Result.has_value(), 10000);
        QCOMPARE(*source.Result, Qt::CopyAction);
        QTRY_COMPARE(MainForm->ModelPicture().size(), TwoColourPicture().size());

        MainForm->ModelPicture() = QImage();
        source.Result.reset();
        source.MakeData = [this] {
            auto* data = new QMimeData;
            data->setText(Path("bar.bmp"));
            return data;
        };
        DragWithThePointer(&source, over);
        QTRY_VERIFY_WITH_TIMEOUT(source.Result.has_value(), 10000);
        QCOMPARE(*source.Result, Qt::IgnoreAction);
        Settle();
        QVERIFY(MainForm->ModelPicture().isNull());
        QCOMPARE(TestSupport::Messages(), QStringList());
    }

    // While a dialog is open the window takes no drop.
    void noDropWhileADialogIsOpen() {
        TestSupport::StartProgram();
        const std::unique_ptr<QMimeData> data(FilesData({Path("bar.bmp")}));
        std::optional<Qt::DropAction> during;
        TestSupport::OnNextModal([&](QWidget* dialog) {
            during = Drop(data.get());
            dialog->close();
        });
        MainForm->About3->trigger();
        QVERIFY(during.has_value());
        QCOMPARE(*during, Qt::IgnoreAction);
        Settle();
        QVERIFY(MainForm->ModelPicture().isNull());
        QCOMPARE(Drop(data.get()), Qt::CopyAction);
    }

    // Drops over the bars reach the window too.
    void dropOverTheStatusLine() {
        TestSupport::StartProgram();
        const std::unique_ptr<QMimeData> data(FilesData({Path("bar.bmp")}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(MainForm->StatusBar, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(6, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm->StatusBar, &drop);
        QTRY_COMPARE(MainForm->ModelPicture().size(), TwoColourPicture().size());
    }
};

VORRIN_QTEST_MAIN(OpenFromDesktopTest)
#include "OpenFromDesktop_qtest.moc"
