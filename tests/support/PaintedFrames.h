// Counts the frames the drawing surface paints: every frame of a shown window is drawn in a paint
// of the surface, which an event filter sees. (Frames of a hidden window draw without a paint
// and are not counted.) The count starts when the counter is made.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

class PaintedFrames : public QObject {
public:
    explicit PaintedFrames(QWidget* surface) : FSurface(surface) {
        surface->installEventFilter(this);
    }
    ~PaintedFrames() override {
        if (FSurface)
            FSurface->removeEventFilter(this);
    }
    int Count() const { return FCount; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++FCount;
        return false;
    }

private:
    QPointer<QWidget> FSurface;
    int FCount = 0;
};
