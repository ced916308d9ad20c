// Widgets of the About box that report a left click: labels (the links, their white copies and
// the picture) and the panel. They take the mouse press, so a click on one never reaches the
// widget below it.
#pragma once

#include <QFrame>
#include <QLabel>
#include <functional>

class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> OnClick; // empty: the click does nothing

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A panel with a single-line border around a raised bevel of the given width.
class TClickPanel : public QFrame {
    Q_OBJECT
public:
    TClickPanel(int bevelWidth, QWidget* parent);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int FBevelWidth;
};
