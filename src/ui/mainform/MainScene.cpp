// The main window's projection and frame: the controls read when the frame or the projection
// needs them, and handed to the scene engine as plain values.
#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/IntConversion.h"
#include "ui/mainform/DrawingSurface.h"
#include "engine/FrameScene.h"
#include "engine/SceneDraw.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/SpinEdit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QRadioButton>

namespace {
// The viewport spans the window's outer size from the client area's lower-left corner, in
// device pixels.
QSize OuterDeviceSize(const QWidget& window) {
    const QSize outer = window.frameGeometry().size();
    const qreal ratio = window.devicePixelRatioF();
    return {qRound(outer.width() * ratio), qRound(outer.height() * ratio)};
}

// The fog as the Fog window sets it now. Exactly "0" means no fog; any other density text must
// name an integer, or the frame fails here, before anything is drawn, so that the failing frame
// leaves the last good one on screen.
TFogValues ReadFog() {
    TFogValues fog;
    const QString density = FogForm->DensityEdit->Text();
    if (density == QLatin1String("0"))
        return fog;
    fog.Enabled = true;
    fog.Density = StrToInt(density);
    if (FogForm->RadioButton1->isChecked())
        fog.Mode = TFogMode::Exp;
    if (FogForm->RadioButton2->isChecked())
        fog.Mode = TFogMode::Exp2;
    if (FogForm->RadioButton3->isChecked())
        fog.Mode = TFogMode::Linear;
    fog.Color = FogForm->ShadeColor->BrushColor();
    return fog;
}
} // namespace

void TMainForm::SetProjection() {
    const QSize viewport = OuterDeviceSize(*this);
    FSurface->SetProjection(
        {ControlForm->Perspective->isChecked(), viewport.width(), viewport.height()});
}

void TMainForm::FormResize() {
    SetProjection();
}

void TMainForm::ControlBar1Resize() {
    SetProjection();
}

void TMainForm::FormPaint() {
    DrawScene();
}

void TMainForm::DrawScene() {
    // A frame is drawn inside the surface's paint, and presented when the paint ends.
    if (!FSurface->Painting()) {
        FSurface->DrawFrameNow();
        return;
    }

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QGuiApplication::restoreOverrideCursor(); }
    } cursorBack;

    const TFrameScene scene = SurfaceScene();
    DrawFrame(scene.View, scene.Fog);
}

TFrameScene TMainForm::SurfaceScene() {
    return {{FOffsetX, FOffsetY, FScale, FAngleX, FAngleY, FAngleZ}, ReadFog()};
}

void TMainForm::SurfaceBeforePaint() {
    // A window manager adds its frame after the window's first resize: the outer size has
    // changed, which the window takes as a resize.
    if (OuterDeviceSize(*this) != FSurface->Viewport())
        FormResize();
}

void TMainForm::SurfaceResized() {
    SetProjection();
}

void TMainForm::SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                 int y) {
    FormMouseDown(button, shift, x, y);
}

void TMainForm::SurfaceMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    FormMouseMove(shift, x, y);
}

void TMainForm::SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    FormMouseUp(button, shift, x, y);
}

void TMainForm::SurfaceError(const std::exception& error) {
    Application()->HandleException(error);
}
