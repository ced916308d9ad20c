// TSavePictureDialog: the save-picture dialog of Save As: save mode with the filter built from
// the picture-format registry, default extension "bmp", no question before replacing a file, and
// the same preview pane as the open dialog.
#pragma once

#include "source/PictureFileDialog.h"

class TSavePictureDialog : public TPictureFileDialog {
    Q_OBJECT
public:
    explicit TSavePictureDialog(QWidget* owner);

    // Test seam: while answers are queued, Execute takes the next one instead of showing the
    // dialog; an empty optional is a cancel.
    static void QueueAnswer(std::optional<QString> fileName);
    static void ClearAnswers();

protected:
    QList<FilterRow> Rows() const override;
    void Configure(QFileDialog& dialog) override;
};
