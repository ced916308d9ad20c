// THelpForm: the help window, showing the help book under the start-up directory with Back,
// Forward and Print.
#pragma once

#include <QDialog>

class THelpForm : public QDialog {
    Q_OBJECT
public:
    THelpForm();
};
