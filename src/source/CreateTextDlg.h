// TCreateTextForm: the Create text dialog: a line of text, a font and a live preview.
#pragma once

#include <QDialog>

class QLabel;

class TCreateTextForm : public QDialog {
    Q_OBJECT
public:
    TCreateTextForm();
};
