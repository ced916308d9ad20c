// Damaged stored layouts: sizes far too large, zero, negative or tiny, and positions far off every
// screen. The program itself is started on them under a window manager: its main window must come
// up visible and within reach, Alt+F4 must end it, and what it stores then must be sane.
#include "support/DesktopKit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Runs a command of the X tools and returns what it printed.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The frame's place and size of the window as the X server has it, and whether it is mapped.
struct WindowInfo {
    bool viewable = false;
    QRect outer;
};
WindowInfo Info(const QString& id) {
    const QString text =
        Run(QStringLiteral("xwininfo"), {QStringLiteral("-frame"), QStringLiteral("-id"), id});
    WindowInfo info;
    info.viewable = text.contains(QStringLiteral("Map State: IsViewable"));
    auto field = [&](const char* name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(text).captured(1).toInt();
    };
    info.outer = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                       field("Width"), field("Height"));
    return info;
}

constexpr QRect kScreen(0, 0, 1280, 1024); // the test display's one screen

bool WithinReach(const QRect& outer) {
    const QRect shown = outer & kScreen;
    return shown.width() >= 48 && shown.height() >= 48;
}

} // namespace

class DamagedSettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DesktopKit::WindowManager> FWindowManager;

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("these tests need xdotool");
        if (!DesktopKit::WindowManager::Available())
            QSKIP("these tests need the openbox window manager");
        FWindowManager = std::make_unique<DesktopKit::WindowManager>();
        QVERIFY(FWindowManager->Start());
    }
    void cleanupTestCase() { FWindowManager.reset(); }

    void theWindowComesUpAndAltF4EndsTheProgram_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("32767 x 32767") << QStringList{"Width=32767", "Heigth=32767"};
        QTest::newRow("20000 x 20000") << QStringList{"Width=20000", "Heigth=20000"};
        QTest::newRow("huge hexadecimal") << QStringList{"Width=$7FFFFFFF", "Heigth=0x7FFFFFFF"};
        QTest::newRow("0 x 0") << QStringList{"Width=0", "Heigth=0"};
        QTest::newRow("1 x 1") << QStringList{"Width=1", "Heigth=1"};
        QTest::newRow("600 x 0") << QStringList{"Width=600", "Heigth=0"};
        QTest::newRow("negative size") << QStringList{"Width=-600", "Heigth=-2147483648"};
        QTest::newRow("far left") << QStringList{"Left=-100000", "Top=10"};
        QTest::newRow("far below") << QStringList{"Left=10", "Top=100000"};
        QTest::newRow("far off both ways")
            << QStringList{"Left=2147483647", "Top=-2147483648", "Width=700", "Heigth=500"};
        QTest::newRow("tool window far off")
            << QStringList{"ControlFormLeft=-100000", "ControlFormTop=100000"};
        QTest::newRow("everything at once")
            << QStringList{"Width=32767", "Heigth=1",   "Left=-100000",
                           "Top=100000",  "WinState=2", "ControlFormLeft=99999"};
    }
    void theWindowComesUpAndAltF4EndsTheProgram() {
        QFETCH(QStringList, lines);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString folder = config.filePath(QStringLiteral("Qelt"));
        QVERIFY(QDir().mkpath(folder));
        {
            QFile file(folder + QStringLiteral("/Vorrin3D.conf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Option]\n" + lines.join('\n').toUtf8() + "\n");
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(VORRIN_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        const QString pid = QString::number(program.processId());

        // The main window, mapped and within reach. Its native window may be made anew while
        // it is first shown, so it is looked for until the same one has been found twice.
        auto find = [&](const char* title) {
            return Run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                        QLatin1String(title)})
                .section(QLatin1Char('\n'), 0, 0);
        };
        QString id;
        WindowInfo info;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QString found = find("^Vorrin 3D$");
                const bool same = !found.isEmpty() && found == id;
                id = found;
                if (!same)
                    return false;
                info = Info(id);
                return info.viewable && WithinReach(info.outer) &&
                       !find("^General control$").isEmpty();
            },
            20000));
        QVERIFY2(
            info.outer.width() <= kScreen.width() && info.outer.height() <= kScreen.height(),
            qPrintable(QStringLiteral("%1 x %2").arg(info.outer.width()).arg(info.outer.height())));
        QTest::qWait(300);

        // Alt+F4 on the main window, as the window manager takes it, ends the program.
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                        id, QStringLiteral("key"), QStringLiteral("alt+F4")});
        QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        // What it stored is sane: the next start comes up the same way without any mend.
        QSettings stored(folder + QStringLiteral("/Vorrin3D.conf"), QSettings::IniFormat);
        stored.beginGroup(QStringLiteral("Option"));
        const QRect bounds(stored.value(QStringLiteral("Left")).toString().toInt(),
                           stored.value(QStringLiteral("Top")).toString().toInt(),
                           stored.value(QStringLiteral("Width")).toString().toInt(),
                           stored.value(QStringLiteral("Heigth")).toString().toInt());
        QVERIFY2(bounds.width() >= 120 && bounds.width() <= kScreen.width() &&
                     bounds.height() >= 80 && bounds.height() <= kScreen.height() &&
                     WithinReach(bounds),
                 qPrintable(QStringLiteral("%1, %2, %3 x %4")
                                .arg(bounds.x())
                                .arg(bounds.y())
                                .arg(bounds.width())
                                .arg(bounds.height())));
        const QRect tool(stored.value(QStringLiteral("ControlFormLeft")).toString().toInt(),
                         stored.value(QStringLiteral("ControlFormTop")).toString().toInt(), 244,
                         164);
        QVERIFY2(WithinReach(tool),
                 qPrintable(QStringLiteral("%1, %2").arg(tool.x()).arg(tool.y())));
    }
};

VORRIN_QTEST_MAIN(DamagedSettingsTest)
#include "DamagedSettings_qtest.moc"
