/*
 * Builds a fixed-position tool window and turns its clicks into changes on MainForm. The rotate
 * buttons add to MainForm's angles and redraw, and the perspective box resets the projection and
 * redraws, both without a model build. The swatches only store a chosen colour, which waits for a
 * build such as the one Apply runs. Handlers use MainForm unchecked, so it must exist before the
 * user can click here.
 */
#include "ui/tools/ControlDlg.h"

#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/shell/LongWork.h"
#include "ui/mainform/MainForm.h"
#include "ui/tools/ArrowGlyph.h"
#include "ui/tools/BevelPanel.h"
#include "ui/tools/ColorDialog.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/NumericEdit.h"
#include "ui/tools/ToolWindowFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Returns the pointer it was given, with its own type, so that creation, naming and placing fit in
// one expression. The bounds are relative to the control's parent.
template <class Control> Control* Named(Control* control, const char* name, QRect bounds) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(bounds);
    return control;
}

QToolButton* MakeSpeedButton(const char* name, Qt::ArrowType glyph, QRect bounds, QWidget* parent) {
    auto* button = Named(new QToolButton(parent), name, bounds);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(ArrowGlyph(glyph));
    button->setIconSize(QSize(16, 16));
    return button;
}
} // namespace

TControlForm::TControlForm() : QWidget(nullptr) {
    SetUpToolWindow(this, QStringLiteral("ControlForm"), QStringLiteral("General control"),
                    QSize(244, 164));
    Panel1 = new TBevelPanel(QStringLiteral("Panel1"), this);
    // The rectangle is read once, after the set-up call has received the window's size; no layout
    // here makes the panel follow a later resize.
    Panel1->setGeometry(rect());

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Rotate with "), Panel1), "GroupBox1",
                      QRect(8, 8, 105, 89));
    XButton =
        Named(new QRadioButton(QStringLiteral("X"), GroupBox1), "XButton", QRect(16, 16, 41, 17));
    YButton =
        Named(new QRadioButton(QStringLiteral("Y"), GroupBox1), "YButton", QRect(16, 40, 41, 17));
    ZButton =
        Named(new QRadioButton(QStringLiteral("Z"), GroupBox1), "ZButton", QRect(16, 64, 41, 17));
    // Radio buttons with the same parent exclude one another, so checking X here gives RotateStep
    // exactly one axis from the start.
    XButton->setChecked(true);
    UpButton = MakeSpeedButton("UpButton", Qt::UpArrow, QRect(66, 16, 25, 25), GroupBox1);
    DownButton = MakeSpeedButton("DownButton", Qt::DownArrow, QRect(66, 41, 25, 25), GroupBox1);

    GroupBox2 =
        Named(new QGroupBox(QStringLiteral("Shade"), Panel1), "GroupBox2", QRect(120, 8, 113, 89));
    Label1 =
        MakeAutoSizeLabel(QStringLiteral("Label1"), QStringLiteral("Color"), 24, 24, GroupBox2);
    ShadeColor = new TColorSwatch(QStringLiteral("ShadeColor"), clPurple, GroupBox2);
    ShadeColor->setGeometry(56, 20, 49, 21);
    Label2 =
        MakeAutoSizeLabel(QStringLiteral("Label2"), QStringLiteral("Length"), 15, 56, GroupBox2);
    LenghtShade = new TNumEdit(QStringLiteral("LenghtShade"), QStringLiteral("50"), GroupBox2);
    LenghtShade->setGeometry(56, 52, 49, 21);

    Label3 =
        MakeAutoSizeLabel(QStringLiteral("Label3"), QStringLiteral("Background"), 14, 104, Panel1);
    BackGround = new TColorSwatch(QStringLiteral("BackGround"), clWhite, Panel1);
    BackGround->setGeometry(80, 100, 49, 21);
    Perspective = Named(new QCheckBox(QStringLiteral("Perspective"), Panel1), "Perspective",
                        QRect(136, 104, 97, 17));
    Perspective->setChecked(true);
    ApplyButton = Named(new QPushButton(QStringLiteral("Apply"), Panel1), "ApplyButton",
                        QRect(160, 128, 75, 25));
    DrawInstantly = Named(new QCheckBox(QStringLiteral("Draw instantly"), Panel1), "DrawInstantly",
                          QRect(16, 136, 97, 17));
    ColorDialog1 = new TColorDialog(QStringLiteral("ColorDialog1"), this);

    // Tab order; the speed buttons and the swatches take no focus.
    QWidget* const tabOrder[] = {XButton,     YButton,     ZButton,      Perspective,
                                 LenghtShade, ApplyButton, DrawInstantly};
    // Starts at 1 because each call links a control to the one before it: XButton to YButton
    // first, ApplyButton to DrawInstantly last.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(UpButton, &QToolButton::clicked, this,
            [this] { Guarded([this] { UpButtonClick(); }); });
    connect(DownButton, &QToolButton::clicked, this,
            [this] { Guarded([this] { DownButtonClick(); }); });
    // The clicked signal comes from user action and not from setChecked, so setting the box in
    // code does not redraw the scene.
    connect(Perspective, &QCheckBox::clicked, this,
            [this] { Guarded([this] { PerspectiveClick(); }); });
    connect(ApplyButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { ApplyButtonClick(); }); });
    // The swatch runs its handler through Guarded.
    ShadeColor->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        ShadeColorMouseDown(b, s, x, y);
    };
    BackGround->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        BackGroundMouseDown(b, s, x, y);
    };
}

// "X" turns about the Y axis and "Y" about the X axis, so that each button turns the relief as
// the drag along that screen direction does.
void TControlForm::RotateStep(float step) {
    // The angle accumulates and is not wrapped here. With X checked and FAngleY at 10, a step of
    // 0.5 gives 10.5, and the opposite step returns it to 10.
    if (XButton->isChecked())
        MainForm->FAngleY += step;
    if (YButton->isChecked())
        MainForm->FAngleX += step;
    if (ZButton->isChecked())
        MainForm->FAngleZ += step;
    MainForm->DrawScene();
}

void TControlForm::UpButtonClick() {
    RotateStep(0.5f);
}

void TControlForm::DownButtonClick() {
    RotateStep(-0.5f);
}

void TControlForm::PerspectiveClick() {
    // The projection must be set before the scene is drawn, or the click would show only at a
    // later redraw.
    MainForm->SetProjection();
    MainForm->DrawScene();
}

// The new colour reaches the relief at the next model build; nothing is drawn here.
void TControlForm::ChooseColor(TColorSwatch* swatch) {
    // Both swatches share this dialog, so its colour is loaded on every use; otherwise it would
    // open with the colour last chosen for the other swatch. Cancelling leaves the swatch as it
    // was. Custom colours defined for one swatch are offered for the other too.
    ColorDialog1->SetColor(swatch->BrushColor());
    if (ColorDialog1->Execute())
        swatch->SetBrushColor(ColorDialog1->Color());
}

// The button, modifiers and position are ignored, so a press of any mouse button anywhere on the
// swatch opens the dialog.
void TControlForm::ShadeColorMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    ChooseColor(ShadeColor);
}

void TControlForm::BackGroundMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    ChooseColor(BackGround);
}

void TControlForm::ApplyButtonClick() {
    // Kept as a named local so that it lasts through both the build and the drawing; an unnamed
    // temporary would be destroyed at the end of this line.
    const TLongWork busy;
    MainForm->BuildModel();
    MainForm->DrawScene();
}
