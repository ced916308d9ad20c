// TAboutForm: the borderless About box with its picture, text and the Mail, Home page and Close
// links.
#pragma once

#include <QDialog>

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    TAboutForm();
};
