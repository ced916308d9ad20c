// Ctrl+N, Ctrl+O and Ctrl+S carry out New, Open and Save after a click in the main window or in
// either tool window, and do nothing while a modal dialog is open. Real clicks and key presses
// through the X server, under the openbox window manager.
#include "support/DesktopKit.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "support/TestSupport.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QtTest>
#include <memory>

namespace {
QWidget* Window(const QString& name) {
    if (name == QLatin1String("MainForm"))
        return MainForm;
    if (name == QLatin1String("ControlForm"))
        return ControlForm;
    return FogForm;
}

// A point of the window's client area where no control lies (the window or its panel).
QPoint FreePoint(QWidget* window) {
    for (int y = window->height() - 6; y > 0; y -= 3)
        for (int x = 6; x < window->width(); x += 3) {
            QWidget* at = window->childAt(x, y);
            if (!at || at->objectName() == QLatin1String("Panel1") ||
                at->objectName() == QLatin1String("DrawingSurface"))
                return QPoint(x, y);
        }
    return QPoint(3, window->height() - 3);
}

// Makes `window` the active one by a click, as a user would. The window manager may still be
// handing the focus back from a dialog that just closed, so a click that lost that race is
// made again.
bool ClickInto(QWidget* window) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        DesktopKit::PointerClick(window, FreePoint(window));
        if (QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 1000))
            return true;
        qWarning() << "a click into" << window->objectName() << "left"
                   << QApplication::activeWindow() << "active";
    }
    return false;
}

// Presses `keys` and returns the file dialog that it opened (closed again), or nothing.
QString FileDialogOpenedBy(const QString& keys) {
    QString opened;
    TestSupport::OnNextModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            opened = dialog->acceptMode() == QFileDialog::AcceptOpen ? "open" : "save";
        else
            opened = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    DesktopKit::PressKeys(keys);
    (void)QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000);
    (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 3000);
    return opened;
}
} // namespace

class ToolWindowShortcutsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DesktopKit::WindowManager> FWindowManager;

private slots:
    void initTestCase() {
        FWindowManager = std::make_unique<DesktopKit::WindowManager>();
        if (!FWindowManager->Start())
            QSKIP("these tests need the openbox window manager");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("these tests need xdotool");
    }
    void cleanupTestCase() { FWindowManager.reset(); }
    void init() {
        TestSupport::StartProgram();
        MainForm->Fogcontrol1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(FogForm));
        // Beside the main window and General control, as a user may put it, so that a click
        // meant for one window never lands on another.
        FogForm->move(MainForm->frameGeometry().right() + 40, 100);
        QVERIFY(QTest::qWaitFor([] { return FogForm->pos().x() > MainForm->width(); }, 3000));
    }
    void cleanup() { TestSupport::StopProgram(); }

    void theFileShortcutsWorkFromEachWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "MainForm";
        QTest::newRow("General control") << "ControlForm";
        QTest::newRow("Fog") << "FogForm";
    }
    void theFileShortcutsWorkFromEachWindow() {
        QFETCH(QString, window);
        QWidget* w = Window(window);

        // New: the view goes back to its first position and size.
        MainForm->FOffsetX = 3;
        MainForm->FScale = 2;
        QVERIFY(ClickInto(w));
        DesktopKit::PressKeys(QStringLiteral("ctrl+n"));
        QVERIFY(QTest::qWaitFor([] { return MainForm->FScale == 1.0f; }, 3000));
        QCOMPARE(MainForm->FOffsetX, 0.0f);

        // Open and Save (no name chosen yet, so it asks for one) open their file dialogs.
        QVERIFY(ClickInto(w));
        QCOMPARE(FileDialogOpenedBy(QStringLiteral("ctrl+o")), QStringLiteral("open"));
        QVERIFY(ClickInto(w));
        QCOMPARE(FileDialogOpenedBy(QStringLiteral("ctrl+s")), QStringLiteral("save"));
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void noShortcutWorksWhileADialogIsOpen_data() { theFileShortcutsWorkFromEachWindow_data(); }
    void noShortcutWorksWhileADialogIsOpen() {
        QFETCH(QString, window);
        QWidget* w = Window(window);
        MainForm->FScale = 2;
        QWidget* about = nullptr;
        QStringList opened;
        TestSupport::OnNextModal([&](QWidget* modal) {
            about = modal;
            // A click on the window the dialog blocks, then the keys.
            DesktopKit::PointerClick(w, FreePoint(w));
            QTest::qWait(200);
            for (const char* keys : {"ctrl+n", "ctrl+o", "ctrl+s"}) {
                DesktopKit::PressKeys(QLatin1String(keys));
                QTest::qWait(300);
                if (QApplication::activeModalWidget() != about) {
                    opened << QLatin1String(keys);
                    QApplication::activeModalWidget()->close();
                }
            }
            about->close();
        });
        MainForm->About3->trigger();
        QVERIFY(about);
        QCOMPARE(opened, QStringList());
        QCOMPARE(MainForm->FScale, 2.0f);
    }
};

VORRIN_QTEST_MAIN(ToolWindowShortcutsTest)
#include "ToolWindowShortcuts_qtest.moc"
