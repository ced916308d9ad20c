// The snapshot of the drawing area, read back from the frame the surface last presented.
#include "ui/mainform/Snapshot.h"

#include "ui/mainform/ControlBar.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "ui/mainform/DrawingSurface.h"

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
