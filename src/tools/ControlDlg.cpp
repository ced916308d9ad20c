/*
 * Builds the General control tool window and turns its buttons into changes on MainForm. The arrow
 * buttons alter a rotation angle and redraw, the perspective box sets the projection and redraws,
 * and Apply rebuilds the model before drawing. The angles live in MainForm, not here. The handlers
 * use MainForm, so it must exist before a button is clicked; the constructor itself does not touch
 * it.
 */
#include "tools/ControlDlg.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "tools/ColorSwatch.h"
#include "tools/NumericEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Placeholder layout; the full window comes with the tool-window work.
TControlForm::TControlForm() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ControlForm"));
    setWindowTitle(QStringLiteral("General control"));
    setFixedSize(244, 164);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, 244, 164);
    GroupBox1 = new QGroupBox(QStringLiteral("Rotate with "), Panel1);
    // Positions are relative to the parent widget: XButton at (16, 16) in this box, itself at (8,
    // 8), lands at (24, 24) in the window.
    GroupBox1->setGeometry(8, 8, 105, 89);
    XButton = new QRadioButton(QStringLiteral("X"), GroupBox1);
    XButton->setObjectName(QStringLiteral("XButton"));
    XButton->setGeometry(16, 16, 41, 17);
    // Radio buttons with the same parent exclude each other, so with one checked here the arrow
    // buttons always have an axis to turn.
    XButton->setChecked(true);
    YButton = new QRadioButton(QStringLiteral("Y"), GroupBox1);
    YButton->setObjectName(QStringLiteral("YButton"));
    YButton->setGeometry(16, 40, 41, 17);
    ZButton = new QRadioButton(QStringLiteral("Z"), GroupBox1);
    ZButton->setObjectName(QStringLiteral("ZButton"));
    ZButton->setGeometry(16, 64, 41, 17);
    UpButton = new QToolButton(GroupBox1);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    UpButton->setGeometry(66, 16, 25, 25);
    DownButton = new QToolButton(GroupBox1);
    DownButton->setObjectName(QStringLiteral("DownButton"));
    DownButton->setGeometry(66, 41, 25, 25);
    GroupBox2 = new QGroupBox(QStringLiteral("Shade"), Panel1);
    GroupBox2->setGeometry(120, 8, 113, 89);
    ShadeColor = new TColorSwatch(QStringLiteral("ShadeColor"), clPurple, GroupBox2);
    ShadeColor->setGeometry(56, 20, 49, 21);
    LenghtShade = new TNumEdit(QStringLiteral("LenghtShade"), QStringLiteral("50"), GroupBox2);
    LenghtShade->setGeometry(56, 52, 49, 21);
    BackGround = new TColorSwatch(QStringLiteral("BackGround"), clWhite, Panel1);
    BackGround->setGeometry(80, 100, 49, 21);
    Perspective = new QCheckBox(QStringLiteral("Perspective"), Panel1);
    Perspective->setObjectName(QStringLiteral("Perspective"));
    Perspective->setGeometry(136, 104, 97, 17);
    Perspective->setChecked(true);
    ApplyButton = new QPushButton(QStringLiteral("Apply"), Panel1);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    ApplyButton->setGeometry(160, 128, 75, 25);
    DrawInstantly = new QCheckBox(QStringLiteral("Draw instantly"), Panel1);
    DrawInstantly->setObjectName(QStringLiteral("DrawInstantly"));
    DrawInstantly->setGeometry(16, 136, 97, 17);

    connect(UpButton, &QToolButton::clicked, this, [this] { Guarded([this] { UpButtonClick(); }); });
    connect(DownButton, &QToolButton::clicked, this,
            [this] { Guarded([this] { DownButtonClick(); }); });
    // The clicked signal comes from the user's action only; calling setChecked in code changes the
    // box without setting the projection or redrawing.
    connect(Perspective, &QCheckBox::clicked, this,
            [this] { Guarded([this] { PerspectiveClick(); }); });
    connect(ApplyButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { ApplyButtonClick(); }); });
}

// The X choice changes FAngleY and the Y choice changes FAngleX, while Z changes FAngleZ. Each
// click adds 0.5, so four clicks with Z chosen add 2.0. The angle is not wrapped here.
void TControlForm::UpButtonClick() {
    if (XButton->isChecked())
        MainForm->FAngleY += 0.5f;
    if (YButton->isChecked())
        MainForm->FAngleX += 0.5f;
    if (ZButton->isChecked())
        MainForm->FAngleZ += 0.5f;
    MainForm->DrawScene();
}

// Mirrors UpButtonClick with the same pairing of buttons and angles, so one click down undoes one
// click up. Keep the step equal in both.
void TControlForm::DownButtonClick() {
    if (XButton->isChecked())
        MainForm->FAngleY -= 0.5f;
    if (YButton->isChecked())
        MainForm->FAngleX -= 0.5f;
    if (ZButton->isChecked())
        MainForm->FAngleZ -= 0.5f;
    MainForm->DrawScene();
}

// The projection is set first so that the frame drawn next uses it; the model is not rebuilt.
void TControlForm::PerspectiveClick() {
    MainForm->SetProjection();
    MainForm->DrawScene();
}

void TControlForm::ShadeColorMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TControlForm::BackGroundMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

// The build comes before the drawing, so the frame shows the new model. Rotation and perspective
// changes skip this costlier step.
void TControlForm::ApplyButtonClick() {
    MainForm->BuildModel();
    MainForm->DrawScene();
}
