/*
 * Builds the Fog option tool window: a density field, a colour swatch, three fog types and an
 * Apply button. The controls hold the choices themselves, and changing one triggers nothing in
 * this code; only the button asks MainForm for a new frame. MainForm must therefore exist by the
 * time the button is clicked.
 */
#include "tools/FogDlg.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "tools/ColorSwatch.h"
#include "tools/SpinEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// Placeholder layout; the full window comes with the tool-window work.
TFogForm::TFogForm() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FogForm"));
    setWindowTitle(QStringLiteral("Fog option"));
    setFixedSize(261, 127);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, 261, 127);
    DensityEdit = new TSpinEdit(QStringLiteral("DensityEdit"), 0, 20, 1, Panel1);
    DensityEdit->setGeometry(88, 8, 57, 22);
    DensityEdit->SetText(QStringLiteral("0"));
    Button1 = new QPushButton(QStringLiteral("Apply"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 8, 75, 25);
    ShadeColor = new TColorSwatch(QStringLiteral("ShadeColor"), clPurple, Panel1);
    ShadeColor->setGeometry(88, 44, 57, 21);
    GroupBox1 = new QGroupBox(QStringLiteral("Fog type"), Panel1);
    // The radio buttons are placed relative to this box: RadioButton1 at (16, 16) lands at (32,
    // 88) in the window.
    GroupBox1->setGeometry(16, 72, 225, 41);
    RadioButton1 = new QRadioButton(QStringLiteral("1"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(16, 16, 35, 17);
    // The three buttons share a parent and so exclude each other; checking one here means a type
    // is always selected.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("2"), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(96, 16, 35, 17);
    RadioButton3 = new QRadioButton(QStringLiteral("3"), GroupBox1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(168, 16, 35, 17);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
}

void TFogForm::ShadeColorMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

// Redraws without rebuilding the model.
void TFogForm::Button1Click() { MainForm->DrawScene(); }
