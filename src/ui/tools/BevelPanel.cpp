#include "ui/tools/BevelPanel.h"

#include <QPainter>

TBevelPanel::TBevelPanel(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

void TBevelPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // A bevel: the top and left edges in one colour, the bottom and right edges in the other.
    auto bevel = [&p](QRect r, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    const QRect outer = rect();
    bevel(outer, light, shadow);                        // raised
    bevel(outer.adjusted(1, 1, -1, -1), shadow, light); // lowered
}
