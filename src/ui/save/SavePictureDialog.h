// TSavePictureDialog: the save-picture dialog of Save As: save mode with the filter built from
// the picture-format registry, default extension "bmp", no question before replacing a file, and
// the same preview pane as the open dialog.
#pragma once

#include "ui/source/PictureFileDialog.h"

class TSavePictureDialog : public TPictureFileDialog {
    Q_OBJECT
public:
    explicit TSavePictureDialog(QWidget* owner);

protected:
    QList<FilterRow> Rows() const override;
    void Configure(QFileDialog& dialog) override;
};
