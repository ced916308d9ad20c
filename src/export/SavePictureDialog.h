// TSavePictureDialog: the save-picture dialog of Save As, with the filter built from the
// picture-format registry and default extension "bmp".
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class TSavePictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TSavePictureDialog(QWidget* owner);
    bool Execute();
    QString FileName;

private:
    QWidget* FOwner;
};
