#include "ui/tools/ToolWindowIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// The picture on a 32 x 32 grid; smaller sizes are painted from the same strokes, scaled.
QPixmap PaintIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    const QPen outline(Qt::black, 1.0);

    // The hammer: a wooden handle from the lower left to the upper right, a steel head across it.
    p.setPen(outline);
    p.setBrush(QColor(0xB0, 0x70, 0x30));
    p.save();
    p.translate(16, 16);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-2, -3, 4, 17), 1.5, 1.5);
    p.setBrush(QColor(0x90, 0x98, 0xA8));
    p.drawRect(QRectF(-8, -9, 16, 6));
    p.restore();

    // The pliers: two red grips from the lower right meeting at a pivot, grey jaws to the upper
    // left.
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    QPainterPath grips;
    grips.moveTo(16, 16);
    grips.lineTo(27, 25);
    grips.lineTo(25, 28);
    grips.lineTo(15, 18);
    grips.moveTo(16, 16);
    grips.lineTo(24, 29);
    grips.lineTo(21, 30);
    grips.lineTo(14, 18);
    p.drawPath(grips);
    p.setBrush(QColor(0x70, 0x78, 0x88));
    QPainterPath jaws;
    jaws.moveTo(15, 17);
    jaws.lineTo(5, 9);
    jaws.lineTo(4, 5);
    jaws.lineTo(8, 7);
    jaws.lineTo(17, 15);
    jaws.closeSubpath();
    p.drawPath(jaws);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(16, 16.5), 1.5, 1.5);
    return pixmap;
}
} // namespace

QIcon ToolWindowIcon() {
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 32})
            made.addPixmap(PaintIcon(size));
        return made;
    }();
    return icon;
}
