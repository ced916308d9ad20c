// The snapshot of the drawing area, read back from the frame the surface last presented.
#include "export/Snapshot.h"

#include "app/ControlBar.h"
#include "app/Main.h"
#include "app/StatusBar.h"
#include "render/DrawingSurface.h"

QRect SnapshotRect(const TMainForm& form) {
    const int top = form.ControlBar1->height();
    const int height = form.height() - form.StatusBar->height() - top;
    return QRect(0, top, form.width(), height);
}

QImage TakeSnapshot(TMainForm& form) {
    const QRect area = SnapshotRect(form);
    if (area.width() <= 0 || area.height() <= 0)
        return QImage();
    return form.Surface()->ReadPixels(area.x(), area.y(), area.width(), area.height());
}
