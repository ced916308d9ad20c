/*
 * Stores one colour, repaints when it is replaced, and hands mouse presses to the owner's
 * callback, if one is set.
 */
#include "ui/tools/ColorSwatch.h"

#include "ui/shell/Application.h"

#include <QMouseEvent>
#include <QPainter>

TColorSwatch::TColorSwatch(const QString& name, TColor color, QWidget* parent)
    : QWidget(parent), FColor(color) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void TColorSwatch::SetBrushColor(TColor color) {
    FColor = color;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(ColorToQColor(FColor));
    // The outline adds a pixel right and below, so a 49 x 21 swatch draws a 48 x 20 rectangle.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorSwatch::mousePressEvent(QMouseEvent* e) {
    if (!OnMouseDown)
        return;
    const QPoint at = e->position().toPoint();
    Guarded([&] { OnMouseDown(e->button(), e->modifiers(), at.x(), at.y()); });
}
