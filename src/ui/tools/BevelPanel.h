// TBevelPanel: the panel that fills a tool window's client area and holds its controls, framed by
// a raised outer and a lowered inner bevel of one pixel each.
#pragma once

#include <QWidget>

class TBevelPanel : public QWidget {
    Q_OBJECT
public:
    TBevelPanel(const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};
