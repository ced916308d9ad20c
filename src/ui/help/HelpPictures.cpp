/*
 * Paints the pictures in code, so no image files are needed. Each public function starts from a
 * transparent pixmap of fixed size and draws on it in pixel coordinates, later shapes covering
 * earlier ones. The shapes are laid out for those sizes, so changing a size means changing the
 * coordinates too.
 */
#include "ui/help/HelpPictures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap Blank(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Arrow(QPainter& p, bool pointsLeft) {
    // The points describe the left arrow. Taking x from 15 mirrors it inside the 16 pixels: the
    // tip moves from 1 to 14 and the tail from 14 to 1.
    QPolygon arrow({{1, 8}, {7, 2}, {7, 5}, {14, 5}, {14, 11}, {7, 11}, {7, 14}});
    if (!pointsLeft)
        for (QPoint& point : arrow)
            point.setX(15 - point.x());
    p.setPen(QColor(0, 64, 0));
    p.setBrush(QColor(0, 160, 0));
    p.drawPolygon(arrow);
}

void Printer(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5); // the sheet going in
    p.setBrush(QColor(192, 192, 192));
    // The body is drawn after the upper sheet and before the lower one, so it covers the first
    // sheet's bottom edge and the second lies over it.
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4); // the sheet coming out
    p.setPen(QColor(0, 160, 0));
    p.drawPoint(12, 8);
}
} // namespace

// An index other than 0 or 2 gives the right arrow; there is no range check.
QPixmap HelpToolImage(int index) {
    QPixmap pixmap = Blank(16, 16);
    QPainter p(&pixmap);
    if (index == 2)
        Printer(p);
    else
        Arrow(p, index == 0);
    return pixmap;
}

QPixmap HelpWindowIcon() {
    QPixmap pixmap = Blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 96), 1.5));
    p.setBrush(QColor(40, 80, 200));
    p.drawRoundedRect(QRectF(4, 3, 24, 26), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 25, 21, 3)); // the pages' edge
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(4, 2, 24, 23), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

QPixmap AboutPicture() {
    // The name drawn as the program draws a relief: a purple shade behind coloured front faces.
    QPixmap pixmap = Blank(276, 105);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(46);
    QPainterPath name;
    name.addText(0, 0, font, QStringLiteral("Vorrin 3D"));
    const QRectF bounds = name.boundingRect();
    const qreal depth = 9;
    // The shade reaches 9 pixels left and down of the face, so face and shade are centred
    // together. For a name 207 wide the shade starts at (276 - 9 - 207) / 2 = 30 and the face at
    // 39, ending at 246, which leaves 30 on the right. Subtracting the bounds' left and top allows
    // for text being placed by its baseline.
    name.translate(QPointF((276 - depth - bounds.width()) / 2 - bounds.left() + depth,
                           (105 - depth - bounds.height()) / 2 - bounds.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 0, 128));
    for (qreal step = depth; step > 0; step -= 1)
        p.drawPath(name.translated(-step, step));
    // The gradient spans the whole picture, not the letters, so they show only the middle part of
    // its colours.
    QLinearGradient face(0, 0, 0, 105);
    face.setColorAt(0, QColor(255, 210, 60));
    face.setColorAt(1, QColor(230, 90, 20));
    p.setBrush(face);
    p.setPen(QPen(QColor(90, 30, 0), 1));
    p.drawPath(name);
    return pixmap;
}
