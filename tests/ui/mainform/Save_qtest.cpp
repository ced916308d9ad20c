// Save and Save As on the real windows: the save dialog, the writer each name gets, the tool
// windows around the snapshot, the JPEG option dialog, and what a cancelled or failed save leaves.
#include "support/TestSupport.h"

#include "ui/mainform/ControlBar.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/StatusBar.h"
#include "base/DisplayDepth.h"
#include "ui/save/SaveJPEGDlg.h"
#include "ui/save/SavePictureDialog.h"
#include "ui/mainform/Snapshot.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/FogDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A picture with a few colours, so that the relief and the snapshot have something to show.
void MakeScene() {
    QImage picture(24, 12, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 22; ++x)
            picture.setPixel(x, y, x < 12 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    MainForm->ModelPicture() = picture;
    MainForm->BuildModel();
    MainForm->DrawScene();
}

// The drawing area between the bars as the X server shows it now.
QImage ScreenDrawingArea() {
    return TestSupport::Screen().copy(SnapshotRect(*MainForm));
}

// Where the scene of MakeScene shows in the drawing area, worked out from the projection alone. At
// rest and in perspective, the model origin lies at the centre of the viewport, which has the
// window's outer size and its lower-left corner at the client area's. The front faces of the
// blocks lie 25 units from the eye (30 less the depth of 5), where one unit to the right is
// cot(30°) / 1.5 / 25 of half the viewport's width and one unit down cot(30°) / 25 of half its
// height. Each sample lies several pixels inside its face, or well clear of the relief.
struct TReliefSample {
    QPoint at; // in the drawing area, row 0 just below the control bar
    QRgb colour;
};

QList<TReliefSample> ExpectedRelief() {
    const double cot30 = 1.7320508075688772;
    const QSize viewport = MainForm->frameGeometry().size();
    const int clientHeight = MainForm->height();
    const int top = MainForm->ControlBar1->height();
    auto at = [&](double x, double y) {
        const double column = viewport.width() / 2.0 * (1 + cot30 / 1.5 * x / 25);
        const double fromBottom = viewport.height() / 2.0 * (1 - cot30 * y / 25);
        return QPoint(int(column), clientHeight - 1 - int(fromBottom) - top);
    };
    // Picture pixel (j, i) covers x from j / 10 and y from i / 10: red columns 2 to 11, blue
    // columns 12 to 21, rows 2 to 9.
    const QRgb red = qRgb(200, 30, 30), blue = qRgb(30, 30, 200), white = qRgb(255, 255, 255);
    return {{at(0.7, 0.6), red},   {at(1.7, 0.6), blue},   {at(1.2, -1.0), white},
            {at(1.2, 2.0), white}, {at(-1.0, 0.6), white}, {at(3.5, 0.6), white}};
}

// Checks a saved picture against ExpectedRelief, each channel within `tolerance`.
void VerifyRelief(const QImage& picture, int tolerance) {
    for (const TReliefSample& sample : ExpectedRelief()) {
        QVERIFY2(picture.rect().contains(sample.at), "the sample lies outside the picture");
        const QRgb p = picture.pixel(sample.at);
        const bool close = std::abs(qRed(p) - qRed(sample.colour)) <= tolerance &&
                           std::abs(qGreen(p) - qGreen(sample.colour)) <= tolerance &&
                           std::abs(qBlue(p) - qBlue(sample.colour)) <= tolerance;
        QVERIFY2(close, qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                       .arg(sample.at.x())
                                       .arg(sample.at.y())
                                       .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                       .arg(sample.colour & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
    }
}

// Mean difference per channel of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
        }
    return total / (3.0 * x.width() * x.height());
}

// Closes a modal dialog that a failed check left open, so that the test fails instead of hanging.
struct RejectOnExit {
    QWidget* modal;
    ~RejectOnExit() {
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    }
};

// Answers the JPEG option dialog when it opens: `setup` runs first, then Ok or Cancel.
void AnswerJpegDialog(bool ok, std::function<void(TSaveJPEGForm*)> setup = {}) {
    TestSupport::OnNextModal(
        [ok, setup](QWidget* modal) {
            RejectOnExit guard{modal};
            auto* form = qobject_cast<TSaveJPEGForm*>(modal);
            QVERIFY(form);
            if (setup)
                setup(form);
            QTest::mouseClick(ok ? form->Button1 : form->Button2, Qt::LeftButton);
        },
        "TSaveJPEGForm");
}

// Counts the hide events a window receives.
class HideCounter : public QObject {
public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

} // namespace

class SaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir* FDir = nullptr;
    QString Path(const QString& name) const { return FDir->filePath(name); }

private slots:
    void init() {
        FDir = new QTemporaryDir;
        TestSupport::StartProgram();
        // A window manager may still resize the new window; the snapshot needs it settled.
        for (QSize last; last != MainForm->size();) {
            last = MainForm->size();
            QTest::qWait(150);
        }
        MakeScene();
    }

    void cleanup() {
        TestSupport::StopProgram();
        delete FDir;
    }

    void firstSaveOpensTheDialogAndCancelChangesNothing() {
        HideCounter counter;
        ControlForm->installEventFilter(&counter);
        QVERIFY(ControlForm->isVisible());
        QStringList shown;
        bool checked = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            RejectOnExit guard{modal};
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("bmp"));
            QVERIFY(dialog->isSizeGripEnabled());
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(combo);
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(combo->currentIndex(), 0);
            QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("PicturePreview")));
            checked = true;
            dialog->reject();
        });
        MainForm->Save1->trigger();
        QVERIFY(checked);
        const QStringList table = {
            "All (*.jpg;*.jpeg;*.gif;*.bmp;*.ico;*.emf;*.wmf)",
            "JPEG Image File (*.jpg)",
            "JPEG Image File (*.jpeg)",
            "GIF Image (*.gif)",
            "Bitmaps (*.bmp)",
            "Icons (*.ico)",
            "Enhanced Metafiles (*.emf)",
            "Metafiles (*.wmf)",
        };
        QCOMPARE(shown, table);
        QVERIFY(MainForm->FFileName.isEmpty());
        QCOMPARE(counter.hides, 0);
        QVERIFY(ControlForm->isVisible());
        QVERIFY(!FogForm->isVisible());
        QVERIFY(TestSupport::Messages().isEmpty());
        ControlForm->removeEventFilter(&counter);
    }

    void theDialogFiltersAndRemembersTheNameAndRow() {
        WriteFile(Path("a.jpg"), "x");
        WriteFile(Path("b.gif"), "x");
        WriteFile(Path("c.txt"), "x");
        // A name typed without an extension gets ".bmp"; choosing the GIF row first.
        TestSupport::OnNextModal([&](QWidget* modal) {
            RejectOnExit guard{modal};
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(FDir->path());
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(combo && edit);
            // The file list shows what the row lists: every picture file for "All".
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            QVERIFY(list);
            auto listed = [list] {
                QStringList names;
                const QModelIndex root = list->rootIndex();
                for (int i = 0; i < list->model()->rowCount(root); ++i)
                    names << list->model()->index(i, 0, root).data().toString();
                names.sort();
                return names;
            };
            // Rows are chosen with the keyboard, as a user may: Home, then Down to the row.
            auto choose = [combo](int row) {
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = 0; i < row; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
                QCOMPARE(combo->currentIndex(), row);
            };
            QTRY_COMPARE(listed(), (QStringList{"a.jpg", "b.gif"}));
            choose(3);
            QTRY_COMPARE(listed(), QStringList{"b.gif"});
            // A row only narrows the list: the typed name keeps its extension, whatever the row
            // (Qt would put the row's first extension on it, and with it choose another writer).
            edit->setText(QStringLiteral("keep.gif"));
            choose(0);
            QCOMPARE(edit->text(), QStringLiteral("keep.gif"));
            QTRY_COMPARE(listed(), (QStringList{"a.jpg", "b.gif"}));
            choose(3);
            QCOMPARE(edit->text(), QStringLiteral("keep.gif"));
            edit->setText(QStringLiteral("keep.png"));
            choose(4); // Bitmaps
            QCOMPARE(edit->text(), QStringLiteral("keep.png"));
            edit->setText(QStringLiteral("keep.gif"));
            choose(0); // All, then All again
            choose(0);
            QCOMPARE(edit->text(), QStringLiteral("keep.gif"));
            choose(3);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("picture"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        MainForm->SaveAs1->trigger();
        QCOMPARE(MainForm->FFileName, Path("picture.bmp"));
        QVERIFY(FileBytes(Path("picture.bmp")).startsWith("BM"));

        // The next time: the last name in the name field, the last row selected.
        QString offered;
        int row = -1;
        TestSupport::OnNextModal([&](QWidget* modal) {
            RejectOnExit guard{modal};
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QTest::qWait(100);
            offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            row = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentIndex();
            dialog->reject();
        });
        MainForm->SaveAs1->trigger();
        QCOMPARE(offered, QStringLiteral("picture.bmp"));
        QCOMPARE(row, 3);
        QCOMPARE(MainForm->FFileName, Path("picture.bmp"));
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void theExtensionChoosesTheWriter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray bmp("BM"), jpeg("\xFF\xD8\xFF"), gif("GIF8"), png("\x89PNG\r\n\x1A\n");
        auto row = [](const char* tag, const QString& typed, const QByteArray& magic) {
            QTest::newRow(tag) << typed << typed << magic;
        };
        row("bmp", "picture.bmp", bmp);
        row("Bmp", "picture.Bmp", bmp);
        row("jpg", "picture.jpg", jpeg);
        row("JPG", "picture.JPG", jpeg);
        row("Jpg", "picture.Jpg", jpeg);
        row("jpeg", "picture.jpeg", jpeg);
        row("JPEG", "picture.JPEG", jpeg);
        row("JpeG", "picture.JpeG", jpeg);
        row("jpe", "picture.jpe", gif);
        row("jpegs", "picture.jpegs", gif);
        row("jpeg before jpg", "picture.jpeg.jpg", jpeg);
        row("jpg before gif", "picture.jpg.gif", gif);
        row("gif", "picture.gif", gif);
        row("png", "picture.png", png);
        row("PNG", "picture.PNG", png);
        row("ico before png", "picture.ico.png", png);
        row("pngs", "picture.pngs", gif);
        row("another kind", "picture.txt", gif);
        row("unwritable kind in the folder", "folder.ico/picture.gif", gif);
        // The dialog puts ".bmp" on a name typed without an extension.
        QTest::newRow("none") << "picture"
                              << "picture.bmp" << bmp;
        QTest::newRow("dot in folder") << "folder.jpg/picture"
                                       << "folder.jpg/picture.bmp" << bmp;
    }

    void theExtensionChoosesTheWriter() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QByteArray, magic);
        const QString file = Path(saved);
        QDir().mkpath(QFileInfo(file).path());
        // An existing file is replaced without a question.
        WriteFile(file, "an older file of that name");
        const bool jpeg = magic.startsWith('\xFF');
        if (jpeg)
            AnswerJpegDialog(true, [](TSaveJPEGForm* f) { f->CompressQual->setValue(100); });
        // The General control window would lie over the drawing area on screen after the save.
        ControlForm->hide();
        TestSupport::AnswerFileDialog(Path(typed));
        MainForm->SaveAs1->trigger();
        QVERIFY2(TestSupport::Messages().isEmpty(), qPrintable(TestSupport::Messages().join("; ")));
        QCOMPARE(MainForm->FFileName, file);
        const QByteArray bytes = FileBytes(file);
        QVERIFY2(bytes.startsWith(magic), bytes.left(8).toHex().constData());

        // The picture read back is the relief where the projection puts it, and the drawing area
        // as the screen shows it: pixel for pixel where the format keeps every colour, closely at
        // JPEG quality 100.
        const QImage written = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(written.size(), SnapshotRect(*MainForm).size());
        VerifyRelief(written, jpeg ? 16 : 0);
        // (The screen may take a moment to show the last frame whole.)
        if (jpeg)
            QTRY_VERIFY_WITH_TIMEOUT(MeanDifference(written, ScreenDrawingArea()) < 2.0, 3000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(ScreenDrawingArea(), written, 3000);
    }

    // A name of a picture kind the program cannot write is refused as the dialog returns: nothing
    // is written or hidden, and the name is not kept, so Save asks for one again.
    void aNameOfAKindThatCannotBeWrittenIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("ico") << "picture.ico"
                             << ".ico";
        QTest::newRow("ICO") << "picture.ICO"
                             << ".ICO";
        QTest::newRow("cur") << "picture.cur"
                             << ".cur";
        QTest::newRow("emf") << "picture.emf"
                             << ".emf";
        QTest::newRow("wmf") << "picture.Wmf"
                             << ".Wmf";
        QTest::newRow("tif") << "picture.tif"
                             << ".tif";
        QTest::newRow("tiff") << "picture.TIFF"
                              << ".TIFF";
        QTest::newRow("webp") << "picture.webp"
                              << ".webp";
        QTest::newRow("svg") << "picture.svg"
                             << ".svg";
        QTest::newRow("png before ico") << "picture.png.ico"
                                        << ".ico";
    }

    void aNameOfAKindThatCannotBeWrittenIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const QString file = Path(name);
        WriteFile(file, "keep me");
        FogForm->show();
        QVERIFY(ControlForm->isVisible());
        HideCounter controlHides, fogHides;
        ControlForm->installEventFilter(&controlHides);
        FogForm->installEventFilter(&fogHides);

        TestSupport::AnswerFileDialog(file);
        MainForm->Save1->trigger(); // the first Save asks for the name
        ControlForm->removeEventFilter(&controlHides);
        FogForm->removeEventFilter(&fogHides);
        QCOMPARE(TestSupport::Messages(),
                 QStringList{QStringLiteral("Vorrin 3D cannot write %1 pictures. Use .bmp, .jpg, "
                                            ".gif or .png.")
                                 .arg(extension)});
        QCOMPARE(FileBytes(file), QByteArray("keep me"));
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files), QStringList{name});
        QCOMPARE(controlHides.hides, 0);
        QCOMPARE(fogHides.hides, 0);
        QVERIFY(ControlForm->isVisible() && FogForm->isVisible());
        QVERIFY(MainForm->FFileName.isEmpty());

        bool asked = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            asked = qobject_cast<QFileDialog*>(modal) != nullptr;
            modal->close();
        });
        MainForm->Save1->trigger();
        QVERIFY(asked);
        QCOMPARE(TestSupport::Messages().size(), 1);
    }

    void aBitmapTakesTheDisplaysDepth() {
        // On a 16-bit display the BMP file holds 16 bits per pixel, rows padded to 4 bytes.
        SetDisplayDepth(16);
        MainForm->FFileName = Path("picture.bmp");
        MainForm->Save1->trigger();
        SetDisplayDepth(32);
        const QByteArray bytes = FileBytes(Path("picture.bmp"));
        const QRect area = SnapshotRect(*MainForm);
        QVERIFY(bytes.size() > 54);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(16));
        const int rowSize = (area.width() * 16 + 31) / 32 * 4;
        QCOMPARE(bytes.size(), 54 + rowSize * area.height());
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void toolWindowsComeBackAsTheyWereAndStayOutOfThePicture_data() {
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("fog");
        QTest::newRow("control shown, fog hidden") << true << false;
        QTest::newRow("control hidden, fog shown") << false << true;
    }

    void toolWindowsComeBackAsTheyWereAndStayOutOfThePicture() {
        QFETCH(bool, control);
        QFETCH(bool, fog);
        ControlForm->setVisible(control);
        FogForm->setVisible(fog);
        // Both lie over the drawing area.
        const QPoint centre = MainForm->mapToGlobal(MainForm->rect().center());
        ControlForm->move(centre - QPoint(60, 40));
        FogForm->move(centre - QPoint(20, 20));
        QTest::qWait(100);

        bool hiddenDuring = false;
        QSize expected;
        AnswerJpegDialog(true, [&](TSaveJPEGForm* f) {
            hiddenDuring = !ControlForm->isVisible() && !FogForm->isVisible();
            expected = QSize(MainForm->width(), MainForm->height() - MainForm->StatusBar->height() -
                                                    MainForm->ControlBar1->height());
            f->CompressQual->setValue(100);
        });
        TestSupport::AnswerFileDialog(Path("picture.jpg"));
        MainForm->SaveAs1->trigger();
        QVERIFY(hiddenDuring);
        QCOMPARE(ControlForm->isVisible(), control);
        QCOMPARE(FogForm->isVisible(), fog);

        // The picture is the relief as drawn, the tool windows nowhere in it, as wide as the
        // client area and as high as the client area less the control bar and the status line.
        const QImage written(Path("picture.jpg"));
        QCOMPARE(written.size(), expected);
        VerifyRelief(written, 16);
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void twoBandRowsMakeThePictureOneRowShorter() {
        // All three bands in the first row.
        TControlBar* bar = MainForm->ControlBar1;
        bar->SetBandPosition(MainForm->ToolBar1, 11, TControlBar::FirstRowTop);
        bar->SetBandPosition(MainForm->ToolBar2, 200, TControlBar::FirstRowTop);
        bar->SetBandPosition(MainForm->ToolBar3, 350, TControlBar::FirstRowTop);
        QTest::qWait(50);
        QCOMPARE(bar->RowCount(), 1);
        MainForm->FFileName = Path("one.jpg");
        AnswerJpegDialog(true);
        MainForm->Save1->trigger();
        const int oneRow = QImage(Path("one.jpg")).height();

        // ToolBar3 dragged into a second row.
        bar->SetBandPosition(MainForm->ToolBar3, 11,
                             TControlBar::FirstRowTop + TControlBar::RowSize);
        QTest::qWait(50);
        QCOMPARE(bar->RowCount(), 2);
        MainForm->FFileName = Path("two.jpg");
        AnswerJpegDialog(true);
        MainForm->Save1->trigger();
        QCOMPARE(QImage(Path("two.jpg")).height(), oneRow - TControlBar::RowSize);
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void aRepeatedSaveWritesTheSameFileAndAsksForJpegOptionsAgain() {
        TestSupport::AnswerFileDialog(Path("picture.jpg"));
        AnswerJpegDialog(true, [](TSaveJPEGForm* f) { f->CompressQual->setValue(10); });
        MainForm->SaveAs1->trigger();
        const QByteArray low = FileBytes(Path("picture.jpg"));
        bool asked = false;
        AnswerJpegDialog(true, [&](TSaveJPEGForm* f) {
            asked = true;
            QCOMPARE(f->CompressQual->value(), 10);
            f->CompressQual->setValue(90);
        });
        MainForm->Save1->trigger(); // no file dialog: the name is known
        QVERIFY(asked);
        QVERIFY(FileBytes(Path("picture.jpg")).size() > low.size());
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void cancelledJpegOptionsWriteNothingAndKeepTheSettings() {
        const QString file = Path("picture.jpg");
        WriteFile(file, "keep me");
        AnswerJpegDialog(false, [](TSaveJPEGForm* f) {
            f->CompressQual->setValue(73);
            f->Grayscale->setChecked(true);
            f->Smoothing->setChecked(true);
        });
        TestSupport::AnswerFileDialog(file);
        MainForm->SaveAs1->trigger();
        QCOMPARE(FileBytes(file), QByteArray("keep me"));
        QVERIFY(ControlForm->isVisible());
        QCOMPARE(MainForm->FFileName, file);

        // The title bar's close box cancels too; what was set is there again.
        bool kept = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            RejectOnExit guard{modal};
            auto* f = qobject_cast<TSaveJPEGForm*>(modal);
            QVERIFY(f);
            kept = f->CompressQual->value() == 73 && f->CompQualLabel->text() == "73" &&
                   f->Grayscale->isChecked() && f->Smoothing->isChecked();
            f->close();
        });
        MainForm->Save1->trigger();
        QVERIFY(kept);
        QCOMPARE(FileBytes(file), QByteArray("keep me"));
        QVERIFY(ControlForm->isVisible());

        // Ok now writes a one-component file with those settings.
        AnswerJpegDialog(true);
        MainForm->Save1->trigger();
        const QImage grey(file);
        QVERIFY(!grey.isNull());
        QVERIFY(grey.isGrayscale());
        QVERIFY(TestSupport::Messages().isEmpty());
    }

    void theJpegDialog() {
        TSaveJPEGForm* f = SaveJPEGForm;
        QCOMPARE(f->windowTitle(), QStringLiteral("JPEG option"));
        QCOMPARE(f->size(), QSize(380, 105));
        QCOMPARE(f->minimumSize(), f->maximumSize());
        QCOMPARE(f->Label1->text(), QStringLiteral("Compression quality"));
        QCOMPARE(f->Button1->text(), QStringLiteral("Ok"));
        QCOMPARE(f->Button2->text(), QStringLiteral("Cancel"));
        QCOMPARE(f->Grayscale->text(), QStringLiteral("Grayscale"));
        QCOMPARE(f->Smoothing->text(), QStringLiteral("Smoothing"));
        QVERIFY(!f->Button1->isDefault() && !f->Button1->autoDefault());
        QVERIFY(!f->Button2->isDefault() && !f->Button2->autoDefault());
        QCOMPARE(f->CompressQual->minimum(), 0);
        QCOMPARE(f->CompressQual->maximum(), 100);

        QPoint firstPlace;
        QPoint movedTo;
        bool checked = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            RejectOnExit guard{modal};
            QCOMPARE(modal, f);
            firstPlace = f->pos();
            // Keys: arrows by 1, Page Up and Page Down by 2, the label following each.
            f->CompressQual->setFocus();
            QCOMPARE(f->CompQualLabel->text(), QStringLiteral("50"));
            struct Step {
                Qt::Key key;
                int value;
            } steps[] = {{Qt::Key_Right, 51},    {Qt::Key_Right, 52},    {Qt::Key_Left, 51},
                         {Qt::Key_Up, 52},       {Qt::Key_Down, 51},     {Qt::Key_PageUp, 53},
                         {Qt::Key_PageDown, 51}, {Qt::Key_PageDown, 49}, {Qt::Key_End, 100},
                         {Qt::Key_Home, 0}};
            for (const Step& s : steps) {
                QTest::keyClick(f->CompressQual, s.key);
                QCOMPARE(f->CompressQual->value(), s.value);
                QCOMPARE(f->CompQualLabel->text(), QString::number(s.value));
            }
            // Esc does not close the dialog, nor does Enter away from the buttons.
            QTest::keyClick(f->CompressQual, Qt::Key_Escape);
            QTest::keyClick(f->CompressQual, Qt::Key_Return);
            QTest::qWait(50);
            QVERIFY(f->isVisible());
            f->move(firstPlace + QPoint(40, 30));
            movedTo = f->pos();
            // Enter presses the button that has the focus.
            f->Button2->setFocus();
            QTest::keyClick(f->Button2, Qt::Key_Return);
            checked = true;
        });
        QVERIFY(!f->Execute());
        QVERIFY(checked);

        // Centred on the screen the first time, where it was left the next time.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(firstPlace.x() >= screen.left() && firstPlace.y() >= screen.top());
        QVERIFY(std::abs(firstPlace.x() + 190 - screen.center().x()) < 30);
        QVERIFY(std::abs(firstPlace.y() + 52 - screen.center().y()) < 40);
        QPoint secondPlace;
        TestSupport::OnNextModal([&](QWidget* modal) {
            RejectOnExit guard{modal};
            secondPlace = f->pos();
            f->Button1->setFocus();
            QTest::keyClick(f->Button1, Qt::Key_Enter);
        });
        QVERIFY(f->Execute());
        QCOMPARE(secondPlace, movedTo);
        QCOMPARE(f->Settings().quality, 0);
    }

    void aSaveThatFailsPartWayLeavesTheOldFileWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg") << "picture.jpg";
        QTest::newRow("bmp") << "picture.bmp";
        QTest::newRow("gif") << "picture.gif";
        QTest::newRow("png") << "picture.png";
    }

    void aSaveThatFailsPartWayLeavesTheOldFileWhole() {
        QFETCH(QString, name);
        const QString file = Path(name);
        const QByteArray old(3000, 'o');
        WriteFile(file, old);
        // Files of this process may grow to 512 bytes only: the new picture cannot be written
        // whole.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 512;
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        if (name.endsWith(".jpg"))
            AnswerJpegDialog(true, [](TSaveJPEGForm* f) { f->CompressQual->setValue(100); });
        TestSupport::AnswerFileDialog(file);
        MainForm->SaveAs1->trigger();
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(TestSupport::Messages(), QStringList{"Stream write error"});
        QCOMPARE(FileBytes(file), old);
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files), QStringList{name});
        // The name stays; the tool window is shown again.
        QCOMPARE(MainForm->FFileName, file);
        QVERIFY(ControlForm->isVisible());
    }

    // A file that cannot be created is told, and the tool windows are shown again, then and after
    // the next save. The parent that is a regular file fails for root as well.
    void aFileThatCannotBeCreatedIsToldAndTheWindowsComeBack_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder, jpeg") << "missing/picture.jpg";
        QTest::newRow("missing folder, bmp") << "missing/picture.bmp";
        QTest::newRow("parent is a file, gif") << "file/picture.gif";
        QTest::newRow("parent is a file, png") << "file/picture.png";
    }

    void aFileThatCannotBeCreatedIsToldAndTheWindowsComeBack() {
        QFETCH(QString, name);
        WriteFile(Path("file"), "not a folder");
        const QString file = Path(name);
        FogForm->show();
        QVERIFY(ControlForm->isVisible());
        if (name.endsWith(".jpg"))
            AnswerJpegDialog(true);
        TestSupport::AnswerFileDialog(file);
        MainForm->SaveAs1->trigger();
        QCOMPARE(TestSupport::Messages(), QStringList{"Cannot create file " + file});
        QCOMPARE(MainForm->FFileName, file);
        QVERIFY(ControlForm->isVisible() && FogForm->isVisible());

        TestSupport::Messages().clear();
        TestSupport::AnswerFileDialog(Path("later.bmp"));
        MainForm->SaveAs1->trigger();
        QVERIFY(TestSupport::Messages().isEmpty());
        QVERIFY(FileBytes(Path("later.bmp")).startsWith("BM"));
        QVERIFY(ControlForm->isVisible() && FogForm->isVisible());
    }

    void aDrawingAreaWithoutRowsWritesNothing() {
        const QString file = Path("picture.jpg");
        WriteFile(file, "keep me");
        MainForm->resize(MainForm->width(),
                         MainForm->ControlBar1->height() + MainForm->StatusBar->height());
        QTRY_VERIFY_WITH_TIMEOUT(SnapshotRect(*MainForm).height() <= 0, 2000);
        TestSupport::AnswerFileDialog(file);
        MainForm->SaveAs1->trigger();
        QCOMPARE(TestSupport::Messages().size(), 1);
        QCOMPARE(FileBytes(file), QByteArray("keep me"));
        QVERIFY(ControlForm->isVisible());
    }
};

VORRIN_QTEST_MAIN(SaveTest)
#include "Save_qtest.moc"
