// The Fog window: its controls and tab order, its first placement over the main window, Apply and
// the density field as the frame reads it, the colour swatch, and fog that outlives closing.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/ColorValue.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/GLStateProbe.h"
#include "support/TestSupport.h"
#include "support/ToolWindowTestKit.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/SpinEdit.h"

#include <GL/gl.h>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using ToolWindowTestKit::BuildRedSquare;

namespace {
void ShowFogForm() {
    MainForm->Fogcontrol1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(FogForm));
}

void TypeDensity(const QString& text) {
    QLineEdit* edit = FogForm->DensityEdit;
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

float FogDensity() {
    return GLStateProbe::FogDensity(*MainForm->Surface());
}

// The colour of a pixel on the red square's relief, whose top-left corner lies at the centre
// of the view.
QRgb ReliefPixel() {
    const QImage frame = TestSupport::Framebuffer();
    return frame.pixel(frame.width() / 2 + 12, frame.height() / 2 + 12);
}
} // namespace

class FogFormTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void Window() {
        QVERIFY(!FogForm->isVisible()); // not shown at start-up
        QCOMPARE(FogForm->windowTitle(), QStringLiteral("Fog option"));
        QCOMPARE(FogForm->size(), QSize(261, 127));
        QCOMPARE(FogForm->minimumSize(), FogForm->maximumSize());
        QVERIFY(FogForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(FogForm->findChild<QWidget*>("Panel1")->geometry(), FogForm->rect());
        QCOMPARE(FogForm->DensityEdit->Text(), QStringLiteral("0"));
        QVERIFY(FogForm->RadioButton1->isChecked());
        QCOMPARE(FogForm->ShadeColor->BrushColor(), TColor(0x00800080));
        QCOMPARE(FogForm->ShadeColor->focusPolicy(), Qt::NoFocus);
    }

    void Controls_data() {
        ToolWindowTestKit::ControlTableColumns(); // width -1: sized to its text
        QTest::newRow("Label1") << "Label1"
                                << "QLabel"
                                << "Panel1"
                                << "Fog density" << QRect(16, 8, -1, -1);
        QTest::newRow("DensityEdit") << "DensityEdit"
                                     << "TSpinEdit"
                                     << "Panel1"
                                     << "0" << QRect(88, 8, 57, 22);
        QTest::newRow("Button1") << "Button1"
                                 << "QPushButton"
                                 << "Panel1"
                                 << "Apply" << QRect(168, 8, 75, 25);
        QTest::newRow("Label2") << "Label2"
                                << "QLabel"
                                << "Panel1"
                                << "Color" << QRect(48, 48, -1, -1);
        QTest::newRow("ShadeColor") << "ShadeColor"
                                    << "TColorSwatch"
                                    << "Panel1"
                                    << "" << QRect(88, 44, 57, 21);
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "QGroupBox"
                                   << "Panel1"
                                   << "Fog type" << QRect(16, 72, 225, 41);
        QTest::newRow("RadioButton1") << "RadioButton1"
                                      << "QRadioButton"
                                      << "GroupBox1"
                                      << "1" << QRect(16, 16, 35, 17);
        QTest::newRow("RadioButton2") << "RadioButton2"
                                      << "QRadioButton"
                                      << "GroupBox1"
                                      << "2" << QRect(96, 16, 35, 17);
        QTest::newRow("RadioButton3") << "RadioButton3"
                                      << "QRadioButton"
                                      << "GroupBox1"
                                      << "3" << QRect(168, 16, 35, 17);
    }
    void Controls() { ToolWindowTestKit::VerifyControlRow(FogForm); }

    void TabOrder() {
        ShowFogForm();
        FogForm->Button1->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Qt passes over the unchecked buttons of a radio group, as one tab stop.
        QCOMPARE(visited, (QStringList{"Button1", "DensityEdit", "RadioButton1", "Button1"}));
        QStringList chain;
        for (QWidget* w = FogForm->Button1; chain.size() < 5; w = w->nextInFocusChain())
            if (w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{"Button1", "DensityEdit", "RadioButton1", "RadioButton2",
                                     "RadioButton3"}));
    }

    // Centred over the main window the first time; later shows leave it where the user put it.
    void FirstShowCentred() {
        MainForm->resize(600, 400);
        MainForm->move(100, 80);
        QTRY_COMPARE(MainForm->pos(), QPoint(100, 80));
        const QRect outer = MainForm->frameGeometry();
        const QSize decoration = outer.size() - MainForm->size();
        ShowFogForm();
        const QSize fogOuter = FogForm->size() + decoration;
        QTRY_COMPARE(FogForm->pos(),
                     QPoint(outer.left() + (outer.width() - fogOuter.width()) / 2,
                            outer.top() + (outer.height() - fogOuter.height()) / 2));
        FogForm->move(10, 20);
        QTRY_COMPARE(FogForm->pos(), QPoint(10, 20));
        FogForm->close();
        QVERIFY(!FogForm->isVisible());
        MainForm->move(300, 300);
        ShowFogForm();
        QTRY_COMPARE(FogForm->pos(), QPoint(10, 20));
    }

    // A main window partly off the top-left of the screen: the Fog window stays on it.
    void FirstShowKeptOnScreen() {
        MainForm->resize(600, 400);
        MainForm->move(-500, -400);
        if (!QTest::qWaitFor([] { return MainForm->pos() == QPoint(-500, -400); }, 1000))
            QSKIP("The window manager keeps the main window on the screen");
        ShowFogForm();
        QTRY_COMPARE(FogForm->pos(), QPoint(0, 0));
    }

    // Apply leaves the density field first: 35 becomes 20, and the frame uses 0.2.
    void ApplyClampsFirst() {
        ShowFogForm();
        TypeDensity(QStringLiteral("35"));
        QTest::mouseClick(FogForm->Button1, Qt::LeftButton);
        QCOMPARE(FogForm->DensityEdit->Text(), QStringLiteral("20"));
        QCOMPARE(FogDensity(), 0.2f);
        QCOMPARE(GLStateProbe::FogMode(*MainForm->Surface()), GL_EXP);
        QVERIFY(FogForm->isVisible());
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    // Going to the main window is not leaving the field: a drag draws with 35 / 100.
    void DragReadsTheFieldAsTyped() {
        ShowFogForm();
        TypeDensity(QStringLiteral("35"));
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QWidget* surface = MainForm->Surface();
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(surface, QPoint(310, 200));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(310, 200));
        QCOMPARE(FogForm->DensityEdit->Text(), QStringLiteral("35"));
        QCOMPARE(FogDensity(), 0.35f);
    }

    // The fog type and colour as the frame sets them.
    void TypeAndColour() {
        FogForm->DensityEdit->SetText(QStringLiteral("5"));
        FogForm->RadioButton3->setChecked(true);
        FogForm->Button1->click();
        QCOMPARE(GLStateProbe::FogMode(*MainForm->Surface()), GL_LINEAR);
        const std::array<float, 4> purple = GLStateProbe::FogColor(*MainForm->Surface());
        QCOMPARE(purple[0], ChannelToGL(0x80));
        QCOMPARE(purple[1], 0.0f);
        QCOMPARE(purple[2], ChannelToGL(0x80));
        QCOMPARE(purple[3], 1.0f);
    }

    // The swatch opens the dialog with its colour; a confirmed choice changes the swatch and
    // draws nothing until the next frame.
    void Swatch() {
        FogForm->DensityEdit->SetText(QStringLiteral("5"));
        bool ran = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(QColorToColor(dialog->currentColor()), TColor(0x00800080));
            dialog->setCurrentColor(QColor(0, 255, 0));
            dialog->accept();
            ran = true;
        });
        QTest::mouseClick(FogForm->ShadeColor, Qt::RightButton);
        QVERIFY(ran);
        QCOMPARE(FogForm->ShadeColor->BrushColor(), TColor(0x0000FF00));
        QCOMPARE(GLStateProbe::FogColor(*MainForm->Surface())[1], 0.0f); // no frame yet
        FogForm->Button1->click();
        QCOMPARE(GLStateProbe::FogColor(*MainForm->Surface())[1], 1.0f);
    }

    // Closing the window keeps the fog: its controls are read at every frame.
    void ClosingKeepsTheFog() {
        BuildRedSquare();
        MainForm->DrawScene();
        QCOMPARE(ReliefPixel(), qRgb(255, 0, 0));
        ShowFogForm();
        FogForm->DensityEdit->SetText(QStringLiteral("20"));
        FogForm->Button1->click();
        const QRgb fogged = ReliefPixel();
        QVERIFY2(qRed(fogged) < 0x90 && qBlue(fogged) > 0x70,
                 qPrintable(QString::number(fogged, 16)));
        FogForm->close();
        QVERIFY(!FogForm->isVisible());
        // A frame that the Fog window does not ask for: the release of a right-button click.
        QTest::mouseClick(MainForm->Surface(), Qt::RightButton, {}, QPoint(20, 200));
        QCOMPARE(ReliefPixel(), fogged);
        FogForm->DensityEdit->SetText(QStringLiteral("0"));
        MainForm->DrawScene();
        QCOMPARE(ReliefPixel(), qRgb(255, 0, 0));
    }
};

VORRIN_QTEST_MAIN(FogFormTest)
#include "FogForm_qtest.moc"
