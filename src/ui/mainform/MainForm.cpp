/*
 * Builds the main window in code and carries it from start to exit. The constructor creates the
 * widgets, menus and dialogs and then sets the starting state; the first show loads the settings,
 * and closing saves them and quits. Menu items and tool buttons come from constant tables, and
 * their handlers run inside Guarded. Hints travel from a hovered menu action through Application()
 * to the first status panel. The drawing surface fills the client area, with the control bar and
 * status bar laid over it again after a resize.
 */
#include "ui/mainform/MainForm.h"

#include "ui/shell/Application.h"
#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/shell/ImageList.h"
#include "ui/mainform/MenuButtonRow.h"
#include "ui/shell/ModalStacking.h"
#include "ui/mainform/PictureDrop.h"
#include "ui/mainform/StatusBar.h"
#include "ui/help/AboutDlg.h"
#include "ui/help/HelpDlg.h"
#include "ui/mainform/DrawingSurface.h"
#include "ui/source/OpenPictureDialog.h"
#include "ui/mainform/QueuedWheel.h"
#include "ui/save/SavePictureDialog.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/HeightsDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <cstring>
#include <iterator>

namespace {
// One row per menu item: every caption, hint, shortcut, image and handler is spelled here once.
struct MenuItem {
    // Becomes the object name and the key in CreateComponents' action table, which the four menus
    // share, so it must be unique across them, separators included.
    const char* name;
    const char* caption; // nullptr for a separator
    const char* hint;
    // Use "" for none, never nullptr: the first character is read without a null check, for
    // separators too.
    const char* shortcut;
    int image; // -1: none
    void (TMainForm::*handler)();
};

const MenuItem kFileItems[] = {
    {"New1", "New", "New project", "Ctrl+N", 0, &TMainForm::CreateButtonClick},
    {"Open1", "Open", "Open project", "Ctrl+O", 1, &TMainForm::OpenButtonClick},
    {"Save1", "Save", "Save project", "Ctrl+S", 2, &TMainForm::Save1Click},
    {"SaveAs1", "Save As ..", "Save as .. current project", "", -1, &TMainForm::SaveAs1Click},
    {"N1", nullptr, "", "", -1, nullptr},
    {"Exit1", "Exit", "Exit", "Alt+F4", 3, &TMainForm::Exit1Click},
};
const MenuItem kEffectItems[] = {
    {"Generalcontrol1", "General control", "", "", -1, &TMainForm::Generalcontrol1Click},
    {"Fogcontrol1", "Fog control", "", "", -1, &TMainForm::Fogcontrol1Click},
    {"Heights1", "Heights...", "", "", -1, &TMainForm::Heights1Click},
};
const MenuItem kHelpItems[] = {
    {"Help1", "Help", "How to use", "", -1, &TMainForm::Help1Click},
    {"N2", nullptr, "", "", -1, nullptr},
    {"About3", "About", "", "", -1, &TMainForm::About1Click},
};
const MenuItem kTextItems[] = {
    {"Createtext1", "Create text", "Create text", "", -1, &TMainForm::Createtext1Click},
};

// One tool button of ToolBar2 or ToolBar3.
struct ButtonItem {
    const char* name;
    int image; // -1: a separator
    const char* hint;
    void (TMainForm::*handler)(); // nullptr: no click handler
};

// ToolBar2's buttons carry the File menu's commands: each takes its image, hint and handler from
// the menu item it names (nullptr: a separator).
struct CommandButton {
    // The button's own object name; the menu item's name is not used for it.
    const char* name;
    // Must be spelled exactly as in kFileItems, since the match is by strcmp.
    const char* item;
};
// CreateComponents picks the buttons out by position, so a row added, removed or moved here means
// changing the indexes there.
const CommandButton kToolBar2[] = {
    {"CreateButton", "New1"}, {"OpenButton", "Open1"}, {"SaveButton", "Save1"},
    {"ToolButton7", nullptr}, {"CloseButton", "Exit1"},
};

// Looks the named item up in the File menu: {"SaveButton", "Save1"} gives image 2, the hint "Save
// project" and Save1Click. The item needs an image, because an image of -1, as SaveAs1 has, makes
// imageButton build a separator.
ButtonItem CommandButtonItem(const CommandButton& button) {
    if (button.item)
        for (const MenuItem& item : kFileItems)
            if (std::strcmp(item.name, button.item) == 0)
                return {button.name, item.image, item.hint, item.handler};
    // Reached for a null item, and also for a name that kFileItems does not hold.
    return {button.name, -1, "", nullptr};
}

// ToolBar3's tools, which are no commands.
const ButtonItem kToolBar3[] = {
    {"MoveButton", 4, "Move object (left, right, top, bottom)", nullptr},
    {"NearFarButton", 5, "Move object (Near, far)", nullptr},
    {"RotateButton", 6, "Rotate object", nullptr},
};
} // namespace

TMainForm::TMainForm() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vorrin 3D"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Leaves this window out of Qt's quitting when the last window closes; closeEvent ends the
    // program itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateComponents();
    new TPictureDrop(this);
    // Has to follow CreateComponents, which makes the surface whose native window is passed here.
    FQueuedWheel = std::make_unique<TQueuedWheel>(FSurface->FrameWindow());
    Guarded([this] { FormCreate(); });
}

// The body runs before the members and the child widgets are destroyed, so FormDestroy still finds
// the widgets alive.
TMainForm::~TMainForm() { FormDestroy(); }

// Makes the holder on first use, so callers may come before the first show. Don't keep the
// reference across FormShow or FormDestroy: the first replaces the holder and the second drops it.
QImage& TMainForm::ModelPicture() {
    if (!FModelImage)
        FModelImage = std::make_unique<TImage>();
    return FModelImage->Picture;
}

void TMainForm::CreateComponents() {
    // Comes first because the menu and button helpers below fetch their icons from it.
    ImageList1 = new TImageList();

    // The drawing surface covers the whole client area; the bars are its siblings above it.
    FSurface = new TDrawingSurface(this, this);

    ControlBar1 = new TControlBar(this);
    // The drawing surface is a native window; what lies over it must be one too.
    ControlBar1->setAttribute(Qt::WA_NativeWindow);
    // A change in the bar's height moves the layout, so the bars are placed before
    // ControlBar1Resize runs. LayoutBars also uses StatusBar, so the bands are added only after
    // that exists.
    ControlBar1->OnResize = [this] { Guarded([this] { LayoutBars(); ControlBar1Resize(); }); };

    StatusBar = new TStatusBar(this);
    StatusBar->setAttribute(Qt::WA_NativeWindow);
    // Panel 0, where DisplayHint writes.
    StatusBar->AddPanel(400);
    StatusBar->AddPanel(50, QStringLiteral("Qelt Vorrin 3D"));

    // The menu tree; the only top-level item is hidden, so the menu bar shows no entries.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setVisible(false);
    File1 = new QMenu(QStringLiteral("File"), this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->menuAction()->setVisible(false);
    MainMenu1->addMenu(File1);

    // Collects the actions of all four menus by name, so that the members can be set once the
    // menus are built.
    QHash<QString, QAction*> actions;
    // Builds one submenu of File1 from a table. The table is taken by reference to keep its array
    // type, which the range loop needs to know its length.
    auto makeMenu = [&](const char* name, const char* caption, const auto& items) {
        auto* menu = new QMenu(QLatin1String(caption), this);
        menu->setObjectName(QLatin1String(name));
        File1->addMenu(menu);
        for (const MenuItem& item : items) {
            // A separator is an action too: it gets a name and an entry in the table like the
            // others, which is how N1 and N2 are found.
            QAction* action = item.caption ? menu->addAction(QLatin1String(item.caption))
                                           : menu->addSeparator();
            action->setObjectName(QLatin1String(item.name));
            action->setProperty("hint", QLatin1String(item.hint));
            if (*item.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
            if (item.image >= 0)
                action->setIcon(ImageList1->Icon(item.image));
            if (item.handler) {
                // A local copy that the lambda can capture by value, since the lambda outlives
                // this loop.
                const auto handler = item.handler;
                connect(action, &QAction::triggered, this,
                        [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
            }
            // The hint is read from the property at the moment of hovering, so a later change of
            // the property takes effect. FormShow connects OnHint to DisplayHint.
            connect(action, &QAction::hovered, this, [action] {
                Application()->SetHint(GetLongHint(action->property("hint").toString()));
            });
            // The shortcuts work although no menu is shown in a menu bar.
            addAction(action);
            actions.insert(QLatin1String(item.name), action);
        }
        return menu;
    };
    FileBut1 = makeMenu("FileBut1", "   File   ", kFileItems);
    Effect1 = makeMenu("Effect1", "Effect", kEffectItems);
    HalpBut1 = makeMenu("HalpBut1", "Help", kHelpItems);
    Text1 = makeMenu("Text1", "Text", kTextItems);
    // The names must match the tables: operator[] on a missing key inserts a null pointer instead
    // of failing.
    New1 = actions["New1"];
    Open1 = actions["Open1"];
    Save1 = actions["Save1"];
    SaveAs1 = actions["SaveAs1"];
    N1 = actions["N1"];
    Exit1 = actions["Exit1"];
    Generalcontrol1 = actions["Generalcontrol1"];
    Fogcontrol1 = actions["Fogcontrol1"];
    Heights1 = actions["Heights1"];
    Help1 = actions["Help1"];
    N2 = actions["N2"];
    About3 = actions["About3"];
    Createtext1 = actions["Createtext1"];

    // ToolBar1: four caption buttons, each dropping down one menu as a menu bar would.
    ToolBar1 = new TToolBar(QStringLiteral("ToolBar1"), 166, ControlBar1);
    auto menuButton = [&](const char* name, const char* caption, QMenu* menu) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setFixedSize(41, 21);
        b->setMenu(menu);
        // The menu opens on the press itself, so these buttons need no click handler.
        b->setPopupMode(QToolButton::InstantPopup);
        // Removes the menu arrow, which would take room from the caption in the fixed 41 pixels.
        b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        b->setCursor(Qt::PointingHandCursor);
        ToolBar1->AddWidget(b);
        return b;
    };
    FileButton = menuButton("FileButton", "   File   ", FileBut1);
    ToolButton2 = menuButton("ToolButton2", "Text", Text1);
    ToolButton1 = menuButton("ToolButton1", "Effect", Effect1);
    HelpButton = menuButton("HelpButton", "Help", HalpBut1);
    new TMenuButtonRow({FileButton, ToolButton2, ToolButton1, HelpButton}, this);

    // Returns QWidget because a row with a negative image becomes a plain spacer; only results of
    // rows with an image may be cast to QToolButton.
    auto imageButton = [&](TToolBar* bar, const ButtonItem& item) -> QWidget* {
        if (item.image < 0) {
            auto* separator = new QWidget(bar);
            separator->setObjectName(QLatin1String(item.name));
            separator->setFixedSize(8, 21);
            bar->AddWidget(separator);
            return separator;
        }
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(item.name));
        b->setIcon(ImageList1->Icon(item.image));
        b->setAutoRaise(true);
        b->setFixedSize(24, 22);
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("hint", QLatin1String(item.hint));
        // The tools of ToolBar3 have no handler; a click on them only changes which one is
        // checked.
        if (item.handler) {
            const auto handler = item.handler;
            connect(b, &QToolButton::clicked, this,
                    [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        }
        bar->AddWidget(b);
        return b;
    };
    ToolBar2 = new TToolBar(QStringLiteral("ToolBar2"), 110, ControlBar1);
    QWidget* commandButtons[std::size(kToolBar2)];
    for (std::size_t i = 0; i < std::size(kToolBar2); ++i)
        commandButtons[i] = imageButton(ToolBar2, CommandButtonItem(kToolBar2[i]));
    // The casts are unchecked and rely on the order of kToolBar2. Index 3 is the separator, so it
    // stays a QWidget.
    CreateButton = static_cast<QToolButton*>(commandButtons[0]);
    OpenButton = static_cast<QToolButton*>(commandButtons[1]);
    SaveButton = static_cast<QToolButton*>(commandButtons[2]);
    ToolButton7 = commandButtons[3];
    CloseButton = static_cast<QToolButton*>(commandButtons[4]);

    // ToolBar3: three check buttons in one group, exactly one down; Move is down at start.
    ToolBar3 = new TToolBar(QStringLiteral("ToolBar3"), 75, ControlBar1);
    auto* group = new QButtonGroup(this);
    // Checking one button releases the others, and a click on the checked one does not release it.
    group->setExclusive(true);
    // Addresses of the members, in the order of kToolBar3, so that the loop can fill them in.
    QToolButton** tools[] = {&MoveButton, &NearFarButton, &RotateButton};
    for (int i = 0; i < 3; ++i) {
        // The cast holds because all three rows of kToolBar3 have an image.
        auto* b = static_cast<QToolButton*>(imageButton(ToolBar3, kToolBar3[i]));
        b->setCheckable(true);
        group->addButton(b);
        *tools[i] = b;
    }
    MoveButton->setChecked(true);

    // No tool button of the main window shows a tooltip; their hints go to the status line.
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setToolTip(QString());

    // First-run band positions; LoadSettings replaces them.
    ControlBar1->BeginUpdate();
    ControlBar1->AddBand(ToolBar1, 11, 28);
    ControlBar1->AddBand(ToolBar2, 11, 54);
    ControlBar1->AddBand(ToolBar3, 348, 28);
    ControlBar1->EndUpdate();

    // Every dialog and message box opens above the tool windows, which stay on top otherwise.
    new TModalStacking(this);

    OpenPictureDialog1 = new TOpenPictureDialog(this);
    SavePictureDialog1 = new TSavePictureDialog(this);
    // Placed after the bars are made, since resizeEvent lays them out.
    resize(600, 400);
}

// Spreads the surface over the whole client area and puts the bars on its top and bottom edges. In
// a window of 600 by 400 with a status bar 20 high, the surface is 600 by 400 and the status bar
// starts at y = 380. The bars keep their own heights; only their width follows the window.
void TMainForm::LayoutBars() {
    FSurface->setGeometry(0, 0, width(), height());
    ControlBar1->setGeometry(0, 0, width(), ControlBar1->height());
    StatusBar->setGeometry(0, height() - StatusBar->height(), width(), StatusBar->height());
    // Both bars are raised above the surface, which would otherwise be able to cover them as their
    // sibling.
    ControlBar1->raise();
    StatusBar->raise();
}

// Sets the state that needs no visible window; stored settings are read later, in FormShow.
void TMainForm::FormCreate() {
    // Taken once at start, so a later change of the working directory does not alter it.
    FStartDir = QDir::currentPath();
    FDragging = false;
    FOffsetX = 0;
    FOffsetY = 0;
    FScale = 1.0f;
    FFileName.clear();
    // The drawing surface sets its white clear colour when its context is made (engine/WindowFrame).
}

// Runs once, at the first show, and needs ControlForm to exist by then. It starts with a new image
// holder, so a picture put into ModelPicture before this point is lost.
void TMainForm::FormShow() {
    FModelImage = std::make_unique<TImage>();
    Application()->OnHint = [this] { DisplayHint(); };
    LoadSettings();
    ControlForm->show();
}

void TMainForm::DisplayHint() { StatusBar->SetPanelText(0, Application()->Hint()); }

void TMainForm::FormClose() { SaveSettings(); }

void TMainForm::FormDestroy() {
    // The hint handler captures this window and would otherwise be called after its destruction.
    // Application() is tested because it may be null by now.
    if (Application() && Application()->OnHint)
        Application()->OnHint = nullptr;
    FModelImage.reset();
    // The drawing surface releases its context with the widget.
}

// Goes through closeEvent, so leaving by the menu saves the settings just as closing the window
// does.
void TMainForm::Exit1Click() { close(); }

// Opens the window without blocking this one. If it is already open, show changes nothing, so
// raise and activateWindow bring it to the front.
void TMainForm::Generalcontrol1Click() {
    ControlForm->show();
    ControlForm->raise();
    ControlForm->activateWindow();
}

void TMainForm::Fogcontrol1Click() {
    FogForm->show();
    FogForm->raise();
    FogForm->activateWindow();
}

void TMainForm::Heights1Click() {
    HeightsForm->show();
    HeightsForm->raise();
    HeightsForm->activateWindow();
}

// Modal, unlike the tool windows above: the call returns only when the dialog is closed.
void TMainForm::Help1Click() { HelpForm->exec(); }

void TMainForm::About1Click() { AboutForm->exec(); }

void TMainForm::showEvent(QShowEvent* event) {
    // Show events come again after the window has been hidden. The flag is set before FormShow
    // runs, so a show event arriving during it, or an error in it, does not start it a second
    // time.
    if (!FShown) {
        FShown = true;
        Guarded([this] { FormShow(); });
    }
    QWidget::showEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Saves while the window and its bars still exist, before the close is accepted.
    Guarded([this] { FormClose(); });
    event->accept();
    // Needed because the window has WA_QuitOnClose off and tool windows may still be open.
    QCoreApplication::quit();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Done before FormResize, which then finds the surface at its new size.
    LayoutBars();
    Guarded([this] { FormResize(); });
}
