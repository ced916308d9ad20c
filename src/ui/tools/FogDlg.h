// TFogForm: the Fog tool window. Holds the fog density, colour and type in its controls, which
// every frame reads; Apply draws a frame at once.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TBevelPanel;
class TColorDialog;
class TColorSwatch;
class TSpinEdit;

class TFogForm : public QWidget {
    Q_OBJECT
public:
    TFogForm();

    TBevelPanel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    TSpinEdit* DensityEdit = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label2 = nullptr;
    TColorSwatch* ShadeColor = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    TColorDialog* ColorDialog1 = nullptr;

    void ShadeColorMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Button1Click();

    void setVisible(bool visible) override;

private:
    void CentreOverMainForm();

    bool FPlaced = false; // placed at its first show; the user moves it from then on
};
