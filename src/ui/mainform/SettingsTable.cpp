// The fourteen stored values of the layout and how each one meets the windows.
#include "ui/mainform/SettingsTable.h"

#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/tools/ControlDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {
constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

bool IsNormal(const QWidget& w) {
    return !(w.windowState() & kNotNormal);
}

// Stored bounds are applied as they are, unless they would break the window: a size too small to
// map a window with its frame falls back to the default, a size larger than the whole desktop
// (GL drivers refuse surfaces beyond some 16384 pixels, and a window of 32767 takes the driver
// down) is clamped to it, and a window that would lie (almost) wholly off every screen is moved
// onto the primary one, title bar first. A window partly off screen stays where it was stored.
constexpr int kSmallestWidth = 120;
constexpr int kSmallestHeight = 80;
constexpr int kLargestSurface = 16384;
constexpr int kLeastVisible = 48; // pixels of a window each way that keep it within reach

QSize LargestWindow() {
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    const QSize limit(kLargestSurface, kLargestSurface);
    return desktop.isEmpty() ? limit : desktop.size().boundedTo(limit);
}

int SaneLength(int value, int fallback, int smallest, int largest) {
    return std::min(value < smallest ? fallback : value, largest);
}

// A stored position brought into the range where rectangles can be reckoned with; nothing this
// far out is on any screen.
int Representable(int position) {
    constexpr int kFar = 1 << 24;
    return std::clamp(position, -kFar, kFar);
}

// The bounds moved onto the primary screen when no screen shows enough of them.
QRect Reachable(QRect bounds) {
    bounds.moveTo(Representable(bounds.left()), Representable(bounds.top()));
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect shown = bounds & screen->geometry();
        if (shown.width() >= std::min(kLeastVisible, bounds.width()) &&
            shown.height() >= std::min(kLeastVisible, bounds.height()))
            return bounds;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return bounds;
    const QRect area = primary->availableGeometry();
    QRect moved = bounds;
    moved.moveLeft(std::clamp(bounds.left(), area.left(),
                              std::max(area.left(), area.right() + 1 - bounds.width())));
    moved.moveTop(std::clamp(bounds.top(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - bounds.height())));
    return moved;
}

// The stored bounds are the main window's outer ones, frame included. The window exists before it
// is first shown, so its frame is unknown when the bounds are applied: the client area takes the
// outer size and, once the window is mapped, the position is handed to the window manager as the
// frame's. Then the keeper watches a while until the frame is known and the window in its normal
// state (at start, or when a window that started maximised is first restored), puts the bounds
// right where the window manager placed it otherwise, and goes once they hold.
class TFrameKeeper : public QObject {
public:
    explicit TFrameKeeper(QWidget* window) : QObject(window), FWindow(window) {
        setObjectName(QStringLiteral("FrameKeeper"));
        FWanted = QRect(window->pos(), window->frameGeometry().size());
        window->installEventFilter(this);
        FPoll.setInterval(100);
        connect(&FPoll, &QTimer::timeout, this, [this] { Check(); });
    }

    static TFrameKeeper* Of(QWidget* window) {
        if (auto* keeper = window->findChild<TFrameKeeper*>(QStringLiteral("FrameKeeper"),
                                                            Qt::FindDirectChildrenOnly))
            return keeper;
        return new TFrameKeeper(window);
    }

    void SetLeft(int left) {
        FWanted.moveLeft(Representable(left));
        Mend(left == FWanted.left());
    }
    void SetTop(int top) {
        FWanted.moveTop(Representable(top));
        Mend(top == FWanted.top());
    }
    void SetWidth(int width, int fallback) {
        FWanted.setWidth(SaneLength(width, fallback, kSmallestWidth, LargestWindow().width()));
        Mend(width == FWanted.width());
    }
    void SetHeight(int height, int fallback) {
        FWanted.setHeight(SaneLength(height, fallback, kSmallestHeight, LargestWindow().height()));
        Mend(height == FWanted.height());
    }

    // The bounds the main window was given in place of stored ones that would have broken it;
    // they are stored at the next close even when the window is not in its normal state then.
    static QRect Mended(const QWidget& window) { return window.property("mendedBounds").toRect(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::WindowStateChange && IsNormal(*FWindow))
            Watch();
        return false;
    }

private:
    static constexpr int kPolls = 30;  // how long to wait for the frame once shown: 3 s
    static constexpr int kSettled = 3; // how long the bounds must hold before the keeper goes

    void Watch() {
        FPolls = 0;
        FSettled = 0;
        FPoll.start();
    }

    void Check() {
        // The frame comes only once the window is on screen; until then (an error box of the
        // loading may hold it back for any time) the wait does not count.
        if (!FWindow->isVisible() || !FWindow->windowHandle() ||
            !FWindow->windowHandle()->isExposed()) {
            FPolls = 0;
            return;
        }
        if (++FPolls > kPolls) {
            FPoll.stop(); // no frame came: a bare display, or the window is not normal
            return;
        }
        if (!IsNormal(*FWindow) || Frame().isNull())
            return;
        if (Bounds() != FWanted) {
            FSettled = 0;
            Fit();
        } else if (++FSettled >= kSettled) {
            FPoll.stop();
            FWindow->removeEventFilter(this);
            deleteLater();
        }
    }

    QRect Bounds() const { return QRect(FWindow->pos(), FWindow->frameGeometry().size()); }

    // Keeps the window reachable, notes when a stored value had to be changed, and applies.
    void Mend(bool valueKept) {
        const QRect reachable = Reachable(FWanted);
        if (!valueKept || reachable != FWanted)
            FMended = true;
        FWanted = reachable;
        FWindow->setProperty("mendedBounds", FMended ? QVariant(FWanted) : QVariant());
        Fit();
    }

    // The frame as the window manager reports it; none while it is not known.
    QMargins Frame() const {
        const QWindow* handle = FWindow->windowHandle();
        const QMargins frame = handle ? handle->frameMargins() : QMargins();
        const bool plausible =
            frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
        return plausible ? frame : QMargins();
    }

    void Fit() {
        const QMargins frame = Frame();
        const QSize client = FWanted.size().shrunkBy(frame);
        if (FWindow->size() != client)
            FWindow->resize(client);
        FWindow->move(FWanted.topLeft()); // the frame's position once the frame is known
        if (frame.isNull() && !FFramePending) {
            // Until then the position would place the client area: once the window is mapped,
            // the position is handed to the window manager as the frame's.
            FFramePending = true;
            QTimer::singleShot(0, this, [this] {
                FFramePending = false;
                if (FWindow->windowHandle() && IsNormal(*FWindow))
                    FWindow->windowHandle()->setFramePosition(FWanted.topLeft());
                Watch();
            });
        }
    }

    QWidget* FWindow;
    QRect FWanted;
    bool FFramePending = false;
    bool FMended = false;
    QTimer FPoll;
    int FPolls = 0;
    int FSettled = 0;
};

// The bounds of the main window: its frame's position and its outer size; when it closes outside
// its normal state after its stored bounds were mended, the mended ones.
bool MainNormal(const TMainForm& f) {
    return IsNormal(f) || TFrameKeeper::Mended(f).isValid();
}
QRect MainBounds(const TMainForm& f) {
    if (!IsNormal(f) && TFrameKeeper::Mended(f).isValid())
        return TFrameKeeper::Mended(f);
    return QRect(f.pos(), f.frameGeometry().size());
}

int MainWindowState(const TMainForm& f) {
    if (f.windowState() & Qt::WindowMinimized)
        return 1;
    if (f.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

void ApplyMainWindowState(TMainForm& f, int state) {
    // The window has only these three states; any other stored number leaves it normal.
    Qt::WindowStates states = f.windowState() & ~kNotNormal;
    if (state == 1)
        states |= Qt::WindowMinimized;
    else if (state == 2)
        states |= Qt::WindowMaximized;
    if (states != f.windowState())
        f.setWindowState(states);
}

// A band is placed once both its values are read: the bar arranges its rows after every move,
// and a left applied on its own would be arranged against the band's old row.
void SetBandLeft(TToolBar* band, int left) {
    band->setProperty("storedLeft", left);
}
void SetBandTop(TMainForm& f, TToolBar* band, int top) {
    const QVariant left = band->property("storedLeft");
    f.ControlBar1->SetBandPosition(band, left.isValid() ? left.toInt() : band->BandLeft(), top);
    band->setProperty("storedLeft", QVariant());
}

// The General control window goes where it was stored, unless that is (almost) wholly off screen.
void MoveControlForm(QPoint position) {
    ControlForm->move(Reachable(QRect(position, ControlForm->frameGeometry().size())).topLeft());
}

bool Always(const TMainForm&) {
    return true;
}
bool ControlFormNormal(const TMainForm&) {
    return IsNormal(*ControlForm);
}

const TSettingValue kValues[] = {
    {"Width", 600, MainNormal, [](const TMainForm& f) { return MainBounds(f).width(); },
     [](TMainForm& f, int v) { TFrameKeeper::Of(&f)->SetWidth(v, 600); }},
    {"Heigth", 400, MainNormal, [](const TMainForm& f) { return MainBounds(f).height(); },
     [](TMainForm& f, int v) { TFrameKeeper::Of(&f)->SetHeight(v, 400); }},
    {"Left", 10, MainNormal, [](const TMainForm& f) { return MainBounds(f).x(); },
     [](TMainForm& f, int v) { TFrameKeeper::Of(&f)->SetLeft(v); }},
    {"Top", 10, MainNormal, [](const TMainForm& f) { return MainBounds(f).y(); },
     [](TMainForm& f, int v) { TFrameKeeper::Of(&f)->SetTop(v); }},
    {"WinState", 0, Always, MainWindowState, ApplyMainWindowState},
    {"TB1Left", 11, Always, [](const TMainForm& f) { return f.ToolBar1->BandLeft(); },
     [](TMainForm& f, int v) { SetBandLeft(f.ToolBar1, v); }},
    {"TB1Top", 28, Always, [](const TMainForm& f) { return f.ToolBar1->BandTop(); },
     [](TMainForm& f, int v) { SetBandTop(f, f.ToolBar1, v); }},
    {"TB2Left", 11, Always, [](const TMainForm& f) { return f.ToolBar2->BandLeft(); },
     [](TMainForm& f, int v) { SetBandLeft(f.ToolBar2, v); }},
    {"TB2Top", 54, Always, [](const TMainForm& f) { return f.ToolBar2->BandTop(); },
     [](TMainForm& f, int v) { SetBandTop(f, f.ToolBar2, v); }},
    {"TB3Left", 348, Always, [](const TMainForm& f) { return f.ToolBar3->BandLeft(); },
     [](TMainForm& f, int v) { SetBandLeft(f.ToolBar3, v); }},
    {"TB3Top", 28, Always, [](const TMainForm& f) { return f.ToolBar3->BandTop(); },
     [](TMainForm& f, int v) { SetBandTop(f, f.ToolBar3, v); }},
    {"ControlFormLeft", 100, ControlFormNormal,
     [](const TMainForm&) { return ControlForm->pos().x(); },
     [](TMainForm&, int v) { MoveControlForm(QPoint(v, ControlForm->pos().y())); }},
    {"ControlFormTop", 100, ControlFormNormal,
     [](const TMainForm&) { return ControlForm->pos().y(); },
     [](TMainForm&, int v) { MoveControlForm(QPoint(ControlForm->pos().x(), v)); }},
    {"DrawInstantly", 0, Always,
     [](const TMainForm&) { return ControlForm->DrawInstantly->isChecked() ? 1 : 0; },
     [](TMainForm&, int v) { ControlForm->DrawInstantly->setChecked(v != 0); }},
};

const char* const kLoadOrder[] = {
    "Width",           "Heigth",         "Left",     "Top",           "TB1Left",
    "TB1Top",          "TB2Left",        "TB2Top",   "TB3Left",       "TB3Top",
    "ControlFormLeft", "ControlFormTop", "WinState", "DrawInstantly",
};
const char* const kSaveOrder[] = {
    "Width",   "Heigth", "Left",    "Top",    "WinState",        "TB1Left",        "TB1Top",
    "TB2Left", "TB2Top", "TB3Left", "TB3Top", "ControlFormLeft", "ControlFormTop", "DrawInstantly",
};
static_assert(std::size(kLoadOrder) == std::size(kValues));
static_assert(std::size(kSaveOrder) == std::size(kValues));
} // namespace

std::span<const TSettingValue> SettingValues() {
    return kValues;
}

const TSettingValue& SettingValue(std::string_view name) {
    const auto* found = std::find_if(std::begin(kValues), std::end(kValues),
                                     [name](const TSettingValue& v) { return v.Name == name; });
    if (found == std::end(kValues))
        std::abort(); // a name outside the table is a fault of the program itself
    return *found;
}

std::span<const char* const> LoadOrder() {
    return kLoadOrder;
}
std::span<const char* const> SaveOrder() {
    return kSaveOrder;
}
