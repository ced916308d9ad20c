// TColorSwatch: a rectangle filled with its colour and framed by a 1-pixel black line. A press of
// any mouse button on it calls OnMouseDown; it takes no focus.
#pragma once

#include "base/ColorValue.h"

#include <QWidget>
#include <functional>

class TColorSwatch : public QWidget {
    Q_OBJECT
public:
    TColorSwatch(const QString& name, TColor color, QWidget* parent);

    TColor BrushColor() const { return FColor; }
    void SetBrushColor(TColor color);

    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    TColor FColor;
};
