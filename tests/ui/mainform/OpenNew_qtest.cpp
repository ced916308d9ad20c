// Open and New on the real windows: files of each kind and case of extension, the names and files
// that are refused, what a failure or a cancel leaves, the open dialog itself, and New.
#include "support/DirectJpeg.h"
#include "support/TestSupport.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/source/CreateTextDlg.h"
#include "ui/source/OpenPictureDialog.h"
#include "ui/source/PicturePreview.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/NumericEdit.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>

namespace {

// A picture of two colours: white around a red bar, so that the relief has blocks.
QImage TwoColourPicture(int width = 20, int height = 10) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The bar takes rows 3 to 6 and columns 2 to width - 3. At the default 20 x 10 that is 16 x 4
    // = 64 red pixels, at 40 x 16 it is 36 x 4 = 144. The rows are fixed, so a height below 7
    // would set pixels outside the picture.
    for (int y = 3; y < 7; ++y)
        for (int x = 2; x < width - 2; ++x)
            picture.setPixel(x, y, qRgb(220, 20, 20));
    return picture;
}

// The picture compressed at quality 100 without chroma subsampling, by libjpeg itself.
QByteArray JpegBytes(const QImage& picture) {
    return DirectJpegEncode(picture, {100, false, true});
}

QByteArray BmpBytes(const QImage& picture) {
    // Declared before the buffer that writes into it, so that it outlives the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// QVERIFY expands to a bare return, so the helper must return void. A failure leaves only this
// function: it marks the test as failed, but the calling test runs on. The file closes on return,
// which puts the bytes on disk before the program opens it.
void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The place, scale and rotation of the form as one value. The floats are compared exactly, which
// works because the tests expect copied or reset values, not computed ones.
struct View {
    float offsetX, offsetY, scale, angleX, angleY, angleZ;
    bool operator==(const View&) const = default;
};
View ViewOf(const TMainForm& f) {
    // Filled by position, so the order here must follow the order of the fields in View.
    return {f.FOffsetX, f.FOffsetY, f.FScale, f.FAngleX, f.FAngleY, f.FAngleZ};
}
// Assigns the fields and draws nothing; the new view shows with the next frame, such as the one
// ReliefPixels draws.
void SetView(TMainForm& f, const View& v) {
    f.FOffsetX = v.offsetX;
    f.FOffsetY = v.offsetY;
    f.FScale = v.scale;
    f.FAngleX = v.angleX;
    f.FAngleY = v.angleY;
    f.FAngleZ = v.angleZ;
}

// The number of pixels of the frame that differ from its corner, after drawing a fresh frame.
int ReliefPixels() {
    MainForm->DrawScene();
    const QImage frame = TestSupport::Framebuffer();
    // The reference is the rightmost pixel at half height. The count holds only while the relief
    // stays clear of that spot; an empty scene of one colour gives 0.
    const QRgb background = frame.pixel(frame.width() - 1, frame.height() / 2);
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += frame.pixel(x, y) != background;
    return count;
}

void Open(const QString& fileName) {
    // The answer is set up before the click, because click() runs the connected slots, and with
    // them the dialog, before it returns.
    TestSupport::AnswerFileDialog(fileName);
    MainForm->OpenButton->click();
}

// Each value differs from the view at rest (0, 0, 1, 0, 0, 0) and from the other five, so a field
// that is reset or swapped shows up in a comparison.
const View kMoved{0.5f, -1.25f, 2.0f, 3.0f, -4.0f, 5.0f};

} // namespace

// The folder belongs to the test object, so files written by one test are still there for the
// next. Rows that need a missing file rely on names that no test writes, such as "missing.bmp" and
// "picture".
class OpenNewTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Qt Test calls init and cleanup around each data row as well, so no row inherits the picture
    // or messages of the one before.
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void opensFilesWhateverTheCaseOfTheirExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("photo.JPG") << "photo.JPG";
        QTest::newRow("photo.jpeg") << "photo.jpeg";
        QTest::newRow("photo.Bmp") << "photo.Bmp";
    }
    void opensFilesWhateverTheCaseOfTheirExtension() {
        QFETCH(QString, name);
        const QImage source = TwoColourPicture();
        // The match is case-sensitive and fits the row "photo.Bmp" only; a row named "photo.BMP"
        // would be given JPEG bytes.
        WriteFile(Path(name),
                  name.endsWith(QLatin1String("Bmp")) ? BmpBytes(source) : JpegBytes(source));
        // Besides checking that the program starts without a relief, this draws the empty scene
        // that is captured next for comparison.
        QCOMPARE(ReliefPixels(), 0);
        const QImage empty = TestSupport::Framebuffer();
        SetView(*MainForm, kMoved);

        Open(Path(name));
        // Open draws nothing itself; the repaint that follows shows the new relief.
        QTRY_VERIFY(TestSupport::Framebuffer() != empty);
        QCOMPARE(TestSupport::Messages(), QStringList());
        const QImage& picture = MainForm->ModelPicture();
        QCOMPARE(picture.size(), source.size());
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        // JPEG does not keep colours exactly, hence the margin of 4. Pixel (5, 5) lies inside the
        // bar, which spans columns 2 to 17 and rows 3 to 6.
        QVERIFY(qAbs(qRed(picture.pixel(5, 5)) - 220) <= 4);
        QVERIFY(qAbs(qGreen(picture.pixel(5, 5)) - 20) <= 4);
        // Open changes no view field, and the model was built from the new picture.
        QVERIFY(ViewOf(*MainForm) == kMoved);
        SetView(*MainForm, View{0, 0, 1, 0, 0, 0});
        QVERIFY(ReliefPixels() > 0);
    }

    void refusedFilesLeavePictureModelAndViewAsTheyWere_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: the file is not made
        QTest::addColumn<QString>("message");    // %1 stands for the full name
        QTest::newRow("notes.txt")
            << "notes.txt" << QByteArray("text") << "Unknown picture file extension (.txt)";
        QTest::newRow("NOTES.TXT")
            << "NOTES.TXT" << QByteArray("text") << "Unknown picture file extension (.TXT)";
        // This row and the next expect the same message whether or not the file exists, so a name
        // without an extension is refused for its name, not for its content.
        QTest::newRow("no extension, missing")
            << "picture" << QByteArray() << "Cannot assign a TOleGraphic to a TBitmap";
        QTest::newRow("no extension, present")
            << "picture2" << QByteArray("BM") << "Cannot assign a TOleGraphic to a TBitmap";
        QTest::newRow("ending in a dot")
            << "picture." << QByteArray() << "Cannot assign a TOleGraphic to a TBitmap";
        // Only the last part of the path counts: the ".jpg" of the folder must not be taken for
        // the extension of the file.
        QTest::newRow("dot in the folder name only")
            << "folder.jpg/picture" << QByteArray() << "Cannot assign a TOleGraphic to a TBitmap";
        QTest::newRow("missing file") << "missing.bmp" << QByteArray() << "Cannot open file %1";
        // The bytes do not begin with the marker that starts a JPEG stream, so libjpeg stops with
        // JERR_NO_SOI. The number comes from its header instead of being written out.
        QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray("hello")
                                         << QStringLiteral("JPEG error #%1").arg(int(JERR_NO_SOI));
    }
    void refusedFilesLeavePictureModelAndViewAsTheyWere() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        if (!content.isEmpty())
            WriteFile(Path(name), content);
        const QImage before = TwoColourPicture();
        // ModelPicture() gives a reference, so this replaces the form's picture directly, without
        // Open. The model follows only when BuildModel runs.
        MainForm->ModelPicture() = before;
        MainForm->BuildModel();
        // Counted in the view the program starts with. The last comparison of this test therefore
        // also needs that view to match the one set below.
        const int relief = ReliefPixels();
        QVERIFY(relief > 0);
        SetView(*MainForm, View{0, 0, 1, 0, 0, 0});

        Open(Path(name));
        // Only the "Cannot open file" row has a place for the name; arg() on a text without a
        // marker would print a warning.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(Path(name));
        QCOMPARE(TestSupport::Messages(), QStringList{message});
        QCOMPARE(MainForm->ModelPicture(), before);
        QVERIFY(ViewOf(*MainForm) == (View{0, 0, 1, 0, 0, 0}));
        QCOMPARE(ReliefPixels(), relief);
    }

    void emptyBitmapFileEmptiesThePictureButKeepsTheView() {
        // Writing no bytes still creates the file. It needs a test of its own, because in the
        // table above empty content means that no file is made.
        WriteFile(Path("empty.bmp"), QByteArray());
        MainForm->ModelPicture() = TwoColourPicture();
        MainForm->BuildModel();
        SetView(*MainForm, kMoved);
        Open(Path("empty.bmp"));
        QCOMPARE(TestSupport::Messages(), QStringList());
        QVERIFY(MainForm->ModelPicture().isNull());
        QVERIFY(ViewOf(*MainForm) == kMoved);
        // The old relief must go too: a picture emptied without a new build would still draw the
        // old blocks.
        QCOMPARE(ReliefPixels(), 0);
    }

    void cancelChangesNothing() {
        const QImage before = TwoColourPicture();
        MainForm->ModelPicture() = before;
        TestSupport::AnswerFileDialog(std::nullopt);
        MainForm->Open1->trigger();
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture(), before);
    }

    void newEmptiesThePictureResetsPlaceAndScaleKeepsRotation() {
        MainForm->ModelPicture() = TwoColourPicture();
        MainForm->BuildModel();
        SetView(*MainForm, kMoved);
        // Shows that the relief is visible in the moved view, so that the count of 0 after New
        // means something.
        QVERIFY(ReliefPixels() > 0);

        MainForm->New1->trigger();
        QVERIFY(MainForm->ModelPicture().isNull());
        QVERIFY(ViewOf(*MainForm) == (View{0, 0, 1, kMoved.angleX, kMoved.angleY, kMoved.angleZ}));
        // Taken before ReliefPixels draws, so it holds the frame that New left. The comparison
        // further down would fail if that were still the old relief.
        const QImage first = TestSupport::Framebuffer();
        QCOMPARE(ReliefPixels(), 0);

        // The second time builds and draws the same empty scene.
        MainForm->CreateButton->click();
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(TestSupport::Framebuffer(), first);
        QVERIFY(ViewOf(*MainForm) == (View{0, 0, 1, kMoved.angleX, kMoved.angleY, kMoved.angleZ}));
    }

    // A build that fails: the length field's text is told, and the old relief stays on screen
    // until a build passes. Create text and New have replaced the picture before the build (New
    // has emptied it, with place and scale reset); Open keeps the old picture, as for a file it
    // cannot read.
    void aFailingBuildKeepsTheOldRelief_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Create text") << "Create text";
        QTest::newRow("Open") << "Open";
        QTest::newRow("New") << "New";
    }
    void aFailingBuildKeepsTheOldRelief() {
        QFETCH(QString, command);
        // 40 x 16 against the 20 x 10 of the picture in place, so a picture wrongly taken over by
        // Open would be noticed.
        const QImage opened = TwoColourPicture(40, 16);
        WriteFile(Path("bar.bmp"), BmpBytes(opened));
        MainForm->ModelPicture() = TwoColourPicture();
        MainForm->BuildModel();
        const int reliefAtRest = ReliefPixels();
        const View moved{0.5f, -1.25f, 1, 0, 0, 0};
        SetView(*MainForm, moved);
        // New resets the place, so its old relief is expected as counted at rest; the other
        // commands leave the view moved, and their relief is counted there. The count at rest has
        // to come before SetView.
        const int relief = command == "New" ? reliefAtRest : ReliefPixels();
        QVERIFY(relief > 0);
        ControlForm->LenghtShade->setText(QStringLiteral("5-0")); // typed, the field not left

        if (command == "Create text") {
            // Set up before the trigger, which does not return until the modal dialog has closed.
            // A QVERIFY that fails in here leaves only the callback.
            TestSupport::OnNextModal([](QWidget* modal) {
                auto* form = qobject_cast<TCreateTextForm*>(modal);
                QVERIFY(form);
                form->TextEdit->setText(QStringLiteral("Wide text"));
                form->Button2->click();
            });
            MainForm->Createtext1->trigger();
        } else if (command == "Open") {
            Open(Path("bar.bmp"));
        } else {
            MainForm->New1->trigger();
        }
        QCOMPARE(TestSupport::Messages(), QStringList{"'5-0' is not a valid integer value"});
        const QImage picture = MainForm->ModelPicture();
        if (command == "Create text") {
            QVERIFY(picture.width() > 40);
        } else if (command == "Open") {
            QCOMPARE(picture, TwoColourPicture());
        } else {
            QVERIFY(picture.isNull());
        }
        QVERIFY(ViewOf(*MainForm) == (command == "New" ? View{0, 0, 1, 0, 0, 0} : moved));
        // The frame is drawn from the last model built, so after New the relief still shows
        // although the picture is already null.
        QCOMPARE(ReliefPixels(), relief);

        // The next build that passes shows the source picture.
        TestSupport::Messages().clear();
        ControlForm->LenghtShade->setText(QStringLiteral("50"));
        ControlForm->ApplyButton->click();
        QCOMPARE(TestSupport::Messages(), QStringList());
        const int now = ReliefPixels();
        // After New the picture is null and nothing is drawn. After Open the first picture is
        // rebuilt in the same view, so the count matches only if a length of 50 gives the same
        // relief as the starting setting. The text picture is wider than 40 pixels and must cover
        // more.
        const bool expected = command == "New"    ? now == 0
                              : command == "Open" ? now == relief
                                                  : now > relief;
        QVERIFY2(expected, qPrintable(QString::number(now)));
    }

    void openDialogOffersTheFilterAndAPreviewAndRemembersTheLastChoice() {
        const QImage source = TwoColourPicture(40, 30);
        WriteFile(Path("shown.bmp"), BmpBytes(source));
        QDir::setCurrent(dir.path());
        int round = 0;
        auto answer = [&](int filterRow, const QString& typed) {
            // The callback runs while the trigger below holds the dialog open, so the locals it
            // takes by reference are still alive.
            TestSupport::OnNextModal([&, filterRow, typed](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                QCOMPARE(dialog->objectName(), QStringLiteral("OpenPictureDialog"));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
                // AnyFile accepts a name that does not exist, and without a default suffix Qt adds
                // none. The second round, which types "nothing", needs both.
                QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
                QCOMPARE(dialog->defaultSuffix(), QString());
                QVERIFY(dialog->isSizeGripEnabled());
                // The children are found by the object names that Qt's own dialog gives them; a
                // native dialog would have no such widgets.
                auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(combo);
                QStringList shown;
                for (int i = 0; i < combo->count(); ++i)
                    shown << combo->itemText(i);
                QCOMPARE(shown, (QStringList{"All (.gif;*.jpg;*.jpeg;*.bmp)", "GIF Image (*.gif)",
                                             "Bitmaps (*.bmp)", "JPEG Image File (*.jpg)",
                                             "JPEG Image File (*.jpeg)"}));
                if (round == 0) {
                    QCOMPARE(combo->currentIndex(), 0);
                } else {
                    // The last row and name are offered again.
                    QCOMPARE(combo->currentIndex(), 2);
                    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    QCOMPARE(edit->text(), QStringLiteral("shown.bmp"));
                }
                combo->setCurrentIndex(filterRow);
                // setCurrentIndex does not send activated, which Qt keeps for a choice by the
                // user, so the signal is sent by hand.
                combo->activated(filterRow);

                // The preview pane shows the file and its size.
                auto* preview = dialog->findChild<TPicturePreview*>();
                QVERIFY(preview);
                preview->ShowFile(Path("shown.bmp"));
                // Runs the event loop until loading ends; read earlier, the picture and label
                // could still be the previous ones.
                QTRY_VERIFY(!preview->Busy());
                QCOMPARE(preview->Picture().size(), source.size());
                QCOMPARE(preview->SizeLabel()->text(), QStringLiteral("40 x 30"));
                QVERIFY(preview->PreviewButton()->isEnabled());
                // A file that cannot be shown must clear the picture before it, not leave it
                // standing.
                preview->ShowFile(Path("missing.gif"));
                QTRY_VERIFY(!preview->Busy());
                QVERIFY(preview->Picture().isNull());
                QVERIFY(!preview->PreviewButton()->isEnabled());

                // Typing a name replaces the selection that the last name left in the list
                // (made once the folder has been read).
                QTest::qWait(200);
                dialog->findChild<QListView*>(QStringLiteral("listView"))->clearSelection();
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                edit->setText(typed);
                // accept() is protected in QFileDialog, so it is called by name. Queued, it runs
                // after this callback has returned.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            });
            MainForm->Open1->trigger();
            // Counted up only after the dialog has closed, so the checks inside see 0 the first
            // time and 1 the second.
            ++round;
        };
        // Full paths, since the file dialog starts in the folder it last visited.
        answer(2, Path("shown.bmp"));
        QCOMPARE(TestSupport::Messages(), QStringList());
        QCOMPARE(MainForm->ModelPicture().size(), source.size());
        QCOMPARE(MainForm->OpenPictureDialog1->FilterIndex(), 2);

        // A typed name without extension comes back without one, although it does not exist.
        answer(0, Path("nothing"));
        // The dialog keeps the accepted name even though opening it then fails.
        QCOMPARE(MainForm->OpenPictureDialog1->FileName, Path("nothing"));
        QCOMPARE(TestSupport::Messages(),
                 QStringList{QStringLiteral("Cannot assign a TOleGraphic to a TBitmap")});
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
VORRIN_QTEST_MAIN(OpenNewTest)
#include "OpenNew_qtest.moc"
