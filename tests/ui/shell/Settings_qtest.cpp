// The remembered layout: defaults of a first run, what a close stores, the maximised state, how
// stored texts are read, and that a failing save still lets the window close.
#include "ui/shell/Application.h"
#include "ui/mainform/ControlBar.h"
#include "support/DesktopKit.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "support/TestSupport.h"
#include "ui/tools/ControlDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QStringList kAllNames = {
    "Width",   "Heigth", "Left",    "Top",    "WinState",        "TB1Left",        "TB1Top",
    "TB2Left", "TB2Top", "TB3Left", "TB3Top", "ControlFormLeft", "ControlFormTop", "DrawInstantly"};

// Asked of the store once, while no test has put a pipe in the file's place: a QSettings reads
// its file as soon as it is made.
QString ConfFile() {
    static const QString name =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Qelt", "Vorrin3D").fileName();
    return name;
}
QString ConfFolder() {
    return QFileInfo(ConfFile()).absolutePath();
}

// Writes the store as the program finds it at start: the lines of its Option group.
void WriteOptions(const QStringList& lines) {
    QDir().mkpath(ConfFolder());
    QFile file(ConfFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Option]\n" + lines.join('\n').toUtf8() + "\n");
}

QMap<QString, QVariant> StoredOptions() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Qelt", "Vorrin3D");
    settings.beginGroup("Option");
    QMap<QString, QVariant> values;
    for (const QString& key : settings.childKeys())
        values.insert(key, settings.value(key));
    return values;
}

mode_t KindOf(const QString& name) {
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

QStringList FolderEntries() {
    QStringList entries =
        QDir(ConfFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// Counts the times a file of that name is made or moved in, in a folder: the store rewrites its
// file by putting a new one in the old one's place.
class FileWrites {
public:
    FileWrites(const QString& folder, const QString& name)
        : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), FName(QFile::encodeName(name)) {
        if (FFd >= 0)
            ::inotify_add_watch(FFd, QFile::encodeName(folder).constData(),
                                IN_CREATE | IN_MOVED_TO);
    }
    ~FileWrites() {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Count() {
        alignas(inotify_event) char buffer[65536];
        ssize_t n;
        while ((n = ::read(FFd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len && FName == event->name)
                    ++FCount;
                p += sizeof(inotify_event) + event->len;
            }
        return FCount;
    }

private:
    int FFd;
    QByteArray FName;
    int FCount = 0;
};

QRect Bounds() {
    return QRect(MainForm->pos(), MainForm->frameGeometry().size());
}

// The window manager frames the window after it is shown; the bounds settle then.
QRect SettledBounds(const QRect& expected) {
    (void)QTest::qWaitFor([&] { return Bounds() == expected; }, 2000);
    return Bounds();
}
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DesktopKit::WindowManager> FWindowManager;

private slots:
    // A window manager frames the windows and keeps their states, as on a desktop.
    void initTestCase() {
        if (!DesktopKit::WindowManager::Available())
            QSKIP("these tests need the openbox window manager");
        FWindowManager = std::make_unique<DesktopKit::WindowManager>();
        QVERIFY(FWindowManager->Start());
    }
    void cleanupTestCase() { FWindowManager.reset(); }
    void init() {
        QFile::remove(ConfFolder()); // a test may have left a file in the folder's place
        QDir(ConfFolder()).removeRecursively();
    }
    void cleanup() {
        if (MainForm)
            TestSupport::StopProgram();
    }

    void firstRunGivesDefaultsAndCloseStoresAllValues() {
        TestSupport::StartProgram();
        QVERIFY(QFileInfo(ConfFile()).isFile()); // the key exists before anything is written
        QCOMPARE(SettledBounds(QRect(10, 10, 600, 400)), QRect(10, 10, 600, 400));
        QCOMPARE(MainForm->windowState(), Qt::WindowNoState);
        QVERIFY(ControlForm->isVisible());
        QCOMPARE(ControlForm->pos(), QPoint(100, 100));
        QVERIFY(!ControlForm->DrawInstantly->isChecked());
        // ToolBar1 and ToolBar3 share the first row, ToolBar2 lies below.
        QCOMPARE(MainForm->ToolBar1->BandTop(), MainForm->ToolBar3->BandTop());
        QVERIFY(MainForm->ToolBar2->BandTop() > MainForm->ToolBar1->BandTop());
        QCOMPARE(MainForm->ToolBar1->BandLeft(), 11);
        QCOMPARE(MainForm->ToolBar2->BandLeft(), 11);
        QCOMPARE(MainForm->ToolBar3->BandLeft(), 348);

        MainForm->close();
        const auto stored = StoredOptions();
        QCOMPARE(QStringList(stored.keys()), [] {
            QStringList names = kAllNames;
            names.sort();
            return names;
        }());
        const QMap<QString, QString> expected = {
            {"Width", "600"},
            {"Heigth", "400"},
            {"Left", "10"},
            {"Top", "10"},
            {"WinState", "0"},
            {"TB1Left", "11"},
            {"TB1Top", QString::number(MainForm->ToolBar1->BandTop())},
            {"TB2Left", "11"},
            {"TB2Top", QString::number(MainForm->ToolBar2->BandTop())},
            {"TB3Left", "348"},
            {"TB3Top", QString::number(MainForm->ToolBar1->BandTop())},
            {"ControlFormLeft", "100"},
            {"ControlFormTop", "100"},
            {"DrawInstantly", "0"},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QCOMPARE(stored.value(it.key()).typeId(), QMetaType::QString);
            QCOMPARE(stored.value(it.key()).toString(), it.value());
        }
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    // A stored layout is applied, and a close stores it again unchanged, hidden tool window too.
    void storedLayoutSurvivesARun() {
        const QStringList lines = {
            "Width=700",          "Heigth=500",     "Left=40",   "Top=30",
            "WinState=0",         "TB1Left=11",     "TB1Top=28", "TB2Left=11",
            "TB2Top=2",           "TB3Left=250",    "TB3Top=28", "ControlFormLeft=321",
            "ControlFormTop=123", "DrawInstantly=1"};
        WriteOptions(lines);
        TestSupport::StartProgram();
        QCOMPARE(SettledBounds(QRect(40, 30, 700, 500)), QRect(40, 30, 700, 500));
        QCOMPARE(ControlForm->pos(), QPoint(321, 123));
        QVERIFY(ControlForm->DrawInstantly->isChecked());
        QCOMPARE(MainForm->ToolBar2->BandTop(), 2);
        QCOMPARE(MainForm->ToolBar1->BandTop(), 28);
        QCOMPARE(MainForm->ToolBar3->BandTop(), 28);
        QCOMPARE(MainForm->ToolBar3->BandLeft(), 250);
        ControlForm->hide();
        MainForm->close();
        const auto stored = StoredOptions();
        for (const QString& line : lines) {
            const QString name = line.section('=', 0, 0);
            QCOMPARE(stored.value(name).toString(), line.section('=', 1));
        }
    }

    void closingMaximisedKeepsTheNormalBounds() {
        WriteOptions({"Width=640", "Heigth=480", "Left=40", "Top=50"});
        TestSupport::StartProgram();
        QCOMPARE(SettledBounds(QRect(40, 50, 640, 480)), QRect(40, 50, 640, 480));
        MainForm->showMaximized();
        QVERIFY(QTest::qWaitFor([] { return MainForm->width() > 640; }));
        MainForm->close();
        auto stored = StoredOptions();
        QCOMPARE(stored.value("WinState").toString(), "2");
        QCOMPARE(stored.value("Width").toString(), "640");
        QCOMPARE(stored.value("Heigth").toString(), "480");
        QCOMPARE(stored.value("Left").toString(), "40");
        QCOMPARE(stored.value("Top").toString(), "50");
        TestSupport::StopProgram();

        TestSupport::StartProgram();
        QVERIFY(MainForm->windowState() & Qt::WindowMaximized);
        QVERIFY(MainForm->width() > 640);
        MainForm->showNormal();
        QCOMPARE(SettledBounds(QRect(40, 50, 640, 480)), QRect(40, 50, 640, 480));
    }

    void storedTextsAreReadAsIntegers_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << "\"\"" << 600;
        QTest::newRow("trailing blank") << "\"5 \"" << 600;
        QTest::newRow("letters") << "abc" << 600;
        QTest::newRow("too large") << "4294967296" << 600;
        QTest::newRow("leading blank") << "\" 500\"" << 500;
        QTest::newRow("dollar hex") << "$1F4" << 500;
        QTest::newRow("0x hex") << "0x1F4" << 500;
    }
    void storedTextsAreReadAsIntegers() {
        QFETCH(QString, stored);
        QFETCH(int, width);
        WriteOptions({"Width=" + stored});
        TestSupport::StartProgram();
        QCOMPARE(SettledBounds(QRect(10, 10, width, 400)), QRect(10, 10, width, 400));
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void booleansAreAnythingButZero_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("2") << QStringList{"DrawInstantly=2"} << true;
        QTest::newRow("-1") << QStringList{"DrawInstantly=-1"} << true;
        QTest::newRow("0") << QStringList{"DrawInstantly=0"} << false;
        QTest::newRow("missing") << QStringList{"Width=600"} << false;
        QTest::newRow("not a number") << QStringList{"DrawInstantly=yes"} << false;
    }
    void booleansAreAnythingButZero() {
        QFETCH(QStringList, lines);
        QFETCH(bool, ticked);
        WriteOptions(lines);
        TestSupport::StartProgram();
        QCOMPARE(ControlForm->DrawInstantly->isChecked(), ticked);
    }

    void negativePositionsAreAppliedAsTheyAre() {
        WriteOptions({"Left=-50", "Top=-20", "ControlFormLeft=-30", "ControlFormTop=-40"});
        TestSupport::StartProgram();
        QCOMPARE(SettledBounds(QRect(-50, -20, 600, 400)), QRect(-50, -20, 600, 400));
        QCOMPARE(ControlForm->pos(), QPoint(-30, -40));
    }

    void windowStateOutsideItsRangeIsNormal() {
        WriteOptions({"WinState=7"});
        TestSupport::StartProgram();
        QCOMPARE(MainForm->windowState(), Qt::WindowNoState);
        QVERIFY(ControlForm->isVisible());
    }

    // A value that is not a text stops the loading there; the main window is shown all the same.
    void valueOfAnotherTypeStopsLoading_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("list") << "TB1Left=1, 2";
        QTest::newRow("point") << "TB1Left=@Point(1 2)";
        QTest::newRow("bytes") << "TB1Left=@ByteArray(5)";
    }
    void valueOfAnotherTypeStopsLoading() {
        QFETCH(QString, line);
        WriteOptions({"Width=700", line, "DrawInstantly=1"});
        TestSupport::StartProgram();
        QCOMPARE(TestSupport::Messages(), QStringList{"Invalid data type for 'TB1Left'"});
        QVERIFY(MainForm->isVisible());
        // Read before the fault: applied.
        QCOMPARE(SettledBounds(QRect(10, 10, 700, 400)), QRect(10, 10, 700, 400));
        QVERIFY(!ControlForm->DrawInstantly->isChecked()); // after it: not read
        QVERIFY(!ControlForm->isVisible());
    }

    // The error box of a stopped load held open for longer than the frame takes to come: the
    // outer size is still the stored one, and the General control window, whose position was
    // not read, keeps its designed place; a close stores both unchanged.
    void errorBoxHeldOpenKeepsTheStoredBounds() {
        WriteOptions({"Width=700", "Heigth=400", "TB1Left=@Point(1 2)"});
        TestSupport::AnswerMessageBoxes(false);
        TestSupport::OnNextModal(
            [](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                QTest::qWait(4000);
                TestSupport::Messages() << box->text();
                box->accept();
            },
            "QMessageBox");
        TestSupport::StartProgram();
        TestSupport::AnswerMessageBoxes(true);
        QCOMPARE(TestSupport::Messages(), QStringList{"Invalid data type for 'TB1Left'"});
        QCOMPARE(SettledBounds(QRect(10, 10, 700, 400)), QRect(10, 10, 700, 400));
        QCOMPARE(ControlForm->pos(), QPoint(100, 100));
        MainForm->close();
        const auto stored = StoredOptions();
        QCOMPARE(stored.value("Width").toString(), "700");
        QCOMPARE(stored.value("Heigth").toString(), "400");
        QCOMPARE(stored.value("ControlFormLeft").toString(), "100");
        QCOMPARE(stored.value("ControlFormTop").toString(), "100");
    }

    // The store refuses the writes: the message is shown, and the window closes all the same.
    void failingSaveStillCloses_data() {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("file cannot be written") << false << "Failed to set data for 'Width'";
        QTest::newRow("folder cannot be made") << true << "Failed to create key Option";
    }
    void failingSaveStillCloses() {
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, message);
        TestSupport::StartProgram();
        if (folderIsAFile) {
            QVERIFY(QDir(ConfFolder()).removeRecursively());
            QFile blocker(ConfFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            // The file's place is taken by a folder, which no write can replace.
            QVERIFY(QFile::remove(ConfFile()));
            QVERIFY(QDir().mkpath(ConfFile() + "/x"));
        }
        MainForm->close();
        QCOMPARE(TestSupport::Messages(), QStringList{message});
        QVERIFY(!MainForm->isVisible());
        QFile::remove(ConfFolder());
    }

    // A settings file linked to the null device switches the store off: the defaults, no word,
    // and the link and the device stay as they were (no file, no lock left beside them).
    void nullDeviceSwitchesTheStoreOffQuietly() {
        QVERIFY(QDir().mkpath(ConfFolder()));
        QVERIFY(QFile::link("/dev/null", ConfFile()));
        TestSupport::StartProgram();
        QCOMPARE(SettledBounds(QRect(10, 10, 600, 400)), QRect(10, 10, 600, 400));
        QVERIFY(ControlForm->isVisible());
        MainForm->move(50, 60);
        MainForm->close();
        QVERIFY(TestSupport::Messages().isEmpty());
        QCOMPARE(KindOf(ConfFile()), mode_t(S_IFLNK));
        QCOMPARE(QFile::symLinkTarget(ConfFile()), QString("/dev/null"));
        QCOMPARE(KindOf("/dev/null"), mode_t(S_IFCHR));
        QCOMPARE(FolderEntries(), QStringList{"Vorrin3D.conf"});
    }

    // A pipe in the settings file's place is never read (the start would wait for it): the
    // defaults, with a message naming it. A close writes the layout into it when a program reads
    // it, and says it cannot when none does; the pipe stays a pipe.
    void pipeIsNotReadAndTakesTheLayoutOnlyWithAReader_data() {
        QTest::addColumn<bool>("reader");
        QTest::newRow("read") << true;
        QTest::newRow("nobody reads") << false;
    }
    void pipeIsNotReadAndTakesTheLayoutOnlyWithAReader() {
        QFETCH(bool, reader);
        QVERIFY(QDir().mkpath(ConfFolder()));
        const QString pipe = ConfFolder() + "/pipe";
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, ConfFile()));
        TestSupport::StartProgram();
        QCOMPARE(TestSupport::Messages(), QStringList{"Cannot open file " + ConfFile()});
        QCOMPARE(SettledBounds(QRect(10, 10, 600, 400)), QRect(10, 10, 600, 400));
        QVERIFY(ControlForm->isVisible());

        // The reading end is opened before the close, and read after it: the layout is small.
        const int fd =
            reader ? ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK) : -1;
        QCOMPARE(fd >= 0, reader);
        TestSupport::Messages().clear();
        MainForm->close();
        QByteArray read;
        if (reader) {
            char chunk[4096];
            ssize_t n;
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
                read.append(chunk, n);
            ::close(fd);
            QVERIFY(TestSupport::Messages().isEmpty());
            const QStringList lines = QString::fromLatin1(read).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.value(0), QString("[Option]"));
            QCOMPARE(lines.size(), 1 + kAllNames.size());
            QVERIFY(lines.contains("Width=600"));
            QVERIFY(lines.contains("ControlFormLeft=100"));
        } else {
            QCOMPARE(TestSupport::Messages(), QStringList{"Cannot create file " + ConfFile()});
        }
        QCOMPARE(KindOf(pipe), mode_t(S_IFIFO));
        QCOMPARE(KindOf(ConfFile()), mode_t(S_IFLNK));
        QCOMPARE(FolderEntries(), (QStringList{"Vorrin3D.conf", "pipe"}));
    }

    // A close writes the file once with every value, however many other keys it holds (a sync
    // per value would rewrite all of them each time).
    void closeWritesTheFileOnceKeepingEveryKey() {
        QStringList lines = {"Width=700"};
        for (int i = 0; i < 20000; ++i)
            lines << QStringLiteral("Other%1=%1").arg(i);
        WriteOptions(lines);
        TestSupport::StartProgram();
        QCOMPARE(SettledBounds(QRect(10, 10, 700, 400)), QRect(10, 10, 700, 400));
        FileWrites writes(ConfFolder(), "Vorrin3D.conf");
        MainForm->close();
        QCOMPARE(writes.Count(), 1);
        const auto stored = StoredOptions();
        QCOMPARE(stored.size(), 20000 + kAllNames.size());
        for (const QString& name : kAllNames)
            QVERIFY2(stored.contains(name), qPrintable(name));
        QCOMPARE(stored.value("Width").toString(), QString("700"));
        QCOMPARE(stored.value("Other0").toString(), QString("0"));
        QCOMPARE(stored.value("Other19999").toString(), QString("19999"));
    }

    // Root saving the layout of another user (a home kept by sudo) leaves the file that user's.
    void aFileSavedByRootKeepsItsOwnerAndMode() {
        if (::geteuid() != 0)
            QSKIP("only root can save over another user's file");
        WriteOptions({"DrawInstantly=1"});
        const QByteArray name = QFile::encodeName(ConfFile());
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0); // nobody
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        TestSupport::StartProgram();
        MainForm->close();
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(after.st_gid, gid_t(65534));
        QCOMPARE(after.st_mode & 07777, 0640u);
        QCOMPARE(StoredOptions().value("DrawInstantly").toString(), QString("1"));
    }
};

VORRIN_QTEST_MAIN(SettingsTest)
#include "Settings_qtest.moc"
