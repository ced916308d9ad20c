#include "support/TestSupport.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/Main.h"
#include "app/Startup.h"
#include "render/DrawingSurface.h"
#include "support/MessageBoxAnswerer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

namespace TestSupport {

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
        // bounds are put right then: wait for the frame and for the bounds to hold.
        QVERIFY(QTest::qWaitFor([] { return MainForm->frameGeometry().size() != MainForm->size(); },
                                5000));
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

void OnNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action, started] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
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
