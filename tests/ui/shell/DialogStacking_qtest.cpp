// Every dialog and message box of the program opens above the stay-on-top tool windows, and once
// it has closed the tool windows are on top again, where they were, shown or hidden as before.
// Checked in the stacking order that the openbox window manager reports.
#include "ui/shell/Application.h"
#include "support/DesktopKit.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/Errors.h"
#include "ui/save/SaveJPEGDlg.h"
#include "ui/source/CreateTextDlg.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// Opens the program's dialogs one test row at a time and compares the window manager's stacking
// order with the tool windows before, during and after each. A callback on a timer has to be
// queued before the action that opens the dialog, because it does its checks while the dialog is
// open and then closes it. Failures seen inside a callback are collected and judged once the
// dialog is gone. The window manager serves all rows, while the program is started anew for each.
enum class Dialog {
    CreateText,
    Font,
    ControlColor,
    FogColor,
    Open,
    Save,
    JpegOptions,
    JpegOptionsOfASave,
    Help,
    About,
    MessageBox
};

// Runs `action` on the next modal window other than `open`, once it is open (up to 5 s).
void OnNextModalBut(QWidget* open, std::function<void(QWidget*)> action) {
    // Stopping before `action` matters, since `action` may run a nested event loop in which the
    // timer would fire again. The counter sits behind a shared pointer because the lambda's own
    // copies are const. After 250 fruitless ticks of 20 ms the next one gives up without calling
    // `action`.
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((modal && modal != open) || ++*ticks > 250) {
            timer->stop();
            timer->deleteLater();
            if (modal && modal != open)
                action(modal);
        }
    });
    timer->start(20);
}

// The order is fixed, Control before Fog, so two results can be compared with == to detect a
// change of visibility.
QList<QWidget*> ShownToolWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : {static_cast<QWidget*>(ControlForm), static_cast<QWidget*>(FogForm)})
        if (w->isVisible())
            shown << w;
    return shown;
}

// The shown tool windows are the topmost windows and stay on top.
bool ToolWindowsOnTop() {
    // The stacking list runs from bottom to top. With 6 windows and 2 shown tools, each tool must
    // be at index 4 or 5, in either order. A window not in the list has index -1 and normally
    // fails the same test.
    const QList<QWidget*> tools = ShownToolWindows();
    const QList<WId> order = DesktopKit::StackingOrder();
    for (QWidget* w : tools) {
        const qsizetype position = order.indexOf(w->winId());
        if (position < order.size() - tools.size() ||
            !DesktopKit::NetWmState(w).contains(QLatin1String("_NET_WM_STATE_ABOVE")))
            return false;
    }
    return true;
}
} // namespace

class DialogStackingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DesktopKit::WindowManager> FWindowManager;

private slots:
    // A skip here skips every test of the class.
    void initTestCase() {
        FWindowManager = std::make_unique<DesktopKit::WindowManager>();
        if (!FWindowManager->Start())
            QSKIP("these tests need the openbox window manager");
    }
    void cleanupTestCase() { FWindowManager.reset(); }
    void init() { TestSupport::StartProgram(); }
    // Runs after a failed row too, so the automatic answers that the message box row turns off are
    // back for the next one.
    void cleanup() {
        TestSupport::AnswerMessageBoxes(true);
        TestSupport::StopProgram();
    }

    void aDialogLiesAboveTheToolWindows_data() {
        // The enum travels as an int, which needs no metatype declaration, and is cast back in the
        // switch.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<bool>("fogShown");
        QTest::newRow("Create text") << int(Dialog::CreateText) << true;
        QTest::newRow("font dialog over Create text") << int(Dialog::Font) << true;
        QTest::newRow("General control colour") << int(Dialog::ControlColor) << true;
        QTest::newRow("Fog colour") << int(Dialog::FogColor) << true;
        QTest::newRow("open dialog") << int(Dialog::Open) << true;
        QTest::newRow("save dialog, Fog hidden") << int(Dialog::Save) << false;
        QTest::newRow("JPEG option") << int(Dialog::JpegOptions) << true;
        QTest::newRow("JPEG option of a Save") << int(Dialog::JpegOptionsOfASave) << true;
        QTest::newRow("Help") << int(Dialog::Help) << true;
        QTest::newRow("About, Fog hidden") << int(Dialog::About) << false;
        QTest::newRow("message box") << int(Dialog::MessageBox) << true;
    }

    void aDialogLiesAboveTheToolWindows() {
        QFETCH(int, dialog);
        QFETCH(bool, fogShown);
        if (fogShown)
            MainForm->Fogcontrol1->trigger();
        // The window manager restacks asynchronously, so the order is polled. Positions and
        // visibility are recorded only after it has settled.
        QVERIFY(QTest::qWaitFor(ToolWindowsOnTop, 3000));
        const QPoint controlAt = ControlForm->pos(), fogAt = FogForm->pos();
        const QList<QWidget*> tools = ShownToolWindows();

        // What each dialog saw of the stack while it was open; empty when it lay above them.
        QStringList faults;
        // Counts the callbacks that ran, so a dialog that never opened cannot pass unnoticed.
        int checked = 0;
        // Faults are noted instead of using QVERIFY, which would return from this lambda alone and
        // skip the close, leaving the dialog open.
        auto checkAndClose = [&](QWidget* modal) {
            ++checked;
            if (!QTest::qWaitFor([&] { return DesktopKit::StackedAbove(modal, tools); }, 3000))
                faults << QString::fromLatin1(modal->metaObject()->className());
            if (ControlForm->pos() != controlAt || FogForm->pos() != fogAt ||
                ShownToolWindows() != tools)
                faults << QStringLiteral("a tool window moved or changed its visibility");
            modal->close();
        };

        switch (Dialog(dialog)) {
        case Dialog::CreateText:
            TestSupport::OnNextModal(checkAndClose);
            MainForm->Createtext1->trigger();
            break;
        case Dialog::Font:
            // The text dialog is itself modal, so the inner wait must pass over it to catch the
            // font dialog. Both are checked, the font dialog first, which makes two checks in this
            // row.
            TestSupport::OnNextModal([&](QWidget* textDialog) {
                OnNextModalBut(textDialog, checkAndClose);
                QTest::mouseClick(CreateTextForm->Button1, Qt::LeftButton);
                checkAndClose(textDialog); // the text dialog is above them again
            });
            MainForm->Createtext1->trigger();
            break;
        case Dialog::ControlColor:
            TestSupport::OnNextModal(checkAndClose);
            // Only a press is sent, so the colour dialog has to open without a release.
            QTest::mousePress(ControlForm->ShadeColor, Qt::LeftButton);
            break;
        case Dialog::FogColor:
            TestSupport::OnNextModal(checkAndClose);
            QTest::mousePress(FogForm->ShadeColor, Qt::LeftButton);
            break;
        case Dialog::Open:
            TestSupport::OnNextModal(checkAndClose);
            MainForm->Open1->trigger();
            break;
        case Dialog::Save:
            TestSupport::OnNextModal(checkAndClose);
            MainForm->SaveAs1->trigger();
            break;
        case Dialog::JpegOptions:
            TestSupport::OnNextModal(checkAndClose);
            SaveJPEGForm->Execute();
            break;
        // The braces give the temporary folder a scope of its own; the folder is deleted at their
        // end, after the trigger has returned. `checkAndClose` does not fit here, as it would
        // report the hidden tool windows as a fault.
        case Dialog::JpegOptionsOfASave: {
            // Save hides the tool windows while the dialog is open and shows them again after.
            const QTemporaryDir folder;
            MainForm->FFileName = folder.filePath(QStringLiteral("picture.jpg"));
            TestSupport::OnNextModal([&](QWidget* modal) {
                ++checked;
                if (modal != SaveJPEGForm || !ShownToolWindows().isEmpty())
                    faults << QStringLiteral("not the JPEG option dialog over hidden windows");
                modal->close(); // Cancel: nothing is written
            });
            MainForm->Save1->trigger();
            break;
        }
        case Dialog::Help:
            TestSupport::OnNextModal(checkAndClose);
            MainForm->Help1->trigger();
            break;
        case Dialog::About:
            TestSupport::OnNextModal(checkAndClose);
            MainForm->About3->trigger();
            break;
        case Dialog::MessageBox:
            TestSupport::AnswerMessageBoxes(false); // the box stays until it is closed
            TestSupport::OnNextModal(checkAndClose);
            // The exception is thrown inside Guarded, and the resulting message box is what the
            // queued callback checks and closes.
            Guarded([] { throw EConvertError(QStringLiteral("a message")); });
            break;
        }
        // An exact count also catches a wait that ran out: the font row would then give 1 instead
        // of 2, the others 0.
        QCOMPARE(checked, Dialog(dialog) == Dialog::Font ? 2 : 1);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

        // Closed: the tool windows are on top again, where they were, shown as before.
        QVERIFY(QTest::qWaitFor(ToolWindowsOnTop, 3000));
        QCOMPARE(ShownToolWindows(), tools);
        // Compared with the row's flag as well as the recorded list, so a Fog window already shown
        // at the start of a "Fog hidden" row fails too.
        QCOMPARE(FogForm->isVisible(), fogShown);
        QCOMPARE(ControlForm->pos(), controlAt);
        QCOMPARE(FogForm->pos(), fogAt);
        QVERIFY(TestSupport::Messages().isEmpty());
    }
};

VORRIN_QTEST_MAIN(DialogStackingTest)
#include "DialogStacking_qtest.moc"
