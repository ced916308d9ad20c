// The main window as the user meets it: the windows created in order, the shortcuts of the
// hidden menu, hints in the status line, the three tool buttons, the ways to close, and the
// first look of the drawing area, the status line and the bands.
#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/shell/Startup.h"
#include "ui/mainform/StatusBar.h"
#include "ui/save/SaveJPEGDlg.h"
#include "ui/help/AboutDlg.h"
#include "ui/help/HelpDlg.h"
#include "ui/mainform/DrawingSurface.h"
#include "ui/source/CreateTextDlg.h"
#include "support/TestSupport.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Counts the close events that reach a window: each one runs FormClose.
class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

// Counts the times the settings file is written (replaced or closed after writing), by
// watching its folder.
class SettingsWrites {
public:
    SettingsWrites() : FFile(QFileInfo(Store().fileName())) {
        FWatch = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(FWatch, QFile::encodeName(FFile.absolutePath()).constData(),
                          IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~SettingsWrites() { close(FWatch); }
    SettingsWrites(const SettingsWrites&) = delete;
    SettingsWrites& operator=(const SettingsWrites&) = delete;

    // The writes since the last call.
    int Count() {
        int writes = 0;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t length; (length = read(FWatch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len && QFile::decodeName(event->name) == FFile.fileName())
                    ++writes;
                p += sizeof(inotify_event) + event->len;
            }
        return writes;
    }

private:
    static QSettings Store() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Qelt", "Vorrin3D");
    }
    QFileInfo FFile;
    int FWatch = -1;
};

// Records every object that receives a Create event, in order.
class CreateRecorder : public QObject {
public:
    QList<QObject*> made;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Create)
            made << watched;
        return false;
    }
};

// Runs the event loop until it ends, as the program's main does; 99 when it does not end.
int RunEventLoop(const std::function<void()>& start) {
    QTimer::singleShot(0, start);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

void MakeActive() {
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void windowsCreatedInOrder() {
        // Every widget's constructor sends it a Create event; the windows are told apart by
        // their globals once all exist.
        TestSupport::StopProgram();
        CreateRecorder recorder;
        qApp->installEventFilter(&recorder);
        CreateWindows();
        qApp->removeEventFilter(&recorder);
        const QList<std::pair<QObject*, QString>> globals = {{MainForm, "MainForm"},
                                                             {AboutForm, "AboutForm"},
                                                             {ControlForm, "ControlForm"},
                                                             {HelpForm, "HelpForm"},
                                                             {FogForm, "FogForm"},
                                                             {SaveJPEGForm, "SaveJPEGForm"},
                                                             {CreateTextForm, "CreateTextForm"}};
        QStringList order;
        for (QObject* made : recorder.made)
            for (const auto& [window, name] : globals)
                if (made == window)
                    order << name;
        QCOMPARE(order, (QStringList{"MainForm", "AboutForm", "ControlForm", "HelpForm", "FogForm",
                                     "SaveJPEGForm", "CreateTextForm"}));
        QVERIFY(!MainForm->isVisible());
        TestSupport::ShowProgram();
        QVERIFY(MainForm && AboutForm && ControlForm && HelpForm && FogForm && SaveJPEGForm &&
                CreateTextForm);
        QVERIFY(MainForm->isVisible());
        QVERIFY(!AboutForm->isVisible() && !HelpForm->isVisible() && !FogForm->isVisible() &&
                !SaveJPEGForm->isVisible() && !CreateTextForm->isVisible());
    }

    // At start: a white drawing area, the General control window shown, the fixed status text.
    void firstLook() {
        const QImage frame = TestSupport::Framebuffer();
        QVERIFY(!frame.isNull());
        QImage white(frame.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(frame, white);
        QVERIFY(ControlForm->isVisible());
        QCOMPARE(MainForm->StatusBar->PanelText(1), QStringLiteral("Qelt Vorrin 3D"));
        QCOMPARE(MainForm->StatusBar->PanelText(0), QString());
    }

    // ToolBar1 and ToolBar3 share the first row, ToolBar2 lies below ToolBar1.
    void bandsInTwoRows() {
        QCOMPARE(MainForm->ControlBar1->RowCount(), 2);
        QCOMPARE(MainForm->ToolBar1->y(), MainForm->ToolBar3->y());
        QVERIFY(MainForm->ToolBar2->y() > MainForm->ToolBar1->y());
        QCOMPARE(MainForm->ToolBar2->x(), MainForm->ToolBar1->x());
        QVERIFY(MainForm->ToolBar3->x() >= MainForm->ToolBar1->x() + MainForm->ToolBar1->width());
        QVERIFY(MainForm->ControlBar1->height() >=
                MainForm->ToolBar2->y() + MainForm->ToolBar2->height());
    }

    void shortcutsWithoutMenuBar_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+N") << "New1" << int(Qt::Key_N);
        QTest::newRow("Ctrl+O") << "Open1" << int(Qt::Key_O);
        QTest::newRow("Ctrl+S") << "Save1" << int(Qt::Key_S);
    }
    void shortcutsWithoutMenuBar() {
        QFETCH(QString, action);
        QFETCH(int, key);
        for (QAction* top : MainForm->MainMenu1->actions())
            QVERIFY(!top->isVisible());
        MakeActive();
        auto* item = MainForm->findChild<QAction*>(action);
        QVERIFY(item);
        QSignalSpy triggered(item, &QAction::triggered);
        MainForm->FOffsetX = 3;
        MainForm->FScale = 2;
        // Open and Save ask for a file: answer with Cancel.
        TestSupport::OnNextModal([](QWidget* modal) { modal->close(); });
        QTest::keyClick(MainForm, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);
        if (action == QLatin1String("New1")) { // New puts the relief back where it started
            QCOMPARE(MainForm->FOffsetX, 0.f);
            QCOMPARE(MainForm->FScale, 1.f);
        }
        TestSupport::CloseModals();
    }

    // The close box, Alt+F4 and Exit each run FormClose once, which saves the settings once, and
    // end the event loop.
    void closing_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("close box") << 0;
        QTest::newRow("Alt+F4") << 1;
        QTest::newRow("Exit button") << 2;
        QTest::newRow("Exit item") << 3;
    }
    void closing() {
        QFETCH(int, way);
        MakeActive();
        SettingsWrites writes;
        MainForm->SaveSettings(); // what one save writes
        const int once = writes.Count();
        QVERIFY(once > 0);
        CloseCounter counter;
        MainForm->installEventFilter(&counter);
        const int result = RunEventLoop([way] {
            switch (way) {
            case 0:
                MainForm->windowHandle()->close();
                break; // what the window manager sends
            case 1:
                QTest::keyClick(MainForm, Qt::Key_F4, Qt::AltModifier);
                break;
            case 2:
                MainForm->CloseButton->click();
                break;
            default:
                MainForm->Exit1->trigger();
                break;
            }
        });
        QCOMPARE(result, 0);
        QCOMPARE(counter.closes, 1);
        QCOMPARE(writes.Count(), once);
        QVERIFY(!MainForm->isVisible());
        MainForm->removeEventFilter(&counter);
    }

    // Resting on a tool button shows its hint in panel 0, never a tooltip; a control without a
    // hint empties the panel.
    void hints_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("CreateButton") << "CreateButton"
                                      << "New project";
        QTest::newRow("OpenButton") << "OpenButton"
                                    << "Open project";
        QTest::newRow("SaveButton") << "SaveButton"
                                    << "Save project";
        QTest::newRow("CloseButton") << "CloseButton"
                                     << "Exit";
        QTest::newRow("MoveButton") << "MoveButton"
                                    << "Move object (left, right, top, bottom)";
        QTest::newRow("NearFarButton") << "NearFarButton"
                                       << "Move object (Near, far)";
        QTest::newRow("RotateButton") << "RotateButton"
                                      << "Rotate object";
    }
    void hints() {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        auto* b = MainForm->findChild<QToolButton*>(button);
        QVERIFY(b);
        // The General control window stays on top: keep it off the bars.
        ControlForm->move(MainForm->frameGeometry().right() + 20, 300);
        // The real pointer of this test's own display, so that the X server sends the crossings.
        const QPoint centre =
            MainForm->mapToGlobal(QPoint(MainForm->width() / 2, MainForm->height() / 2));
        QCursor::setPos(centre);
        QTest::qWait(50);
        QCursor::setPos(b->mapToGlobal(b->rect().center()));
        QTRY_COMPARE(MainForm->StatusBar->PanelText(0), hint);
        QTest::qWait(1200); // longer than the tooltip delay
        QVERIFY(!QToolTip::isVisible());
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCursor::setPos(centre); // the drawing area has no hint
        QTRY_COMPARE(MainForm->StatusBar->PanelText(0), QString());
        // Nor has the control bar around the buttons, which the pointer reaches without
        // entering anything new.
        QCursor::setPos(b->mapToGlobal(b->rect().center()));
        QTRY_COMPARE(MainForm->StatusBar->PanelText(0), hint);
        QCursor::setPos(MainForm->ControlBar1->mapToGlobal(
            QPoint(MainForm->ControlBar1->width() - 5, MainForm->ControlBar1->height() / 2)));
        QTRY_COMPARE(MainForm->StatusBar->PanelText(0), QString());
    }

    // Highlighting a menu item, by the keyboard or by the pointer, shows the item's hint in
    // panel 0; an item without a hint empties it.
    void menuItemHints() {
        ControlForm->move(MainForm->frameGeometry().right() + 20, 300);
        const QMap<QString, QString> hints = {{"New1", "New project"},
                                              {"Open1", "Open project"},
                                              {"Save1", "Save project"},
                                              {"SaveAs1", "Save as .. current project"},
                                              {"Exit1", "Exit"},
                                              {"Generalcontrol1", ""},
                                              {"Fogcontrol1", ""},
                                              {"Help1", "How to use"},
                                              {"About3", ""}};
        QStringList highlighted, wrong;
        std::function<void(QMenu*)> check = [&](QMenu* menu) {
            QAction* item = menu->activeAction();
            if (!item)
                return;
            highlighted << item->objectName();
            const QString shown = MainForm->StatusBar->PanelText(0);
            if (shown != hints.value(item->objectName(), "?"))
                wrong << item->objectName() + ": '" + shown + "'";
        };
        // Each open menu runs its own loop, so the walk goes in steps of a timer, each in the loop
        // of the menu then open: a step waits for its menu and returns true once it is done.
        auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        auto in = [&](const char* name, std::function<void(QMenu*)> act) {
            return [=]() {
                QMenu* menu = popup();
                if (!menu || menu->objectName() != QLatin1String(name))
                    return false;
                act(menu);
                return true;
            };
        };
        auto key = [](Qt::Key k) { return [k](QMenu* menu) { QTest::keyClick(menu, k); }; };
        auto point = [](QAction* item) {
            return [item](QMenu* menu) {
                QCursor::setPos(menu->mapToGlobal(menu->actionGeometry(item).center()));
            };
        };
        QList<std::function<bool()>> steps;
        // File: every item by the keyboard, the separator skipped.
        for (int i = 0; i < 5; ++i)
            steps << in("FileBut1", [&](QMenu* menu) {
                QTest::keyClick(menu, Qt::Key_Down);
                check(menu);
            });
        // Effect, two menus to the right: by the keyboard; neither item has a hint.
        steps << in("FileBut1", key(Qt::Key_Right)) << in("Text1", key(Qt::Key_Right))
              << in("Effect1", [&](QMenu* menu) {
                     QTest::keyClick(menu, Qt::Key_Down);
                     check(menu);
                 });
        // Help: by the pointer, About (no hint) between two visits to Help.
        steps << in("Effect1", key(Qt::Key_Right));
        for (QAction* item : {MainForm->Help1, MainForm->About3, MainForm->Help1})
            steps << in("HalpBut1", point(item)) << [&, item] {
                // Once the pointer's crossing has highlighted the item.
                QMenu* menu = popup();
                if (!menu || menu->activeAction() != item)
                    return false;
                check(menu);
                return true;
            };
        steps << in("HalpBut1", [](QMenu* menu) { menu->close(); });
        QTimer walk;
        QElapsedTimer since;
        since.start();
        connect(&walk, &QTimer::timeout, [&] {
            if (!steps.isEmpty() && steps.first()())
                steps.removeFirst();
            if (steps.isEmpty() || since.elapsed() > 10000) {
                walk.stop();
                if (QWidget* open = QApplication::activePopupWidget())
                    open->close();
            }
        });
        walk.start(100);
        MainForm->FileButton->showMenu(); // returns when the walk moves on to the next menu
        QTRY_VERIFY_WITH_TIMEOUT(!walk.isActive(), 15000);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(highlighted, (QStringList{"New1", "Open1", "Save1", "SaveAs1", "Exit1",
                                           "Generalcontrol1", "Help1", "About3", "Help1"}));
        QCOMPARE(wrong, QStringList());
    }

    // The caption buttons drop their menus as a menu bar does: Right moves to the next menu,
    // pointing at another button opens its menu.
    void captionButtonsActAsAMenuBar() {
        ControlForm->move(MainForm->frameGeometry().right() + 20, 300);
        QStringList opened;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget())
                if (opened.isEmpty() || opened.last() != popup->objectName())
                    opened << popup->objectName();
        });
        watch.start(10);
        QTimer::singleShot(
            150, [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right); });
        QTimer::singleShot(400, [] {
            QWidget* help = MainForm->HelpButton;
            QCursor::setPos(help->mapToGlobal(help->rect().center()));
        });
        QTimer::singleShot(700, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        MainForm->FileButton->showMenu();
        QTRY_COMPARE(opened, (QStringList{"FileBut1", "Text1", "HalpBut1"}));
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // Exactly one of the three is down; pressing the one that is down leaves it down.
    void oneToolDown() {
        QToolButton* tools[] = {MainForm->MoveButton, MainForm->NearFarButton,
                                MainForm->RotateButton};
        auto down = [&] {
            QList<int> d;
            for (int k = 0; k < 3; ++k)
                if (tools[k]->isChecked())
                    d << k;
            return d;
        };
        QCOMPARE(down(), QList<int>{0});
        for (int k : {2, 2, 1, 0, 0}) {
            QTest::mouseClick(tools[k], Qt::LeftButton);
            QCOMPARE(down(), QList<int>{k});
        }
    }
};

VORRIN_QTEST_MAIN(MainWindowTest)
#include "MainWindow_qtest.moc"
