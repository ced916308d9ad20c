// TMainForm: the main window. Owns the drawing surface, the view state, the source picture and
// the model display list, carries the tool bars, hidden menu and status line, and routes every
// command to the handler that carries it out. Its methods live here in ui/mainform/, in the files
// of their concern: MainForm (components, commands), MainSettings, MainScene and MainModel (which
// read the tool windows' controls and call the engine), MainMouse (mouse and wheel), MainOpenNew
// (Create text, Open, New), MainSave (Save), MainExecuteFile.
#pragma once

#include "ui/mainform/SurfaceOwner.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;
class QFileDialog;
class TControlBar;
class TToolBar;
class TStatusBar;
class TDrawingSurface;
class TImageList;
class TOpenPictureDialog;
class TQueuedWheel;
class TSavePictureDialog;

// The image component that holds the source picture.
struct TImage {
    QImage Picture; // null while empty (0 x 0)
};

class TMainForm : public QWidget, private TSurfaceOwner {
    Q_OBJECT

public:
    TMainForm();
    ~TMainForm() override;

    // Published components.
    TControlBar* ControlBar1 = nullptr;
    TToolBar* ToolBar1 = nullptr;
    QToolButton* FileButton = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* HelpButton = nullptr;
    TToolBar* ToolBar2 = nullptr;
    QToolButton* CreateButton = nullptr;
    QToolButton* OpenButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QWidget* ToolButton7 = nullptr;
    QToolButton* CloseButton = nullptr;
    TToolBar* ToolBar3 = nullptr;
    QToolButton* MoveButton = nullptr;
    QToolButton* NearFarButton = nullptr;
    QToolButton* RotateButton = nullptr;
    TStatusBar* StatusBar = nullptr;
    TImageList* ImageList1 = nullptr;
    TOpenPictureDialog* OpenPictureDialog1 = nullptr;
    TSavePictureDialog* SavePictureDialog1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* FileBut1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Effect1 = nullptr;
    QAction* Generalcontrol1 = nullptr;
    QAction* Fogcontrol1 = nullptr;
    QAction* Heights1 = nullptr;
    QMenu* HalpBut1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* N2 = nullptr;
    QAction* About3 = nullptr;
    QMenu* Text1 = nullptr;
    QAction* Createtext1 = nullptr;

    // The drawing area: covers the whole client area; the bars lie over it.
    TDrawingSurface* Surface() const { return FSurface; }

    // Command handlers.
    void CreateButtonClick();
    void OpenButtonClick();
    void Save1Click();
    void SaveAs1Click();
    void Exit1Click();
    void Createtext1Click();
    void Generalcontrol1Click();
    void Fogcontrol1Click();
    void Heights1Click();
    void Help1Click();
    void About1Click();

    // Create text and Open (source/): draws the one frame that shows the relief just built.
    void ShowNewRelief();
    // Open's work after its dialog: the file named on the command line or dropped on the window.
    void OpenPictureFile(const QString& fileName);
    // The same for a name given as its own bytes, which need not be valid UTF-8.
    void OpenNativePictureFile(const QByteArray& fileName);
    // What both share: `read` gives the file's bitmap, on a worker thread when the file named
    // `fileName` is large.
    void OpenPictureRead(const QString& fileName, const std::function<QImage()>& read);

    // Window events.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void FormResize();
    void FormPaint() override;
    void ControlBar1Resize();
    void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void FormMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The wheel over the drawing area; angleDelta in eighths of a degree, positive away from
    // the user. With more notches queued behind this one, its step is taken and the frame left
    // to the last of them.
    void FormMouseWheel(int angleDelta, bool moreQueued = false);
    // Draws the frame that notches taken without one still owe, if any.
    void DrawOwedWheelFrame();

    // Rendering (MainScene.cpp, MainModel.cpp, through the engine).
    void SetProjection();
    void DrawScene();
    void BuildModel();
    // The build of another picture than the source picture, which stays as it is. A build the
    // user stops raises EAbort and leaves the model as it was.
    void BuildModelOf(const QImage& picture);

    // Layout settings (MainSettings.cpp).
    void LoadSettings();
    void SaveSettings();

    void DisplayHint();
    void ExecuteFile(const QString& fileName, const QString& params, const QString& dir,
                     int showCmd);

    // View state and the rest of the window's fields, in their order of declaration. The
    // drawing surface widget owns the device and the GL context.
    std::unique_ptr<TImage> FModelImage;
    bool FDragging = false;
    int FLastX = 0, FLastY = 0;
    float FOffsetX = 0, FOffsetY = 0;
    float FScale = 1;
    QString FFileName;
    float FAngleY = 0, FAngleX = 0, FAngleZ = 0;
    QString FStartDir;

    // The source picture (null while empty).
    QImage& ModelPicture();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the drawing surface asks of the window (MainScene.cpp; the wheel in MainMouse.cpp).
    TFrameScene SurfaceScene() override;
    void SurfaceBeforePaint() override;
    void SurfaceResized() override;
    void SurfaceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                          int y) override;
    void SurfaceMouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void SurfaceMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void SurfaceError(const std::exception& error) override;
    // Takes a notch with those queued behind it, and draws the frame they owe once the input
    // waiting is done should none of them come (a window opened in the way).
    void SurfaceWheel(int angleDelta, std::uint32_t time) override;

    void CreateComponents();
    void LayoutBars();

    TDrawingSurface* FSurface = nullptr;
    bool FShown = false;
    int FWheelDelta = 0;          // wheel turn not yet making a whole notch
    bool FWheelFrameOwed = false; // notches were taken whose frame is still to come
    std::unique_ptr<TQueuedWheel> FQueuedWheel; // notches sent but not yet handled
    bool FWheelCheckPosted = false;             // a look for a frame still owed is queued
};
