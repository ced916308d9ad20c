/*
 * Paints each command picture in code onto a transparent pixmap of its own. The constructor hands
 * the painting functions one by one to Draw, which sets up the pixmap and the painter, and appends
 * each result. A picture's index is thus its function's place in the constructor's list, and
 * reordering that list changes what Image and Icon return.
 */
#include "ui/shell/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {
// Each call makes its own painter, so a pen, brush or hint that one function sets does not carry
// over to the next picture.
QPixmap Draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    paint(p);
    return pixmap;
}

void NewPicture(QPainter& p) { // a sheet with a folded corner
    QPolygon sheet({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

void OpenPicture(QPainter& p) { // an open yellow folder
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {12, 5}, {12, 13}, {1, 13}}));
    p.setBrush(QColor(192, 160, 0));
    p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {12, 13}, {1, 13}}));
}

void SavePicture(QPainter& p) { // a floppy disk
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 128));
    // With a one-pixel pen the outline reaches one pixel past the size given: 1 + 13 = 14, so the
    // disk covers pixels 1 to 14 each way.
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 7, 5);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(4, 10, 7, 4);
}

void ExitPicture(QPainter& p) { // an open door with an arrow leaving it
    p.setPen(Qt::black);
    p.setBrush(QColor(160, 96, 32));
    p.drawRect(2, 1, 7, 13);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(8, 8, 14, 8);
    p.drawLine(11, 5, 14, 8);
    p.drawLine(11, 11, 14, 8);
}

void MovePicture(QPainter& p) { // four arrows
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(8, 1, 8, 15);
    p.drawLine(1, 8, 15, 8);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({{8, 0}, {5, 3}, {11, 3}}));
    p.drawPolygon(QPolygon({{8, 15}, {5, 12}, {11, 12}}));
    p.drawPolygon(QPolygon({{0, 8}, {3, 5}, {3, 11}}));
    p.drawPolygon(QPolygon({{15, 8}, {12, 5}, {12, 11}}));
}

void NearFarPicture(QPainter& p) { // a small and a large square, one behind the other
    p.setPen(Qt::black);
    p.setBrush(QColor(128, 128, 255));
    p.drawRect(1, 1, 6, 6);
    p.setBrush(QColor(0, 0, 192));
    // Painted second, so that it hides the small square where they overlap, at pixels 5 to 7.
    p.drawRect(5, 5, 10, 10);
}

void RotatePicture(QPainter& p) { // a circular arrow
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 128, 0), 2));
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock: the arc runs from
    // 30 to 310 degrees and leaves an 80 degree gap.
    p.drawArc(QRect(2, 2, 12, 12), 30 * 16, 280 * 16);
    p.setBrush(QColor(0, 128, 0));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({{10, 0}, {15, 4}, {9, 6}}));
}
} // namespace

TImageList::TImageList() {
    for (auto paint : {NewPicture, OpenPicture, SavePicture, ExitPicture, MovePicture,
                       NearFarPicture, RotatePicture})
        FImages.append(Draw(paint));
}
