// TOpenPictureDialog: the open-picture dialog of Open: the program's five-row filter, no default
// extension, any name accepted (the file need not exist), and a preview pane.
#pragma once

#include "ui/source/PictureFileDialog.h"

class TOpenPictureDialog : public TPictureFileDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* owner);

protected:
    QList<FilterRow> Rows() const override;
    void Configure(QFileDialog& dialog) override;
};
