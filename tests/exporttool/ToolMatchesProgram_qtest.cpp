// The export tool writes what the program saves: the real main window, driven into a state and
// saved as BMP, against vorrin3d-export run headless with the options of that state. The bars
// and the window frame are measured on the real window, under a window manager.
#include "support/TestSupport.h"

#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "ui/mainform/Snapshot.h"
#include "codecs/bmp/BmpWriter.h"
#include "exporttool/ExportPlacement.h"
#include "ui/source/CreateTextDlg.h"
#include "ui/source/OpenPictureDialog.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/NumericEdit.h"
#include "ui/tools/SpinEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// A file that cannot be opened gives an empty array, just as an empty file does. ExpectSameFile
// therefore checks for the BMP signature before it compares, or two unreadable files would count
// as equal.
QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The placement options of the window as it is now: drawing area, bars and frame.
QStringList MeasuredPlacement() {
    // frameGeometry() includes the window manager's decoration and geometry() does not, so the
    // gaps between their edges are the frame's thickness on each side. QRect's right() and
    // bottom() name the last pixel inside, in both rectangles, so that offset cancels out.
    const QRect outer = MainForm->frameGeometry(), inner = MainForm->geometry();
    const QSize area = SnapshotRect(*MainForm).size();
    // Each option is followed by its value, so the list can be appended to the tool's arguments as
    // it is. It describes the window at the moment of the call: take it after any resize has
    // settled.
    return {"--size",
            QStringLiteral("%1x%2").arg(area.width()).arg(area.height()),
            "--bars",
            QStringLiteral("%1,%2")
                .arg(MainForm->ControlBar1->height())
                .arg(MainForm->StatusBar->height()),
            "--frame",
            QStringLiteral("%1,%2,%3,%4")
                .arg(inner.left() - outer.left())
                .arg(inner.top() - outer.top())
                .arg(outer.right() - inner.right())
                .arg(outer.bottom() - inner.bottom())};
}

// Each channel is padded to two digits, so a zero channel keeps its place: red 0, green 0xC0, blue
// 0x10 gives "#00c010".
QString Hex(TColor c) {
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(c), 2, 16, QLatin1Char('0'));
}

// Fills in the text dialog from a timer, because the dialog is modal and is opened by the action
// triggered at the end. The optional callback gets the form after its text is set and before the
// button is pressed, so what it changes is in place when the form is confirmed.
void CreateText(const QString& text, std::function<void(TCreateTextForm*)> more = {}) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, text, more] {
        if (auto* form = qobject_cast<TCreateTextForm*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so that a further timeout cannot fill in the form and
            // press the button a second time.
            timer->stop();
            // The timer is still emitting the signal that runs this lambda; deleting it at once
            // would destroy the lambda while it executes.
            timer->deleteLater();
            form->TextEdit->setText(text);
            if (more)
                more(form);
            form->Button2->click();
        }
    });
    // Has to run before the trigger: while the modal dialog is open, the timer is what reaches it.
    timer->start();
    MainForm->Createtext1->trigger();
}

// The fog window's kinds: 1 exp, 2 exp2, 3 linear.
QRadioButton* FogKind(int kind) {
    // A number other than 1 or 2 selects the third button, 0 included, so a caller tests for "no
    // fog" first.
    return kind == 1 ? FogForm->RadioButton1 : kind == 2 ? FogForm->RadioButton2
                                                         : FogForm->RadioButton3;
}

// States where two faces meet on one pixel's centre or a depth tie decides it: the still must
// take the same side of every tie as the window's frame. The text rows draw "Vorrin 3D".
struct TTieRow {
    // One state of the window, applied to the program and spelled out as options for the tool by
    // tiesFallAsInTheWindow.
    const char* Name;
    // True loads the SevenByThree picture, false creates the text.
    bool Picture;
    // Null leaves the length alone on both sides: the control window is not touched and no
    // --length is passed.
    const char* Length;
    // There is no angle about Z here; the test passes 0 for it.
    float AngleX, AngleY, Scale, OffsetX, OffsetY;
    int Fog; // 0 none, else FogKind's number
};

const TTieRow kTieRows[] = {
    {"length 1", false, "1", 1, 2, 1, 0, 0, 0},
    {"length 50", false, "50", 1, 2, 1, 0, 0, 0},
    {"length 200", false, "200", 1, 2, 1, 0, 0, 0},
    {"scale 2.5", false, nullptr, 1, 2, 2.5f, 0, 0, 0},
    {"offset 5,-4", false, nullptr, 1, 2, 1, 5, -4, 0},
    {"7 x 3 picture at scale 20", true, nullptr, 0, 0, 20, 0, 0, 0},
    {"7 x 3 picture at scale 20, turned", true, nullptr, 1, 2, 20, 0, 0, 0},
    {"exp fog", false, nullptr, 1, 2, 1, 0, 0, 1},
    {"exp2 fog", false, nullptr, 1, 2, 1, 0, 0, 2},
    {"linear fog", false, nullptr, 1, 2, 1, 0, 0, 3},
    {"length 200, turned, scaled and moved", false, "200", -3, 5, 1.3f, 2, 1, 0},
    {"7 x 3 picture, length 200, moved", true, "200", 2, 3, 20, 1, 1, 0},
    {"the start view", false, "50", 0, 0, 1, 0, 0, 0},
    {"7 x 3 picture, half units, exp2 fog", true, "50", 0.5f, 1.5f, 20, 0, 0, 2},
    {"length 200, small, linear fog", false, "200", 1, 2, 0.6f, 0, 0, 3},
};

// Indexed by TTieRow::Fog, so the order must agree with FogKind. Entry 0 is a null that is not
// read, since the test skips fog when the number is 0.
const char* const kFogNames[] = {nullptr, "exp", "exp2", "linear"};

// A small picture whose blocks meet along many edges: a key colour around three colours.
QImage SevenByThree() {
    QImage picture(7, 3, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(20, 40, 210)};
    // Column 0 stays white, and so does each pixel whose x + y is a multiple of 4: x = 4 in row 0,
    // x = 3 in row 1, x = 2 and 6 in row 2. The others cycle through the colours, so neighbours
    // along a row differ: (1,0) takes index 1, (2,0) index 2, (3,0) index 0.
    for (int y = 0; y < 3; ++y)
        for (int x = 1; x < 7; ++x)
            if ((x + y) % 4 != 0)
                picture.setPixel(x, y, colours[(x + 2 * y) % 3]);
    return picture;
}
} // namespace

// Each test puts the window into a state, saves it, and hands the same state to the tool as
// options. A setting changed on one side needs its counterpart on the other, or the files differ
// for that reason alone.
class ToolMatchesProgramTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString Save(const QString& name) {
        // The name is set on the form directly, before the save handler runs, and read back
        // afterwards, so the caller gets the name the form holds after saving.
        MainForm->FFileName = dir.filePath(name);
        MainForm->Save1Click();
        return MainForm->FFileName;
    }

    // Runs the tool in the program's view and compares the two files byte for byte. A failed check
    // returns from this helper only, not from the test, so the tests call it as their last
    // statement.
    void ExpectSameFile(const QStringList& arguments, const QString& saved) {
        const QString written = dir.filePath(QStringLiteral("tool-") + QFileInfo(saved).fileName());
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY")); // the tool needs none
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(VORRIN_EXPORT_TOOL),
                   QStringList{"--view", "program"} + arguments + QStringList{written});
        // Also false when the tool could not be started, not just when it runs longer than a
        // minute.
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        const QByteArray program = Bytes(saved), exported = Bytes(written);
        QVERIFY(program.startsWith("BM"));
        // Sizes are compared first because a mismatch here prints both numbers, while the byte
        // comparison below can only say that the files differ.
        QCOMPARE(exported.size(), program.size());
        QVERIFY2(exported == program, "the tool's still differs from the program's saved BMP");
    }

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, so every state
    // starts from a newly started program.
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    // The first window of a run, as it starts, with a text and a turned view.
    void firstWindowWithAText() {
        QCOMPARE(MainForm->ControlBar1->height(), TPlacement().BarTop);
        QCOMPARE(MainForm->StatusBar->height(), TPlacement().BarBottom);
        // The tab and the ampersand have to come through both routes alike. QProcess passes the
        // string as one argument with no shell between, so it needs no quoting.
        const QString text = QStringLiteral("Vorrin\t3D &x");
        CreateText(text);
        // Keeps the event loop running until the model exists; the view is set and saved only
        // after that.
        QTRY_VERIFY(!MainForm->ModelPicture().isNull());
        MainForm->FAngleX = 1;
        MainForm->FAngleY = 2;
        const QString saved = Save("first.bmp");

        QStringList options = {"--text", text, "--angles", "1,2,0"};
        const TPlacement defaults;
        const QStringList measured = MeasuredPlacement();
        // Built in the same order and format as MeasuredPlacement, since the two lists are
        // compared string by string.
        const QStringList program = {
            "--size",
            QStringLiteral("%1x%2").arg(defaults.Width).arg(defaults.Height),
            "--bars",
            QStringLiteral("%1,%2").arg(defaults.BarTop).arg(defaults.BarBottom),
            "--frame",
            QStringLiteral("%1,%2,%3,%4")
                .arg(defaults.FrameLeft)
                .arg(defaults.FrameTop)
                .arg(defaults.FrameRight)
                .arg(defaults.FrameBottom)};
        // Under the desktop's usual frame the tool's defaults are this window; elsewhere the
        // measured frame is handed over.
        if (measured != program)
            options << measured;
        ExpectSameFile(options, saved);
    }

    // A picture, every setting changed, a resized window.
    void pictureWithEverySettingChanged() {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(qRgb(250, 250, 250));
        // Separate dots, three pixels apart and shifted by one from row to row. With x from 2 to
        // 27 and y from 3 to 16, red runs from 34 to 209 and green from 173 down to 56, so no
        // channel leaves 0 to 255.
        for (int y = 3; y < 17; ++y)
            for (int x = 2 + y % 3; x < 28; x += 3)
                picture.setPixel(x, y, qRgb(20 + 7 * x, 200 - 9 * y, 90));
        const QString input = dir.filePath("input.bmp");
        SaveBitmapToFile(picture, 24, input);

        MainForm->resize(720, 470);
        // Gives the window manager time to apply the new size before the picture is opened and the
        // area is measured.
        QTest::qWait(200);
        // The answer has to be prepared before the click that asks for the file.
        TestSupport::AnswerFileDialog(input);
        MainForm->OpenButtonClick();

        const TColor shade = RGBToColor(0x99, 0x66, 0x33),
                     background = RGBToColor(0x20, 0x30, 0x40), fog = RGBToColor(0, 0xC0, 0x10);
        ControlForm->LenghtShade->setText(QStringLiteral("30"));
        ControlForm->ShadeColor->SetBrushColor(shade);
        ControlForm->BackGround->SetBrushColor(background);
        ControlForm->Perspective->click();
        // click() toggles, so this confirms that perspective was on before and is now off, which
        // is what --ortho stands for below.
        QVERIFY(!ControlForm->Perspective->isChecked());
        ControlForm->ApplyButton->click();
        FogForm->RadioButton3->setChecked(true);
        FogForm->DensityEdit->SetText(QStringLiteral("7"));
        FogForm->ShadeColor->SetBrushColor(fog);
        // FAngleY is left as it was, hence the 0 in the middle of "-2,0,3" below.
        MainForm->FOffsetX = -1.5f;
        MainForm->FOffsetY = 0.5f;
        MainForm->FScale = 1.7f;
        MainForm->FAngleX = -2;
        MainForm->FAngleZ = 3;
        const QString saved = Save("settings.bmp");
        QCOMPARE(TestSupport::Messages(), QStringList());

        ExpectSameFile(QStringList{"--length",
                                   "30",
                                   "--shade",
                                   Hex(shade),
                                   "--background",
                                   Hex(background),
                                   "--ortho",
                                   "--fog",
                                   "linear",
                                   "--fog-density",
                                   "7",
                                   "--fog-color",
                                   Hex(fog),
                                   "--offset",
                                   "-1.5,0.5",
                                   "--scale",
                                   "1.7",
                                   "--angles",
                                   "-2,0,3",
                                   input} +
                           MeasuredPlacement(),
                       saved);
    }

    // Rows carry only an index into kTieRows, so the struct need not be known to Qt's meta-type
    // system.
    void tiesFallAsInTheWindow_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kTieRows)); ++i)
            QTest::newRow(kTieRows[i].Name) << i;
    }

    void tiesFallAsInTheWindow() {
        QFETCH(int, row);
        const TTieRow& state = kTieRows[row];
        QStringList options;
        if (state.Picture) {
            const QString input = dir.filePath("seven.bmp");
            SaveBitmapToFile(SevenByThree(), 24, input);
            TestSupport::AnswerFileDialog(input);
            MainForm->OpenButtonClick();
            options << input;
        } else {
            CreateText(QStringLiteral("Vorrin 3D"));
            options << "--text" << "Vorrin 3D";
        }
        QTRY_VERIFY(!MainForm->ModelPicture().isNull());
        if (state.Length) {
            ControlForm->LenghtShade->setText(QLatin1String(state.Length));
            ControlForm->ApplyButton->click();
            options << "--length" << state.Length;
        }
        if (state.Fog) {
            FogKind(state.Fog)->setChecked(true);
            FogForm->DensityEdit->SetText(QStringLiteral("5"));
            options << "--fog" << kFogNames[state.Fog] << "--fog-density" << "5";
        }
        MainForm->FAngleX = state.AngleX;
        MainForm->FAngleY = state.AngleY;
        MainForm->FScale = state.Scale;
        MainForm->FOffsetX = state.OffsetX;
        MainForm->FOffsetY = state.OffsetY;
        const QString saved = Save("tie.bmp");
        QCOMPARE(TestSupport::Messages(), QStringList());
        // Floats are printed with six significant digits, so 1.3f goes out as "1.3" and not as its
        // longer binary value.
        options << "--angles" << QStringLiteral("%1,%2,0").arg(state.AngleX).arg(state.AngleY)
                << "--scale" << QString::number(state.Scale) << "--offset"
                << QStringLiteral("%1,%2").arg(state.OffsetX).arg(state.OffsetY);
        ExpectSameFile(options + MeasuredPlacement(), saved);
    }

    // A font of its own: face, points, style and colour as the font dialog leaves them.
    void textInAFontOfItsOwn() {
        CreateText(QStringLiteral("Qy"), [](TCreateTextForm* form) {
            QFont font(QStringLiteral("Liberation Serif"));
            font.setPointSize(18);
            font.setItalic(true);
            font.setUnderline(true);
            form->TextLabel->setFont(font);
            // Blue at 0x80 with no red or green is the colour the tool is given by name, "navy".
            form->TextLabel->SetFontColor(RGBToColor(0, 0, 0x80));
        });
        QTRY_VERIFY(!MainForm->ModelPicture().isNull());
        MainForm->FAngleY = -1;
        MainForm->FScale = 2;
        const QString saved = Save("font.bmp");
        // --size appears twice with different meanings: "18" is the font's points, while the one
        // from MeasuredPlacement has the form width x height and sets the drawing area.
        ExpectSameFile(QStringList{"--text", "Qy", "--font", "Liberation Serif", "--size", "18",
                                   "--italic", "--underline", "--color", "navy", "--angles",
                                   "0,-1,0", "--scale", "2"} +
                           MeasuredPlacement(),
                       saved);
    }
};

VORRIN_QTEST_MAIN(ToolMatchesProgramTest)
#include "ToolMatchesProgram_qtest.moc"
