#include "support/TestSupport.h"

#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/shell/Startup.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/MessageBoxAnswerer.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

namespace TestSupport {

namespace {
TMessageBoxAnswerer* gAnswerer = nullptr;
} // namespace

void AnswerMessageBoxes(bool answer) {
    if (gAnswerer)
        gAnswerer->SetActive(answer);
}

QStringList& Messages() {
    static QStringList messages;
    return messages;
}

int RunTests(int argc, char** argv, const std::function<int()>& run) {
    // A fresh settings folder for this run, whatever the environment says.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    TApplication app(argc, argv);
    TMessageBoxAnswerer answerer([](const QString& message) { Messages() << message; });
    gAnswerer = &answerer;
    int result = run();
    return result;
}

void StartProgram() {
    CreateWindows();
    ShowProgram();
}

void ShowProgram() {
    Messages().clear();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    if (WindowManagerRuns()) {
        // The window manager frames the window after it is mapped, and the remembered outer
        // bounds are put right then: wait for the frame and for the bounds to hold. The wait is
        // generous: on a machine loaded by many tests side by side the frame can be seconds late.
        QVERIFY(QTest::qWaitFor([] { return MainForm->frameGeometry().size() != MainForm->size(); },
                                20000));
        QRect last;
        int held = 0;
        (void)QTest::qWaitFor(
            [&] {
                const QRect now = MainForm->frameGeometry();
                held =
                    now == last && MainForm->Surface()->size() == MainForm->size() ? held + 1 : 0;
                last = now;
                QTest::qWait(50);
                return held >= 4;
            },
            5000);
    }
    QTest::qWait(50);
}

bool WindowManagerRuns() {
    return qEnvironmentVariable("VORRIN_TEST_WM") == QLatin1String("1");
}

void CloseModals() {
    for (int i = 0; i < 10; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        modal->close();
        QCoreApplication::processEvents();
    }
}

void StopProgram() {
    CloseModals();
    DestroyWindows();
    QCoreApplication::processEvents();
}

void OnNextModal(std::function<void(QWidget*)> action, const char* className) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action, started, className] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (!className || modal->inherits(className))) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (++*started > 250) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void AnswerFileDialog(const std::optional<QString>& fileName) {
    OnNextModal(
        [fileName](QWidget* modal) {
            auto* dialog = static_cast<QFileDialog*>(modal);
            if (!fileName) {
                dialog->reject();
                return;
            }
            // Typed whole into the name field and taken with Enter, as a user may; the dialog
            // adds its default extension to a name without one.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(*fileName);
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible()) // the name was refused: fail rather than hang
                dialog->reject();
        },
        "QFileDialog");
}

QImage Framebuffer() {
    TDrawingSurface* surface = MainForm->Surface();
    const QSize size = surface->DeviceSize();
    return surface->ReadPixels(0, 0, size.width(), size.height());
}

QImage Screen() {
    return QGuiApplication::primaryScreen()
        ->grabWindow(MainForm->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace TestSupport
