// THeightsForm: the Heights tool window. Holds in its controls how deep each block is: from
// nothing (every block the General control window's length deep), the pixel's brightness, its
// alpha or the brightness of a height map of the picture's size; the depths of the lowest and
// the highest level in picture pixels; the number of levels; inverted or not. The model build
// reads them as it reads the length; Apply rebuilds at once. Its values are kept between runs in
// a settings group of their own (ui/mainform/HeightsSettings).
#pragma once

#include "engine/blocks/BlockHeights.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBevelPanel;
class TNumEdit;
class TOpenPictureDialog;
class TSpinEdit;

class THeightsForm : public QWidget {
    Q_OBJECT
public:
    THeightsForm();

    // The texts the controls start with.
    static constexpr const char* kDefaultMin = "5";
    static constexpr const char* kDefaultMax = "50";
    static constexpr const char* kDefaultLevels = "256";

    TBevelPanel* Panel1 = nullptr;
    QLabel* FromLabel = nullptr;
    QComboBox* HeightFrom = nullptr; // "None", "Brightness", "Alpha", "Height map", in that order
    QLineEdit* MapFile = nullptr;
    QPushButton* MapButton = nullptr;
    QLabel* MinLabel = nullptr;
    TNumEdit* MinEdit = nullptr;
    QLabel* MaxLabel = nullptr;
    TNumEdit* MaxEdit = nullptr;
    QLabel* LevelsLabel = nullptr;
    TSpinEdit* LevelsEdit = nullptr;
    QCheckBox* InvertBox = nullptr;
    QPushButton* ApplyButton = nullptr;
    TOpenPictureDialog* OpenPictureDialog1 = nullptr; // the map's

    void MapButtonClick();
    void ApplyButtonClick();

    // The rule the controls name, in picture pixels; off while "None" is chosen, and then no
    // text is read. Raises the integer conversion's error for a MIN, MAX or levels text that is
    // no integer; levels outside 2 to 65536 count as the nearer bound.
    THeightRule Rule() const;
    // For a height map: the map read and checked against the picture's size (an error naming
    // both otherwise); null for the other sources.
    QImage HeightMapFor(const QImage& picture) const;

    void setVisible(bool visible) override;

private:
    void UpdateMapControls();
    void CentreOverMainForm();

    bool FPlaced = false; // placed at its first show; the user moves it from then on
};
