// TControlForm: the General control tool window. Rotates the relief in 5-degree steps, switches
// the projection, and holds the shade colour, shade length, background colour and "Draw
// instantly" settings in its controls, which the rendering reads at the moment of use.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TBevelPanel;
class TColorDialog;
class TColorSwatch;
class TNumEdit;

class TControlForm : public QWidget {
    Q_OBJECT
public:
    TControlForm();

    TBevelPanel* Panel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* XButton = nullptr;
    QRadioButton* YButton = nullptr;
    QRadioButton* ZButton = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    TColorSwatch* ShadeColor = nullptr;
    QLabel* Label2 = nullptr;
    TNumEdit* LenghtShade = nullptr;
    QLabel* Label3 = nullptr;
    TColorSwatch* BackGround = nullptr;
    QCheckBox* Perspective = nullptr;
    QPushButton* ApplyButton = nullptr;
    QCheckBox* DrawInstantly = nullptr;
    TColorDialog* ColorDialog1 = nullptr;

    void UpButtonClick();
    void DownButtonClick();
    void PerspectiveClick();
    void ShadeColorMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void BackGroundMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ApplyButtonClick();

private:
    void RotateStep(float step);
    void ChooseColor(TColorSwatch* swatch);
};
