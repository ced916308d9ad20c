/*
 * Lays out a row of sunken labels in which each added panel fixes the width of the one before it,
 * so the newest takes the remaining space.
 */
#include "ui/mainform/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setAutoFillBackground(true);
    setFixedHeight(19);
    auto* layout = new QHBoxLayout(this);
    // Of the 19 pixels of height, 2 go above the panels, leaving them 17.
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
}

void TStatusBar::AddPanel(int width, const QString& text) {
    auto* panel = new QLabel(text, this);
    // Numbered before the append, so the name matches the panel's index: the first is Panel0.
    panel->setObjectName(QStringLiteral("Panel%1").arg(FPanels.size()));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    panel->setIndent(2);
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    if (!FPanels.isEmpty()) {
        // Only the last panel stretches.
        QLabel* previous = FPanels.last();
        layout->setStretchFactor(previous, 0);
        previous->setFixedWidth(previous->property("panelWidth").toInt());
    }
    // Kept until another panel follows: after widths 100 and 50, the first is fixed at 100 and the
    // second still stretches.
    panel->setProperty("panelWidth", width);
    layout->addWidget(panel, 1);
    FPanels.append(panel);
}

QString TStatusBar::PanelText(int index) const { return FPanels.value(index)->text(); }

void TStatusBar::SetPanelText(int index, const QString& text) {
    // An index out of range yields null here, and the call does nothing.
    if (QLabel* panel = FPanels.value(index))
        panel->setText(text);
}
