// The help book of an installed program, found beside its executable when the start folder has
// none, and About's links on a desktop that has nothing to open them with.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/help/AboutAddresses.h"
#include "ui/help/AboutDlg.h"
#include "ui/help/Clickable.h"
#include "ui/help/FileOpener.h"
#include "ui/help/HelpBook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void WriteFile(const QString& path, const QByteArray& text,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

QStringList LinesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class HelpInstalledTest : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    void initTestCase() {
        // A start folder with its own book, one without, and an installed layout.
        WriteFile(Path("work/VorrinHelp/index.htm"), "<h1>Own</h1>");
        QDir().mkpath(Path("home"));
        WriteFile(Path("usr/share/vorrin3d/VorrinHelp/index.htm"), "<h1>Installed</h1>");
        QDir().mkpath(Path("usr/bin"));
        QDir().mkpath(Path("elsewhere/bin"));
    }

    void bookLocation_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the start folder's book comes first") << "work"
                                                             << "usr/bin"
                                                             << "work/VorrinHelp/index.htm";
        QTest::newRow("else the installed book") << "home"
                                                 << "usr/bin"
                                                 << "usr/share/vorrin3d/VorrinHelp/index.htm";
        QTest::newRow("neither: the start folder's location") << "home"
                                                              << "elsewhere/bin"
                                                              << "home/VorrinHelp/index.htm";
    }
    void bookLocation() {
        QFETCH(QString, start);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QCOMPARE(HelpBookLocation(Path(start), Path(program)), Path(expected));
    }

    // The start folder and the book are joined as they are when no installed book is there.
    void rootStartFolderKeepsItsDoubledSeparator() {
        QCOMPARE(HelpBookLocation("/", Path("elsewhere/bin")), QString("//VorrinHelp/index.htm"));
    }

    // With no launcher on the path the links say so; with one, they hand it the address.
    void linksWithAndWithoutALauncher() {
        const QByteArray oldPath = qgetenv("PATH");
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        qputenv("PATH", Path("empty-path").toLocal8Bit());
        TestSupport::StartProgram();
        AboutForm->show();
        QTest::mouseClick(AboutForm->MailLabel, Qt::LeftButton);
        QTest::mouseClick(AboutForm->HomePageLabel, Qt::LeftButton);
        const QString mail = QStringLiteral("MailTo:") + QLatin1String(kContactMailAddress);
        QCOMPARE(TestSupport::Messages(),
                 (QStringList{NoProgramToOpen(mail), NoProgramToOpen(kHomePageAddress)}));
        QCOMPARE(TestSupport::Messages().front(),
                 QStringLiteral("Cannot open MailTo:vorrin3d@example.org: no program is set up "
                                "to open it"));

        // A launcher that notes what it was given.
        const QString log = Path("launched.txt");
        WriteFile(Path("launcher/xdg-open"),
                  QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log).toLocal8Bit(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", Path("launcher").toLocal8Bit() + ":" + oldPath);
        TestSupport::Messages().clear();
        QTest::mouseClick(AboutForm->MailLabel, Qt::LeftButton);
        QTest::mouseClick(AboutForm->HomePageLabel, Qt::LeftButton);
        qputenv("PATH", oldPath);
        QCOMPARE(TestSupport::Messages(), QStringList());
        // The launcher runs detached, so its notes come a moment later.
        QTRY_COMPARE(LinesOf(log).size(), 2);
        const QStringList lines = LinesOf(log);
        QVERIFY(lines.contains(QStringLiteral("mailto:") + QLatin1String(kContactMailAddress)));
        QVERIFY(lines.contains(QLatin1String(kHomePageAddress)));
        AboutForm->hide();
        TestSupport::StopProgram();
    }
};

VORRIN_QTEST_MAIN(HelpInstalledTest)
#include "HelpInstalled_qtest.moc"
