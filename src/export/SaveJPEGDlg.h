// TSaveJPEGForm: the JPEG option dialog (compression quality, greyscale, smoothing), shown before
// each JPEG save; it keeps its settings for the run.
#pragma once

#include <QDialog>

class TSaveJPEGForm : public QDialog {
    Q_OBJECT
public:
    TSaveJPEGForm();
};
