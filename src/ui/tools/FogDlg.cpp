/*
 * Builds the window that holds the fog settings and wires its two actions, picking a colour and
 * drawing a frame. The controls themselves are the state: the constructor gives them their
 * starting values, and no handler here copies them elsewhere. A new colour therefore only changes
 * the swatch, while the button asks the main window for a frame. Showing goes through setVisible,
 * which tries the placing once before QWidget takes over.
 */
#include "ui/tools/FogDlg.h"

#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/tools/BevelPanel.h"
#include "ui/tools/ColorDialog.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/SpinEdit.h"
#include "ui/tools/ToolWindowFrame.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Radio buttons exclude one another through their shared parent, so all buttons of one choice must
// be made with the same group box.
QRadioButton* MakeRadio(const char* name, const char* caption, int left, QWidget* parent) {
    auto* radio = new QRadioButton(QLatin1String(caption), parent);
    radio->setObjectName(QLatin1String(name));
    radio->setGeometry(left, 16, 35, 17);
    return radio;
}
} // namespace

TFogForm::TFogForm() : QWidget(nullptr) {
    SetUpToolWindow(this, QStringLiteral("FogForm"), QStringLiteral("Fog option"), QSize(261, 127));
    Panel1 = new TBevelPanel(QStringLiteral("Panel1"), this);
    Panel1->setGeometry(rect());

    Label1 =
        MakeAutoSizeLabel(QStringLiteral("Label1"), QStringLiteral("Fog density"), 16, 8, Panel1);
    // The range binds stepping and leaving, not typing: a typed 35 stays in the text until the
    // focus moves to another control of this window, then becomes 20.
    DensityEdit = new TSpinEdit(QStringLiteral("DensityEdit"), 0, 20, 1, Panel1);
    DensityEdit->setGeometry(88, 8, 57, 22);
    DensityEdit->SetText(QStringLiteral("0"));
    Button1 = new QPushButton(QStringLiteral("Apply"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 8, 75, 25);
    Label2 = MakeAutoSizeLabel(QStringLiteral("Label2"), QStringLiteral("Color"), 48, 48, Panel1);
    ShadeColor = new TColorSwatch(QStringLiteral("ShadeColor"), clPurple, Panel1);
    ShadeColor->setGeometry(88, 44, 57, 21);
    GroupBox1 = new QGroupBox(QStringLiteral("Fog type"), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 72, 225, 41);
    RadioButton1 = MakeRadio("RadioButton1", "1", 16, GroupBox1);
    RadioButton2 = MakeRadio("RadioButton2", "2", 96, GroupBox1);
    RadioButton3 = MakeRadio("RadioButton3", "3", 168, GroupBox1);
    // With one button checked from the start, exclusivity keeps exactly one chosen, as a click
    // cannot uncheck it.
    RadioButton1->setChecked(true);
    ColorDialog1 = new TColorDialog(QStringLiteral("ColorDialog1"), this);

    // Tab order; the swatch takes no focus.
    setTabOrder(Button1, DensityEdit);
    setTabOrder(DensityEdit, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, RadioButton3);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    // The swatch runs its handler through Guarded.
    ShadeColor->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        ShadeColorMouseDown(b, s, x, y);
    };
}

// The new colour shows at the next frame; nothing is drawn here.
void TFogForm::ShadeColorMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // The dialog is given the swatch's present colour at each opening; a cancelled dialog leaves
    // the swatch as it was.
    ColorDialog1->SetColor(ShadeColor->BrushColor());
    if (ColorDialog1->Execute())
        ShadeColor->SetBrushColor(ColorDialog1->Color());
}

void TFogForm::Button1Click() {
    MainForm->DrawScene();
}

void TFogForm::setVisible(bool visible) {
    // Placed before the window is first made and mapped, so that the window manager takes the
    // position as the program's own.
    if (visible && !FPlaced) {
        // Set before the attempt, so a placing that raises or finds no main window is not repeated
        // at a later show.
        FPlaced = true;
        Guarded([this] { CentreOverMainForm(); });
    }
    QWidget::setVisible(visible);
}

void TFogForm::CentreOverMainForm() {
    if (MainForm)
        CentreToolWindowOver(this, *MainForm);
}
