/*
 * Turns a left click on a label or panel into a call of its OnClick. Accepting the press makes Qt
 * send the release to the same widget, and the release handler does the check and runs OnClick
 * through Guarded.
 */
#include "ui/help/Clickable.h"

#include "ui/shell/Application.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace {
// A click is a left press and release over the same widget.
bool IsClick(QWidget* w, QMouseEvent* event) {
    // The release arrives even when the pointer has left the widget, so dragging off before
    // letting go cancels the click.
    return event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}
} // namespace

void TClickLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (OnClick && IsClick(this, event))
        Guarded([this] { OnClick(); });
}

TClickPanel::TClickPanel(int bevelWidth, QWidget* parent)
    : QFrame(parent), FBevelWidth(bevelWidth) {
    setContentsMargins(1 + bevelWidth, 1 + bevelWidth, 1 + bevelWidth, 1 + bevelWidth);
}

void TClickPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // One pixel less each way, as drawRect's outline extends one pixel beyond the size given.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), false, FBevelWidth);
}

void TClickPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (OnClick && IsClick(this, event))
        Guarded([this] { OnClick(); });
}
