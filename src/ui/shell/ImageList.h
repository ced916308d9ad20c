// TImageList: the main window's seven 16 x 16 command pictures, drawn by the program:
// 0 New, 1 Open, 2 Save, 3 Exit, 4 Move, 5 Near/far, 6 Rotate.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

class TImageList {
public:
    // The main window's seven pictures.
    TImageList();
    // A list of the given pictures.
    explicit TImageList(QList<QPixmap> images) : FImages(std::move(images)) {}
    int Count() const { return int(FImages.size()); }
    const QPixmap& Image(int index) const { return FImages.at(index); }
    QIcon Icon(int index) const { return QIcon(FImages.at(index)); }

private:
    QList<QPixmap> FImages;
};
