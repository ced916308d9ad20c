#include "ui/tools/ArrowGlyph.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

QIcon ArrowGlyph(Qt::ArrowType direction) {
    // An upward arrow on a 16 x 16 grid: a head seven pixels high over a shaft four wide.
    QPolygon arrow({QPoint(7, 1), QPoint(14, 8), QPoint(10, 8), QPoint(10, 14), QPoint(5, 14),
                    QPoint(5, 8), QPoint(1, 8)});
    if (direction == Qt::DownArrow) {
        for (QPoint& point : arrow)
            point.setY(15 - point.y());
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xFF, 0x00, 0xFF));
    p.drawPolygon(arrow);
    p.end();
    return QIcon(pixmap);
}
