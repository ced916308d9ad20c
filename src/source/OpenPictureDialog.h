// TOpenPictureDialog: the open-picture dialog of Open, with its filter and a preview pane.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class TOpenPictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* owner);
    bool Execute();
    QString FileName;

private:
    QWidget* FOwner;
};
