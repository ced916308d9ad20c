// The projection and the drawing of one frame.
#include "app/ControlBar.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "base/ColorValue.h"
#include "base/IntConversion.h"
#include "render/DrawingSurface.h"
#include "tools/ColorSwatch.h"
#include "tools/ControlDlg.h"
#include "tools/FogDlg.h"
#include "tools/SpinEdit.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QCheckBox>
#include <QGuiApplication>
#include <QRadioButton>

void TMainForm::SetProjection() {
    if (!FSurface->MakeCurrent())
        return;
    // The viewport spans the window's outer size from the client area's lower-left corner.
    const QRect outer = frameGeometry();
    FSurface->SetViewport(outer.width(), outer.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (ControlForm->Perspective->isChecked())
        gluPerspective(60, 1.5, 1.5, 100);
    else
        glOrtho(-15, 20, -20, 20, -40, 40);
    glMatrixMode(GL_MODELVIEW);
}

void TMainForm::FormResize() { SetProjection(); }

void TMainForm::ControlBar1Resize() { SetProjection(); }

void TMainForm::FormPaint() { DrawScene(); }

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

    // A density text that names no integer fails the frame at its fog step. It is tried before
    // anything is drawn, so that the failing frame leaves the last good one on screen.
    if (const QString density = FogForm->DensityEdit->Text(); density != QLatin1String("0"))
        StrToInt(density);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glPushMatrix();

    // Fixed view transform: +x to the right, +y down, -z toward the viewer, 30 units away.
    glTranslatef(0, 0, -30);
    glRotatef(180, 0, 0, 1);
    glRotatef(180, 0, 1, 0);
    glTranslatef(FOffsetX, FOffsetY, 0);
    glScalef(FScale, FScale, FScale);
    glRotatef(FAngleX * 10.0f, 1, 0, 0);
    glRotatef(FAngleY * 10.0f, 0, 1, 0);
    glRotatef(FAngleZ * 10.0f, 0, 0, 1);

    try {
        if (FogForm->DensityEdit->Text() != QLatin1String("0")) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glEnable(GL_FOG);
            if (FogForm->RadioButton1->isChecked())
                glFogi(GL_FOG_MODE, GL_EXP);
            if (FogForm->RadioButton2->isChecked())
                glFogi(GL_FOG_MODE, GL_EXP2);
            if (FogForm->RadioButton3->isChecked())
                glFogi(GL_FOG_MODE, GL_LINEAR);
            const TColor fog = FogForm->ShadeColor->BrushColor();
            const GLfloat color[4] = {ChannelToGL(GetRValue(fog)), ChannelToGL(GetGValue(fog)),
                                      ChannelToGL(GetBValue(fog)), 1.0f};
            glFogfv(GL_FOG_COLOR, color);
            const int32_t density = StrToInt(FogForm->DensityEdit->Text());
            glFogf(GL_FOG_DENSITY, float(double(density) / 100.0));
            glFogi(GL_FOG_END, 100);
        }
    } catch (...) {
        // The failing frame unwinds, so that every later frame starts from the same matrix.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_FOG);
        glPopMatrix();
        throw;
    }

    glCallList(1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glPopMatrix();
    glFinish();
}
