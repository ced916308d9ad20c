#include "ui/shell/BackgroundBuild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <exception>
#include <thread>

namespace {
// The progress window shows once a build has run this long.
constexpr int kProgressAfterMs = 1000;
constexpr int kProgressStepMs = 50;
constexpr int kProgressRange = 1000;
// How long a compile waits for its progress window to come on screen.
constexpr int kProgressMapMs = 500;

bool gRunning = false;

// Keeps the user's input from the program's windows while a build runs: a command given meanwhile
// is dropped, not run after the build. A modal window that opens during the build (the progress
// window, a message) takes its input as usual. Esc, wherever it is pressed, stops the build.
class InputGate : public QObject {
public:
    explicit InputGate(std::atomic<bool>& stop) : FStop(stop) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                FStop = true;
                return true;
            }
            return !Admitted(watched);
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (Admitted(watched))
                return false;
            event->ignore(); // a window stays open, a drop is refused
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return !Admitted(watched);
        default:
            return false;
        }
    }

private:
    static bool Admitted(QObject* watched) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            return widget == modal || modal->isAncestorOf(widget);
        }
        return watched == modal->windowHandle();
    }

    std::atomic<bool>& FStop;
};

// The progress window: how far the build has come, and a Cancel button that stops it.
QProgressDialog* MakeProgressWindow(const QString& doing, std::atomic<bool>& stop) {
    auto* progress = new QProgressDialog(doing, QStringLiteral("Cancel"), 0, kProgressRange,
                                         QApplication::activeWindow());
    progress->setObjectName(QStringLiteral("BuildProgress"));
    progress->setWindowTitle(QStringLiteral("Vorrin 3D"));
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    QObject::connect(progress, &QProgressDialog::canceled, [&stop] { stop = true; });
    return progress;
}
} // namespace

bool BackgroundBuildRunning() {
    return gRunning;
}

bool BuildsInBackground(const QImage& picture) {
    return uint64_t(picture.width()) * uint64_t(picture.height()) >= BackgroundBuildPixels();
}

bool ReadsInBackground(const QString& fileName) {
    const QFileInfo file(fileName);
    return file.isFile() && uint64_t(file.size()) >= BackgroundReadBytes();
}

bool RunInBackground(const QString& doing, const TBackgroundWork& work) {
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::exception_ptr error;

    gRunning = true;
    struct RunningEnds {
        ~RunningEnds() { gRunning = false; }
    } runningEnds;
    const InputGate gate(stop);
    QEventLoop wait;
    std::unique_ptr<QProgressDialog> progress;
    QTimer showProgress, stepProgress;
    showProgress.setSingleShot(true);
    QObject::connect(&showProgress, &QTimer::timeout, [&] {
        progress.reset(MakeProgressWindow(doing, stop));
        progress->setValue(done);
        progress->show();
        // An arrow with the hourglass: the Cancel button can be clicked.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        stepProgress.start(kProgressStepMs);
    });
    QObject::connect(&stepProgress, &QTimer::timeout, [&] { progress->setValue(done); });
    showProgress.start(kProgressAfterMs);

    std::thread worker([&] {
        try {
            BackgroundBuildStarts();
            work(stop, [&](double fraction) { done = int(fraction * kProgressRange); });
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec();
    worker.join();

    showProgress.stop();
    stepProgress.stop();
    if (progress) {
        QGuiApplication::restoreOverrideCursor();
        progress.reset();
    }
    if (stop)
        return false; // what the work made or met goes unused
    if (error)
        std::rethrow_exception(error);
    return true;
}

struct TCompileProgress::TWindow {
    std::atomic<bool> Unused{false}; // no Cancel button: nothing stops a compile
    std::unique_ptr<QProgressDialog> Dialog;
    QProgressBar* Bar = nullptr;
    QElapsedTimer SinceStep;
};

TCompileProgress::TCompileProgress(const TPreparedModel& model) {
    if (PreparedBlocks(model) < CompileProgressBlocks())
        return;
    FWindow = std::make_unique<TWindow>();
    QProgressDialog* dialog =
        MakeProgressWindow(QStringLiteral("Building the relief..."), FWindow->Unused);
    FWindow->Dialog.reset(dialog);
    dialog->setCancelButton(nullptr);
    dialog->setValue(0);
    // Modal as every progress window, above the tool windows; its bar is moved directly, since
    // the dialog's own setValue() serves events, and during the compile nothing may run but it.
    FWindow->Bar = dialog->findChild<QProgressBar*>();
    dialog->show();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The window manager puts the window on screen; other work that reaches here meanwhile is
    // dropped as during a background build.
    gRunning = true;
    QElapsedTimer waited;
    waited.start();
    while (!(dialog->windowHandle() && dialog->windowHandle()->isExposed()) &&
           waited.elapsed() < kProgressMapMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kProgressStepMs);
    gRunning = false;
    dialog->repaint();
    FWindow->SinceStep.start();
}

TCompileProgress::~TCompileProgress() {
    if (FWindow)
        QGuiApplication::restoreOverrideCursor();
}

TPrepareProgress TCompileProgress::Progress() {
    if (!FWindow)
        return {};
    return [window = FWindow.get()](double fraction) {
        if (window->SinceStep.elapsed() < kProgressStepMs && fraction < 1.0)
            return;
        window->SinceStep.restart();
        if (window->Bar)
            window->Bar->setValue(int(fraction * kProgressRange));
        window->Dialog->repaint();
    };
}

TPreparedModelPtr PrepareInBackground(const QImage& picture, const TModelValues& values) {
    TPreparedModelPtr model;
    const bool ended = RunInBackground(
        QStringLiteral("Building the relief..."),
        [&](const std::atomic<bool>& stop, const TPrepareProgress& progress) {
            model = PrepareModel(picture, values, &stop, progress);
        });
    return ended ? std::move(model) : nullptr;
}
