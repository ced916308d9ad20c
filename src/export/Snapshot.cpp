// The snapshot of the drawing area, read back from the frame the surface last presented.
#include "export/Snapshot.h"

#include "app/ControlBar.h"
#include "app/Main.h"
#include "app/StatusBar.h"
#include "render/DrawingSurface.h"

QRect SnapshotRect(const TMainForm& form) {
    // The frame holds device pixels: on a scaled screen, the logical size times the ratio.
    const qreal ratio = form.devicePixelRatioF();
    const int top = qRound(form.ControlBar1->height() * ratio);
    const int bottom = qRound((form.height() - form.StatusBar->height()) * ratio);
    return QRect(0, top, qRound(form.width() * ratio), bottom - top);
}

QImage TakeSnapshot(TMainForm& form) {
    const QRect area = SnapshotRect(form);
    if (area.width() <= 0 || area.height() <= 0)
        return QImage();
    return form.Surface()->ReadPixels(area.x(), area.y(), area.width(), area.height());
}
