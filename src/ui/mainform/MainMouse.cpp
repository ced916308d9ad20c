// Moving, zooming and rotating the relief by dragging on the drawing area: one fixed step per
// mouse-move event, by the sign of the motion on each axis only; the wheel zooms in the same
// near/far steps, one per notch, and notches already waiting behind one share its frame.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/QueuedWheel.h"
#include "ui/shell/Application.h"
#include "ui/tools/ControlDlg.h"

#include <QCheckBox>
#include <QToolButton>

namespace {
// -1, 0 or +1: the direction of a motion along one axis.
int Sign(int delta) {
    return (delta > 0) - (delta < 0);
}

// `steps` near/far steps of 0.1 (negative ones go nearer) added to the scale at once, in
// extended precision and rounded back to single.
float NearFarStep(float scale, int steps) {
    return float(static_cast<long double>(scale) + 0.1L * steps);
}
} // namespace

void TMainForm::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::LeftButton)
        return;
    FDragging = true;
    FLastX = x;
    FLastY = y;
}

void TMainForm::FormMouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (!FDragging)
        return;
    const int dx = Sign(x - FLastX);
    const int dy = Sign(y - FLastY);
    // The tool is read at every move; the three buttons are tested one by one.
    if (MoveButton->isChecked()) {
        FOffsetX += 0.5f * float(dx);
        FOffsetY += 0.5f * float(dy);
    }
    if (NearFarButton->isChecked() && dy != 0)
        FScale = NearFarStep(FScale, dy);
    if (RotateButton->isChecked()) {
        FAngleX += 0.5f * float(dy);
        FAngleY -= 0.5f * float(dx); // dragging right turns the near face to the right
    }
    FLastX = x;
    FLastY = y;
    if (ControlForm->DrawInstantly->isChecked())
        DrawScene();
}

void TMainForm::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    FDragging = false;
    DrawScene();
}

void TMainForm::FormMouseWheel(int angleDelta, bool moreQueued) {
    // A notch is 120 eighths of a degree; finer wheels send parts of one, kept until they make
    // a whole notch. Each notch is one near/far step, forward enlarging as dragging down does.
    constexpr int kNotch = 120;
    FWheelDelta += angleDelta;
    const int notches = FWheelDelta / kNotch;
    FWheelDelta -= notches * kNotch;
    const int step = notches > 0 ? 1 : -1;
    for (int i = 0; i != notches; i += step)
        FScale = NearFarStep(FScale, step);
    if (notches != 0)
        FWheelFrameOwed = true;
    // The steps queued behind are taken before the frame that shows them all.
    if (!moreQueued)
        DrawOwedWheelFrame();
}

void TMainForm::DrawOwedWheelFrame() {
    if (!FWheelFrameOwed)
        return;
    FWheelFrameOwed = false;
    DrawScene();
}

void TMainForm::SurfaceWheel(int angleDelta, std::uint32_t time) {
    // A notch with more waiting behind it leaves its frame to the last of them. Should none of
    // them come (a window opened in the way), the frame is drawn once the waiting input is done.
    const bool moreQueued = angleDelta != 0 && FQueuedWheel->TakeOne(time);
    Guarded([&] { FormMouseWheel(angleDelta, moreQueued); });
    if (moreQueued && !FWheelCheckPosted) {
        FWheelCheckPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FWheelCheckPosted = false;
                Guarded([this] { DrawOwedWheelFrame(); });
            },
            Qt::QueuedConnection);
    }
}
