// TSaveJPEGForm: the JPEG option dialog (compression quality, greyscale, smoothing), shown before
// each JPEG save; it keeps its settings for the run, also after Cancel.
#pragma once

#include "ui/shell/FormDialog.h"

#include "codecs/jpeg/JpegWriter.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

class TSaveJPEGForm : public TFormDialog {
    Q_OBJECT
public:
    TSaveJPEGForm();

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* CompQualLabel = nullptr;
    QSlider* CompressQual = nullptr;
    QCheckBox* Grayscale = nullptr;
    QCheckBox* Smoothing = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void CompressQualChange();

    // Shows the dialog modally; true when it closed with Ok.
    bool Execute();

    // The encoder settings that the controls hold now.
    JpegSettings Settings() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitCaptions();

    bool FPlaced = false; // centred on the screen before the first showing
};
