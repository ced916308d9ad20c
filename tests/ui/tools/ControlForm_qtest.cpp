// The General control window: its controls and tab order, the rotate buttons and their axes,
// the projection switch, the colour swatches with their dialog, and Apply with the length field.
#include "support/FrameCounter.h"
#include "support/ToolWindowTestKit.h"
#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/ColorValue.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/GLStateProbe.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/NumericEdit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using ToolWindowTestKit::BuildRedSquare;
using ToolWindowTestKit::PressSwatch;

namespace {

// Shows the window and waits until it is the active one. The tests that read the focus widget or
// type into the length field call this first, because Qt gives keyboard focus only inside an
// active window.
void ActivateControlForm() {
    ControlForm->show();
    ControlForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ControlForm));
}

// Samples a spot near the lower left edge of the drawing, 3 pixels in and 4 rows above the image's
// end, where BackgroundWaitsForApply expects to see background and not the relief. The row follows
// the surface's height, so it holds at other window sizes.
QRgb CornerPixel() {
    return TestSupport::Framebuffer().pixel(3, MainForm->Surface()->height() - 4);
}
} // namespace

// Drives the window through the global forms of a running program. Each test gets its own start
// and stop of the program, since the tests change checked buttons, colours, angles and the length
// text, and several of them rely on the values found at start-up.
class ControlFormTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void Window() {
        QVERIFY(ControlForm->isVisible()); // shown at start-up
        QCOMPARE(ControlForm->windowTitle(), QStringLiteral("General control"));
        QCOMPARE(ControlForm->size(), QSize(244, 164));
        // Equal minimum and maximum sizes fix the window at 244 x 164, even though the flags below
        // include a maximise button.
        QCOMPARE(ControlForm->minimumSize(), ControlForm->maximumSize());
        const Qt::WindowFlags flags = ControlForm->windowFlags();
        for (Qt::WindowType hint : {Qt::WindowStaysOnTopHint, Qt::WindowSystemMenuHint,
                                    Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
            QVERIFY(flags.testFlag(hint));
        QVERIFY(!ControlForm->windowIcon().isNull());
        // Equal cache keys mean that both windows share one icon's data; two icons loaded
        // separately would differ here even if they looked the same.
        QCOMPARE(ControlForm->windowIcon().cacheKey(), FogForm->windowIcon().cacheKey());
        // The panel's geometry is relative to the window, so equality with the window's own
        // rectangle means that it starts at (0, 0) and covers the whole client area.
        QCOMPARE(ControlForm->findChild<QWidget*>("Panel1")->geometry(), ControlForm->rect());
        // Closing hides the window and keeps its settings.
        ControlForm->ZButton->setChecked(true);
        // Z is not the button checked at start-up, so finding it still checked after the menu
        // action below shows that the old state was kept and not set up afresh.
        ControlForm->close();
        QVERIFY(!ControlForm->isVisible());
        QVERIFY(MainForm->isVisible());
        MainForm->Generalcontrol1->trigger();
        QVERIFY(ControlForm->isVisible());
        QVERIFY(ControlForm->ZButton->isChecked());
    }

    // Each row gives the object name, class, parent, text and rectangle. Rectangles are relative
    // to the parent: ShadeColor at x 56 inside GroupBox2, which itself begins at x 120, lies at x
    // 176 of the panel.
    void Controls_data() {
        ToolWindowTestKit::ControlTableColumns(); // width -1: sized to its text
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "QGroupBox"
                                   << "Panel1"
                                   << "Rotate with " << QRect(8, 8, 105, 89);
        QTest::newRow("XButton") << "XButton"
                                 << "QRadioButton"
                                 << "GroupBox1"
                                 << "X" << QRect(16, 16, 41, 17);
        QTest::newRow("YButton") << "YButton"
                                 << "QRadioButton"
                                 << "GroupBox1"
                                 << "Y" << QRect(16, 40, 41, 17);
        QTest::newRow("ZButton") << "ZButton"
                                 << "QRadioButton"
                                 << "GroupBox1"
                                 << "Z" << QRect(16, 64, 41, 17);
        QTest::newRow("UpButton") << "UpButton"
                                  << "QToolButton"
                                  << "GroupBox1"
                                  << "" << QRect(66, 16, 25, 25);
        // Starts at y 41, which is UpButton's top of 16 plus its height of 25, so the two buttons
        // touch without overlapping.
        QTest::newRow("DownButton") << "DownButton"
                                    << "QToolButton"
                                    << "GroupBox1"
                                    << "" << QRect(66, 41, 25, 25);
        QTest::newRow("GroupBox2") << "GroupBox2"
                                   << "QGroupBox"
                                   << "Panel1"
                                   << "Shade" << QRect(120, 8, 113, 89);
        QTest::newRow("Label1") << "Label1"
                                << "QLabel"
                                << "GroupBox2"
                                << "Color" << QRect(24, 24, -1, -1);
        QTest::newRow("ShadeColor") << "ShadeColor"
                                    << "TColorSwatch"
                                    << "GroupBox2"
                                    << "" << QRect(56, 20, 49, 21);
        QTest::newRow("Label2") << "Label2"
                                << "QLabel"
                                << "GroupBox2"
                                << "Length" << QRect(15, 56, -1, -1);
        // A build converts this text to an integer, so 50 is the length in use until the field is
        // edited.
        QTest::newRow("LenghtShade") << "LenghtShade"
                                     << "TNumEdit"
                                     << "GroupBox2"
                                     << "50" << QRect(56, 52, 49, 21);
        QTest::newRow("Label3") << "Label3"
                                << "QLabel"
                                << "Panel1"
                                << "Background" << QRect(14, 104, -1, -1);
        QTest::newRow("BackGround") << "BackGround"
                                    << "TColorSwatch"
                                    << "Panel1"
                                    << "" << QRect(80, 100, 49, 21);
        QTest::newRow("Perspective") << "Perspective"
                                     << "QCheckBox"
                                     << "Panel1"
                                     << "Perspective" << QRect(136, 104, 97, 17);
        QTest::newRow("ApplyButton") << "ApplyButton"
                                     << "QPushButton"
                                     << "Panel1"
                                     << "Apply" << QRect(160, 128, 75, 25);
        QTest::newRow("DrawInstantly") << "DrawInstantly"
                                       << "QCheckBox"
                                       << "Panel1"
                                       << "Draw instantly" << QRect(16, 136, 97, 17);
    }
    void Controls() { ToolWindowTestKit::VerifyControlRow(ControlForm); }

    // Start values of the settings this window holds.
    void StartValues() {
        QVERIFY(ControlForm->XButton->isChecked());
        QVERIFY(ControlForm->Perspective->isChecked());
        QVERIFY(!ControlForm->DrawInstantly->isChecked());
        // Purple and white read the same with red and blue exchanged, so these two checks do not
        // depend on the byte order of TColor; the rows of Swatches_data do.
        QCOMPARE(ControlForm->ShadeColor->BrushColor(), TColor(0x00800080));
        QCOMPARE(ControlForm->BackGround->BrushColor(), TColor(0x00FFFFFF));
        // Without a focus policy, clicking a rotate button or a swatch does not take the focus
        // from the length field, and Tab passes these four by, which is why TabOrder does not list
        // them.
        for (QWidget* w : {static_cast<QWidget*>(ControlForm->UpButton),
                           static_cast<QWidget*>(ControlForm->DownButton),
                           static_cast<QWidget*>(ControlForm->ShadeColor),
                           static_cast<QWidget*>(ControlForm->BackGround)})
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        QVERIFY(ControlForm->UpButton->autoRaise());
        // Holding the button down gives a single step, in keeping with the one step and one frame
        // per click that RotateButtons expects.
        QVERIFY(!ControlForm->UpButton->autoRepeat());
        QVERIFY(!ControlForm->UpButton->icon().isNull());
    }

    void TabOrder() {
        ActivateControlForm();
        ControlForm->XButton->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // Eight rounds go past the five tab stops, so the last three entries show that Tab wraps
        // from DrawInstantly back to XButton. The name is noted before Tab is sent, which makes
        // XButton the first entry.
        for (int i = 0; i < 8; ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Qt passes over the unchecked buttons of a radio group, as one tab stop.
        QCOMPARE(visited, (QStringList{"XButton", "Perspective", "LenghtShade", "ApplyButton",
                                       "DrawInstantly", "XButton", "Perspective", "LenghtShade"}));
        // The chain itself holds every control that takes the focus, in the order given.
        QStringList chain;
        // The focus chain is a ring that also holds containers and labels, hence the policy test.
        // With fewer than seven focusable controls the walk would come round and repeat names, so
        // the comparison would fail and the loop would still end.
        for (QWidget* w = ControlForm->XButton; chain.size() < 7; w = w->nextInFocusChain())
            if (w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{"XButton", "YButton", "ZButton", "Perspective", "LenghtShade",
                                     "ApplyButton", "DrawInstantly"}));
    }

    // Each click is one step of 0.5 on the angle of the axis chosen, then one frame.
    void RotateButtons_data() {
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("button");
        QTest::addColumn<float>("angleX");
        QTest::addColumn<float>("angleY");
        QTest::addColumn<float>("angleZ");
        // The axis names are crossed with the angle fields: "X" turns FAngleY and "Y" turns
        // FAngleX, while "Z" turns FAngleZ. Up adds 0.5 and Down subtracts it.
        QTest::newRow("X up") << "XButton"
                              << "UpButton" << 0.f << 0.5f << 0.f;
        QTest::newRow("X down") << "XButton"
                                << "DownButton" << 0.f << -0.5f << 0.f;
        QTest::newRow("Y up") << "YButton"
                              << "UpButton" << 0.5f << 0.f << 0.f;
        QTest::newRow("Y down") << "YButton"
                                << "DownButton" << -0.5f << 0.f << 0.f;
        QTest::newRow("Z up") << "ZButton"
                              << "UpButton" << 0.f << 0.f << 0.5f;
        QTest::newRow("Z down") << "ZButton"
                                << "DownButton" << 0.f << 0.f << -0.5f;
    }
    void RotateButtons() {
        QFETCH(QString, axis);
        QFETCH(QString, button);
        ControlForm->findChild<QRadioButton*>(axis)->click();
        // Created after the axis has been chosen, so that the count covers the Up or Down click
        // alone.
        FrameCounter frames;
        QTest::mouseClick(ControlForm->findChild<QToolButton*>(button), Qt::LeftButton);
        // All three angles are compared, so a step that leaked into another axis would fail as
        // well.
        QTEST(MainForm->FAngleX, "angleX");
        QTEST(MainForm->FAngleY, "angleY");
        QTEST(MainForm->FAngleZ, "angleZ");
        QCOMPARE(frames.Count(), 1);
    }

    // "X" Up is the step of one leftward drag event under Rotate, "Y" Up that of one downward.
    void SameAnglesAsDragging() {
        QWidget* surface = MainForm->Surface();
        MainForm->RotateButton->click();
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(300, 200));
        // One move event, 10 pixels left and 10 down, changes both angles together. The button
        // steps it is compared with are 0.5 each, so the event counts as one step per direction
        // and not as one per pixel.
        QTest::mouseMove(surface, QPoint(290, 210));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(290, 210));
        const float dragX = MainForm->FAngleX, dragY = MainForm->FAngleY;
        // The angles add up, so they go back to zero before the buttons are clicked; otherwise the
        // button steps would come on top of the drag.
        MainForm->FAngleX = MainForm->FAngleY = 0;
        ControlForm->XButton->click();
        ControlForm->UpButton->click();
        ControlForm->YButton->click();
        ControlForm->UpButton->click();
        QCOMPARE(MainForm->FAngleX, dragX);
        QCOMPARE(MainForm->FAngleY, dragY);
    }

    void FullTurnAboutZ() {
        ControlForm->ZButton->click();
        // Six steps make 30 degrees, as Swatches uses them, so one step is 5 degrees and 72 steps
        // are 360. In the field's own unit that is 72 x 0.5 = 36.
        for (int i = 0; i < 72; ++i)
            QTest::mouseClick(ControlForm->UpButton, Qt::LeftButton);
        // The angle is expected to stand at 36 after the full turn, not to wrap back to 0.
        QCOMPARE(MainForm->FAngleZ, 36.0f);
        QCOMPARE(MainForm->FAngleX, 0.0f);
        QCOMPARE(MainForm->FAngleY, 0.0f);
    }

    // Unticking switches to the orthographic projection at once, ticking back to perspective.
    void Projection() {
        TDrawingSurface& surface = *MainForm->Surface();
        QCOMPARE(GLStateProbe::ProjectionMatrix(surface)[15], 0.0f); // perspective: w = -z
        FrameCounter frames;
        QTest::mouseClick(ControlForm->Perspective, Qt::LeftButton);
        QVERIFY(!ControlForm->Perspective->isChecked());
        // Read straight after the click, with no Apply or explicit draw in between, so the switch
        // itself must have set the new projection.
        std::array<float, 16> m = GLStateProbe::ProjectionMatrix(surface);
        QCOMPARE(m[15], 1.0f);
        // The first element of an orthographic matrix is 2 / (right - left), here 2 / (20 - (-15))
        // = 2 / 35.
        QCOMPARE(m[0], 2.0f / 35.0f); // left -15, right 20
        QCOMPARE(frames.Count(), 1);
        QTest::mouseClick(ControlForm->Perspective, Qt::LeftButton);
        m = GLStateProbe::ProjectionMatrix(surface);
        // Elements 11 and 15 are the bottom row's last two in OpenGL's column order: -1 and 0 make
        // w equal to -z, the perspective divide, where the orthographic matrix has 1 in element
        // 15.
        QCOMPARE(m[11], -1.0f);
        QCOMPARE(m[15], 0.0f);
        // The counter runs on from the first click, so 2 means one frame for each of the two
        // switches.
        QCOMPARE(frames.Count(), 2);
    }

    // A press of either button opens the dialog with the swatch's colour; confirming changes
    // the swatch only, cancelling nothing. The relief on screen takes a confirmed colour at the
    // next build, not at a frame before it (a window manager may well draw one when the dialog
    // closes).
    void Swatches_data() {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<int>("button");
        // An invalid QColor stands for cancelling the dialog; a valid one is chosen and confirmed.
        QTest::addColumn<QColor>("choice");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("after");
        // TColor keeps red in the low byte: red 10, green 20 and blue 30 are 0A, 14 and 1E, which
        // gives 0x001E140A. In the same way, pure blue in the background row becomes 0x00FF0000.
        QTest::newRow("shade, left, confirm") << "ShadeColor" << int(Qt::LeftButton)
                                              << QColor(10, 20, 30) << 0x00800080u << 0x001E140Au;
        QTest::newRow("shade, right, cancel")
            << "ShadeColor" << int(Qt::RightButton) << QColor() << 0x00800080u << 0x00800080u;
        QTest::newRow("background, right, confirm")
            << "BackGround" << int(Qt::RightButton) << QColor(0, 0, 255) << 0x00FFFFFFu
            << 0x00FF0000u;
        QTest::newRow("background, middle, cancel")
            << "BackGround" << int(Qt::MiddleButton) << QColor() << 0x00FFFFFFu << 0x00FFFFFFu;
    }
    void Swatches() {
        QFETCH(QString, swatch);
        QFETCH(int, button);
        QFETCH(QColor, choice);
        QFETCH(uint, start);
        QFETCH(uint, after);
        auto* target = ControlForm->findChild<TColorSwatch*>(swatch);
        BuildRedSquare();
        for (int step = 0; step < 6; ++step) // turned by 30 degrees, so that its sides show
            ControlForm->UpButton->click();
        const QImage before = TestSupport::Framebuffer();
        PressSwatch(
            target, Qt::MouseButton(button),
            [&](QColorDialog* dialog) {
                QCOMPARE(QColorToColor(dialog->currentColor()), TColor(start));
                // Qt's own dialog is needed because a platform dialog could not be worked through
                // the QColorDialog's widgets.
                QVERIFY(dialog->testOption(QColorDialog::DontUseNativeDialog));
            },
            choice);
        QCOMPARE(target->BrushColor(), TColor(after));
        FogForm->Button1->click(); // a frame, without a build
        // A redrawn frame must match pixel for pixel although the swatch may already hold a new
        // colour: drawing uses the colours taken at the last build.
        QCOMPARE(TestSupport::Framebuffer(), before);
        ControlForm->ApplyButton->click();
        // Covers both outcomes in one comparison. After a confirmed colour the rebuilt picture
        // must differ; after a cancel the rebuild must give exactly the same picture.
        QCOMPARE(TestSupport::Framebuffer() != before, choice.isValid());
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    // Custom colours last for the run, shared by this window's two swatches, apart from the Fog
    // window's, and Qt's process-wide set is left as it was.
    void CustomColours() {
        const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
        // A marker in Qt's process-wide set. The dialogs below must show white in this slot at
        // first and not the marker, and the last check expects the marker back.
        QColorDialog::setCustomColor(0, qRgb(1, 2, 3));
        PressSwatch(
            ControlForm->ShadeColor, Qt::LeftButton,
            [&](QColorDialog*) {
                QCOMPARE(QColorDialog::customColor(0).rgb(), white);
                QColorDialog::setCustomColor(0, red); // the user defines one
            },
            QColor(Qt::yellow));
        PressSwatch(
            FogForm->ShadeColor, Qt::LeftButton,
            [&](QColorDialog*) {
                // White again, although the General control window now has red in this slot, shows
                // that the two windows keep separate sets.
                QCOMPARE(QColorDialog::customColor(0).rgb(), white);
                QColorDialog::setCustomColor(0, green);
            },
            QColor());
        // Red was defined from the shade swatch, so seeing it from the background swatch shows
        // that the set belongs to the window and not to a single swatch.
        PressSwatch(
            ControlForm->BackGround, Qt::RightButton,
            [&](QColorDialog*) { QCOMPARE(QColorDialog::customColor(0).rgb(), red); }, QColor());
        // Green was defined in a dialog that was then cancelled, so custom colours are kept even
        // when the choice of colour is given up.
        PressSwatch(
            FogForm->ShadeColor, Qt::LeftButton,
            [&](QColorDialog*) { QCOMPARE(QColorDialog::customColor(0).rgb(), green); }, QColor());
        QCOMPARE(QColorDialog::customColor(0).rgb(), qRgb(1, 2, 3));
    }

    // A new background reaches the relief at the next build only.
    void BackgroundWaitsForApply() {
        BuildRedSquare();
        MainForm->DrawScene();
        QCOMPARE(CornerPixel(), qRgb(255, 255, 255));
        PressSwatch(
            ControlForm->BackGround, Qt::LeftButton, [](QColorDialog*) {}, QColor(Qt::blue));
        // An explicit frame after the swatch has changed: the corner must stay white because no
        // build has run since.
        MainForm->DrawScene();
        QCOMPARE(CornerPixel(), qRgb(255, 255, 255));
        // No DrawScene call follows, so Apply has to build and draw the frame itself.
        ControlForm->ApplyButton->click();
        QCOMPARE(CornerPixel(), qRgb(0, 0, 255));
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    // Apply leaves the length field first, so a minus sign behind a digit has moved to the front.
    void ApplyReadsLeftField() {
        ActivateControlForm();
        QTest::mouseClick(ControlForm->LenghtShade, Qt::LeftButton);
        QVERIFY(ControlForm->LenghtShade->hasFocus());
        // Selecting everything makes the typed text replace the start value instead of being
        // inserted into it.
        ControlForm->LenghtShade->selectAll();
        QTest::keyClicks(ControlForm->LenghtShade, QStringLiteral("5-0"));
        // The minus sign stays where it was typed while the field has the focus; it is moved when
        // the field is left.
        QCOMPARE(ControlForm->LenghtShade->text(), QStringLiteral("5-0"));
        FrameCounter frames;
        // A simulated mouse press moves the focus to the button as a user's click does, so the
        // field is left before the build reads it. Calling click() would leave the focus where it
        // is.
        QTest::mouseClick(ControlForm->ApplyButton, Qt::LeftButton);
        QCOMPARE(ControlForm->LenghtShade->text(), QStringLiteral("-50"));
        // The build passed; the frame that follows it was drawn (and stopped at the counter).
        QCOMPARE(frames.Count(), 1);
        QCOMPARE(TestSupport::Messages().size(), 1);
    }

    // A build started elsewhere while the field has not been left reads the text as it stands.
    void BuildWithoutLeaving() {
        ActivateControlForm();
        QTest::mouseClick(ControlForm->LenghtShade, Qt::LeftButton);
        ControlForm->LenghtShade->selectAll();
        QTest::keyClicks(ControlForm->LenghtShade, QStringLiteral("5-0"));
        // Calling the build directly keeps the focus in the field, so the text has not been
        // rearranged and its conversion fails. Guarded wraps the call, and the failure is then
        // found among the recorded messages.
        Guarded([] { MainForm->BuildModel(); });
        QCOMPARE(TestSupport::Messages(), QStringList{"'5-0' is not a valid integer value"});
        // A failed build leaves the typed text alone, so the user can still correct it.
        QCOMPARE(ControlForm->LenghtShade->text(), QStringLiteral("5-0"));
    }

    // An empty length: Apply shows the conversion message and draws no frame.
    void ApplyWithEmptyLength() {
        ControlForm->LenghtShade->clear();
        FrameCounter frames;
        ControlForm->ApplyButton->click();
        QCOMPARE(TestSupport::Messages(), QStringList{"'' is not a valid integer value"});
        // The conversion fails before anything is drawn, in contrast to ApplyReadsLeftField, where
        // "-50" converts and one frame follows.
        QCOMPARE(frames.Count(), 0);
    }
};

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file and not in a header.
VORRIN_QTEST_MAIN(ControlFormTest)
#include "ControlForm_qtest.moc"
