/*
 * Lets the user drag tool bars by their grips and keeps them in tidy rows. A drag goes from the
 * tool bar's mouse handlers to the control bar's SetBandPosition, which records the wanted place
 * and calls Arrange. Arrange moves the widgets, writes the real places back and adjusts the bar's
 * height, which reaches OnResize through resizeEvent. Positions held in a Band are those of the
 * buttons, GripWidth to the right of the widget's own left edge.
 */
#include "ui/mainform/ControlBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>

TToolBar::TToolBar(const QString& name, int bandWidth, QWidget* parent)
    : QWidget(parent), FBandWidth(bandWidth), FLayout(new QHBoxLayout(this)) {
    setObjectName(name);
    FLayout->setContentsMargins(GripWidth, 0, 0, 0);
    FLayout->setSpacing(0);
    FLayout->addStretch(1);
    setFixedSize(GripWidth + bandWidth, BandHeight);
}

// The stretch added in the constructor stays last, so a new widget goes in just before it and the
// buttons remain packed to the left.
void TToolBar::AddWidget(QWidget* w) { FLayout->insertWidget(FLayout->count() - 1, w); }

int TToolBar::BandLeft() const { return x() + GripWidth; }

void TToolBar::paintEvent(QPaintEvent*) {
    // The grip: two raised ridges at the band's left end.
    QPainter p(this);
    const QPalette& pal = palette();
    for (int x0 : {2, 5}) {
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(x0, 2, x0, height() - 3);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(x0 + 1, 2, x0 + 1, height() - 3);
    }
}

void TToolBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || e->position().x() >= GripWidth)
        return;
    FDragging = true;
    FGrabOffset = e->position().toPoint();
    setCursor(Qt::SizeAllCursor);
}

void TToolBar::mouseMoveEvent(QMouseEvent* e) {
    auto* bar = qobject_cast<TControlBar*>(parentWidget());
    if (!FDragging || !bar)
        return;
    // Subtracting the grab point keeps the same spot of the grip under the pointer. With the
    // widget at x 100, grabbed at 4 and the pointer now at 34, it goes to 130, a band left of 141.
    const QPoint at = mapToParent(e->position().toPoint()) - FGrabOffset;
    bar->SetBandPosition(this, at.x() + GripWidth, at.y());
}

void TToolBar::mouseReleaseEvent(QMouseEvent*) {
    FDragging = false;
    unsetCursor();
}

TControlBar::TControlBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ControlBar1"));
    setAutoFillBackground(true);
}

void TControlBar::AddBand(TToolBar* band, int left, int top) {
    band->setParent(this);
    FBands.append({band, left, top});
    if (!FUpdating)
        Arrange();
}

void TControlBar::EndUpdate() {
    // Calls may be nested: only the EndUpdate that brings the count to 0 arranges.
    if (--FUpdating == 0)
        Arrange();
}

void TControlBar::SetBandPosition(TToolBar* band, int left, int top) {
    for (Band& b : FBands)
        if (b.band == band) {
            b.left = left;
            b.top = top;
        }
    Arrange();
}

void TControlBar::Arrange() {
    // Rows by the tops asked for, empty rows dropped; within a row, bands by their lefts, each
    // kept clear of the one before it.
    std::map<int, QList<Band*>> rows;
    for (Band& b : FBands) {
        // Rounds to the nearest row: a top of 40 gives 38 / 26 = 1.46, row 1, and 42 gives 1.54,
        // row 2. Tops above the bar count as row 0.
        const int row = std::max(0, int(std::lround(double(b.top - FirstRowTop) / RowSize)));
        rows[row].append(&b);
    }
    int rowIndex = 0;
    for (auto& [unused, bands] : rows) {
        // The sort is stable, so bands with equal lefts keep the order in which they were added.
        std::stable_sort(bands.begin(), bands.end(),
                         [](const Band* a, const Band* b) { return a->left < b->left; });
        int nextLeft = TToolBar::GripWidth;
        const int top = FirstRowTop + rowIndex * RowSize;
        for (Band* b : bands) {
            const int left = std::max(b->left, nextLeft);
            b->band->move(left - TToolBar::GripWidth, top);
            b->left = left;
            b->top = top;
            // Leaves room for the next band's grip and a gap of 2: a band 100 wide at left 11 ends
            // at 111, so the next left is at least 124 and its grip starts at 113.
            nextLeft = left + b->band->BandWidth() + TToolBar::GripWidth + 2;
        }
        ++rowIndex;
    }
    FRows = rowIndex;
    // A bar without bands keeps the height of one row, 28; two rows give 54.
    const int h = std::max(1, FRows) * RowSize + 2;
    if (height() != h)
        resize(width(), h);
}

void TControlBar::resizeEvent(QResizeEvent*) {
    if (OnResize)
        OnResize();
}
