// The open dialog's preview pane with hostile files: the dialog keeps answering while a file that
// takes long to read is selected, a new selection is shown without waiting for the old read, and
// a file is read once however often it is selected.
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "base/DisplayDepth.h"
#include "ui/source/OpenPictureDialog.h"
#include "ui/source/PicturePreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

using namespace HostileFiles;

namespace {

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The longest time the event loop went without turning while `body` ran and events were
// processed for `settle` milliseconds after it.
template <class Body> qint64 LongestStall(Body&& body, int settle) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    body();
    QTest::qWait(settle);
    return std::max(longest, clock.elapsed() - last);
}

} // namespace

class PicturePreviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() {
        TestSupport::StopProgram();
        SetDisplayDepth(32);
    }

    void theDialogStaysResponsiveWithAHostileFileSelected() {
        // A GIF of 16384 x 16384 pixels in 100 KB: seconds of work on a palette display.
        SetDisplayDepth(8);
        WriteFile(Path("slow.gif"), GifHeader(16384, 16384) +
                                        GifFrame(0, 0, 16384, 16384, false, 16384ull * 16384) +
                                        Bytes({0x3B}));
        WriteFile(Path("small.bmp"), Bmp24(30, 20, 30 * 20 * 3 + 20 * 2));
        WriteFile(Path("bomb.jpg"), JpegClaiming(30000, 30000));
        bool checked = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            auto* preview = dialog->findChild<TPicturePreview*>();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(preview && edit);
            dialog->setDirectory(dir.path());

            QElapsedTimer typing;
            const qint64 stall = LongestStall(
                [&] {
                    // Typed letter by letter: the slow file is named on the way.
                    for (const char* text : {"s", "sl", "slo", "slow", "slow.", "slow.g", "slow.gi",
                                             "slow.gif", "slow.gif", "slow.gi", "slow.gif"}) {
                        edit->setText(QLatin1String(text));
                        QTest::qWait(10);
                    }
                    QVERIFY(preview->Busy());
                    typing.start();
                    // Moving on: the small file is shown without waiting for the slow one.
                    edit->setText(QStringLiteral("small.bmp"));
                    QTRY_VERIFY_WITH_TIMEOUT(!preview->Busy(), 20000);
                },
                100);
            const qint64 shownAfter = typing.elapsed();
            QCOMPARE(preview->SizeLabel()->text(), QStringLiteral("30 x 20"));
            QVERIFY(preview->PreviewButton()->isEnabled());
            // ... while the slow file, read once, is still being read.
            QThreadPool* pool = qApp->findChild<QThreadPool*>();
            QVERIFY(pool);
            QCOMPARE(pool->activeThreadCount(), 1);

            // The abandoned read ends without replacing what is shown.
            QVERIFY(pool->waitForDone(30000));
            QTest::qWait(50);
            QCOMPARE(preview->SizeLabel()->text(), QStringLiteral("30 x 20"));

            // A file beyond the budget shows nothing, at once.
            edit->setText(QStringLiteral("bomb.jpg"));
            QTRY_VERIFY(!preview->Busy());
            QVERIFY(preview->Picture().isNull());
            QVERIFY(!preview->PreviewButton()->isEnabled());

            std::printf("  longest stall of the dialog %lld ms; small file shown after %lld ms\n",
                        static_cast<long long>(stall), static_cast<long long>(shownAfter));
            // Reading the slow file on the GUI thread would stall it for seconds.
            QVERIFY2(stall < 1500, qPrintable(QString::number(stall)));
            checked = true;
            dialog->reject();
        });
        MainForm->Open1->trigger();
        QVERIFY(checked);
    }

    void aFileIsReadOnceHoweverOftenItIsSelected() {
        WriteFile(Path("one.bmp"), Bmp24(40, 10, 40 * 10 * 3));
        int round = 0;
        for (; round < 2; ++round) {
            bool checked = false;
            TestSupport::OnNextModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                auto* preview = dialog->findChild<TPicturePreview*>();
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                dialog->setDirectory(dir.path());
                if (round == 0) {
                    edit->setText(QStringLiteral("one.bmp"));
                    QVERIFY(preview->Busy());
                    QTRY_VERIFY(!preview->Busy());
                    // Named again (the list and the edit both report it): nothing more is read.
                    preview->ShowFile(Path("one.bmp"));
                    QVERIFY(!preview->Busy());
                } else {
                    // Reopened on the same name: shown without reading it again.
                    preview->ShowFile(Path("one.bmp"));
                    QVERIFY(!preview->Busy());
                }
                QCOMPARE(preview->SizeLabel()->text(), QStringLiteral("40 x 10"));
                checked = true;
                dialog->reject();
            });
            MainForm->Open1->trigger();
            QVERIFY(checked);
        }
    }
};

VORRIN_QTEST_MAIN(PicturePreviewTest)
#include "PicturePreview_qtest.moc"
