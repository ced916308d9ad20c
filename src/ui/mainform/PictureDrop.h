// Dropping a picture file onto the main window opens it as Open does; anything else dropped is
// refused without a word.
#pragma once

#include <QObject>

class QMimeData;
class TMainForm;

class TPictureDrop : public QObject {
    Q_OBJECT
public:
    // Makes the window take drops and watches them.
    explicit TPictureDrop(TMainForm* window);

    // The local file a drop carries when it is one BMP, JPEG or GIF file (by its extension, as the
    // open dialog lists them); empty otherwise.
    static QString PictureFileOf(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm* FWindow;
};
