// The Heights window: the Effect menu's last item opens it; Apply builds the relief with each
// block at the depth its pixel gives, with the General control window's length when it is off;
// a height map of another size is refused with the model kept; a save hides it for the picture;
// its values live in a settings group of their own, written only once they have been changed.
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"
#include "support/TestSupport.h"
#include "support/ToolWindowTestKit.h"
#include "ui/tools/ControlDlg.h"
#include "ui/tools/HeightsDlg.h"
#include "ui/tools/NumericEdit.h"
#include "ui/tools/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace {
// A 40 x 40 picture, the key pixel black at the top left and every other pixel `rgb`.
QImage Square(QRgb rgb) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(rgb);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    return picture;
}

// The relief as Apply in `apply`'s window draws it, turned so that the blocks' depth shows.
QImage Applied(QPushButton* apply) {
    MainForm->FAngleX = 2.5f;
    MainForm->FAngleY = 3.5f;
    apply->click();
    return TestSupport::Framebuffer();
}

void SetHeights(int from, const char* min, const char* max, const char* levels, bool invert) {
    HeightsForm->HeightFrom->setCurrentIndex(from);
    HeightsForm->MinEdit->setText(QLatin1String(min));
    HeightsForm->MaxEdit->setText(QLatin1String(max));
    HeightsForm->LevelsEdit->SetText(QLatin1String(levels));
    HeightsForm->InvertBox->setChecked(invert);
}

// The same relief built without heights, its length `length`, by the General control window.
QImage WithLength(const char* length) {
    const int from = HeightsForm->HeightFrom->currentIndex();
    HeightsForm->HeightFrom->setCurrentIndex(0);
    ControlForm->LenghtShade->setText(QLatin1String(length));
    const QImage frame = Applied(ControlForm->ApplyButton);
    ControlForm->LenghtShade->setText(QStringLiteral("50"));
    HeightsForm->HeightFrom->setCurrentIndex(from);
    return frame;
}

QSettings Store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Qelt", "Vorrin3D");
}
} // namespace

class HeightsFormTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void openedByTheLastEffectItem() {
        QVERIFY(!HeightsForm->isVisible());
        const QList<QAction*> items = MainForm->Effect1->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.last(), MainForm->Heights1);
        QCOMPARE(MainForm->Heights1->text(), QStringLiteral("Heights..."));
        MainForm->Heights1->trigger();
        QVERIFY(QTest::qWaitForWindowActive(HeightsForm));
        QCOMPARE(HeightsForm->windowTitle(), QStringLiteral("Heights"));
        QVERIFY(HeightsForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(HeightsForm->minimumSize(), HeightsForm->maximumSize());
        // It starts off, with a tenth of the length and the length, and 256 levels.
        QCOMPARE(HeightsForm->HeightFrom->currentText(), QStringLiteral("None"));
        QCOMPARE(HeightsForm->MinEdit->text(), QStringLiteral("5"));
        QCOMPARE(HeightsForm->MaxEdit->text(), QStringLiteral("50"));
        QCOMPARE(HeightsForm->LevelsEdit->Text(), QStringLiteral("256"));
        QVERIFY(!HeightsForm->InvertBox->isChecked());
        QVERIFY(!HeightsForm->MapFile->isEnabled());
        HeightsForm->HeightFrom->setCurrentIndex(3);
        QVERIFY(HeightsForm->MapFile->isEnabled() && HeightsForm->MapButton->isEnabled());
        // Closing only hides it.
        HeightsForm->close();
        QVERIFY(HeightsForm && !HeightsForm->isVisible());
    }

    // A block's depth is MIN + (MAX - MIN) x level / (N - 1): a square of one colour with
    // heights draws as the same square without them, at the length its level gives.
    void blocksStandAtTheirHeights_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("levels");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<QString>("length");
        // Min 10, max 80.
        QTest::newRow("white: the top level, MAX") << qRgb(255, 255, 255) << 1 << "256" << false
                                                   << "80";
        QTest::newRow("white inverted: MIN") << qRgb(255, 255, 255) << 1 << "256" << true << "10";
        // Green is L = 0.7152: round(0.7152 x 7) = 5 of 7, 10 + 70 x 5 / 7 = 60.
        QTest::newRow("green, 8 levels") << qRgb(0, 255, 0) << 1 << "8" << false << "60";
        // A picture without alpha is opaque: MAX.
        QTest::newRow("alpha of an opaque picture") << qRgb(40, 40, 40) << 2 << "256" << false
                                                    << "80";
    }
    void blocksStandAtTheirHeights() {
        QFETCH(QRgb, colour);
        QFETCH(int, from);
        QFETCH(QString, levels);
        QFETCH(bool, invert);
        QFETCH(QString, length);
        MainForm->ModelPicture() = Square(colour);
        SetHeights(from, "10", "80", qPrintable(levels), invert);
        const QImage heights = Applied(HeightsForm->ApplyButton);
        QCOMPARE(heights, WithLength(qPrintable(length)));
        // And not at the General control window's length of 50.
        QVERIFY(heights != WithLength("50"));
    }

    // A build with other heights is a change of the scene: the paint after it draws the new
    // relief rather than putting the kept frame back.
    void newHeightsAreNoKeptFrame() {
        MainForm->ModelPicture() = Square(qRgb(255, 255, 255));
        ControlForm->hide();
        SetHeights(1, "10", "80", "256", false);
        const QImage tall = Applied(HeightsForm->ApplyButton);
        HeightsForm->MaxEdit->setText(QStringLiteral("20"));
        MainForm->BuildModel();
        MainForm->Surface()->repaint();
        const QImage painted = TestSupport::Framebuffer();
        QVERIFY(painted != tall);
        MainForm->DrawScene();
        QCOMPARE(TestSupport::Framebuffer(), painted);
    }

    // Off, the relief is the General control window's length deep whatever the window holds.
    void offKeepsTheLength() {
        MainForm->ModelPicture() = Square(qRgb(255, 255, 255));
        SetHeights(0, "-", "", "1", true); // texts that would not convert are not read
        const QImage off = Applied(HeightsForm->ApplyButton);
        QVERIFY(TestSupport::Messages().isEmpty());
        QCOMPARE(off, WithLength("50"));
    }

    // A height map: the map's brightness counts; one of another size is refused, naming both
    // sizes, and the relief stays as it was.
    void heightMap() {
        QTemporaryDir folder;
        const QString fitting = folder.filePath("map.bmp"), other = folder.filePath("small.bmp");
        QImage map(40, 40, QImage::Format_RGB32);
        map.fill(qRgb(0, 0, 0)); // black: MIN
        QVERIFY(map.save(fitting, "BMP"));
        QVERIFY(map.copy(0, 0, 30, 20).save(other, "BMP"));
        MainForm->ModelPicture() = Square(qRgb(255, 255, 255));
        SetHeights(3, "10", "80", "256", false);
        HeightsForm->MapFile->setText(fitting);
        const QImage fromMap = Applied(HeightsForm->ApplyButton);
        QVERIFY(TestSupport::Messages().isEmpty());
        QCOMPARE(fromMap, WithLength("10"));

        Applied(HeightsForm->ApplyButton);
        HeightsForm->MapFile->setText(other);
        TestSupport::Messages().clear();
        HeightsForm->ApplyButton->click();
        QCOMPARE(TestSupport::Messages(),
                 QStringList{QStringLiteral("The height map %1 is 30 x 20 pixels, the picture "
                                            "40 x 40: they must be the same size")
                                 .arg(other)});
        MainForm->DrawScene();
        QCOMPARE(TestSupport::Framebuffer(), fromMap);
    }

    // A MIN text that is no integer fails as the length does, and the relief stays.
    void minThatIsNoInteger() {
        MainForm->ModelPicture() = Square(qRgb(255, 255, 255));
        SetHeights(1, "10", "80", "256", false);
        const QImage before = Applied(HeightsForm->ApplyButton);
        HeightsForm->MinEdit->setText(QStringLiteral("5-0"));
        TestSupport::Messages().clear();
        HeightsForm->ApplyButton->click();
        QCOMPARE(TestSupport::Messages(),
                 QStringList{QStringLiteral("'5-0' is not a valid integer value")});
        MainForm->DrawScene();
        QCOMPARE(TestSupport::Framebuffer(), before);
    }

    // Saving a picture hides the window for the snapshot and shows it again.
    void hiddenForASave() {
        QTemporaryDir folder;
        ToolWindowTestKit::BuildRedSquare();
        HeightsForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(HeightsForm));
        bool hiddenDuring = false;
        TestSupport::OnNextModal([&](QWidget* modal) {
            hiddenDuring = !HeightsForm->isVisible();
            modal->close(); // the JPEG dialog: cancelled, nothing is written
        }, "TSaveJPEGForm");
        TestSupport::AnswerFileDialog(folder.filePath("picture.jpg"));
        MainForm->SaveAs1->trigger();
        QVERIFY(hiddenDuring);
        QVERIFY(HeightsForm->isVisible());
    }

    // The values go to a group of their own, once changed; the layout's group keeps its values.
    void keptInAGroupOfTheirOwn() {
        QFile::remove(Store().fileName());
        MainForm->close();
        QVERIFY(!Store().childGroups().contains("Heights"));
        QCOMPARE(Store().childGroups(), QStringList{"Option"});
        TestSupport::StopProgram();

        TestSupport::StartProgram();
        SetHeights(2, "3", "-40", "16", true);
        HeightsForm->MapFile->setText(QStringLiteral("/some/map.gif"));
        MainForm->close();
        QSettings store = Store();
        store.beginGroup("Heights");
        QCOMPARE(store.childKeys().size(), 6);
        QCOMPARE(store.value("From").toString(), QStringLiteral("2"));
        QCOMPARE(store.value("Min").toString(), QStringLiteral("3"));
        QCOMPARE(store.value("Max").toString(), QStringLiteral("-40"));
        QCOMPARE(store.value("Levels").toString(), QStringLiteral("16"));
        QCOMPARE(store.value("Invert").toString(), QStringLiteral("1"));
        store.endGroup();
        store.beginGroup("Option");
        QCOMPARE(store.childKeys().size(), 14);
        store.endGroup();
        TestSupport::StopProgram();

        TestSupport::StartProgram();
        QCOMPARE(HeightsForm->HeightFrom->currentIndex(), 2);
        QCOMPARE(HeightsForm->MapFile->text(), QStringLiteral("/some/map.gif"));
        QCOMPARE(HeightsForm->MinEdit->text(), QStringLiteral("3"));
        QCOMPARE(HeightsForm->MaxEdit->text(), QStringLiteral("-40"));
        QCOMPARE(HeightsForm->LevelsEdit->Text(), QStringLiteral("16"));
        QVERIFY(HeightsForm->InvertBox->isChecked());
        // Put back to the start, the group still follows.
        SetHeights(0, "5", "50", "256", false);
        MainForm->close();
        QCOMPARE(Store().value("Heights/From").toString(), QStringLiteral("0"));
        QFile::remove(Store().fileName());
    }
};

VORRIN_QTEST_MAIN(HeightsFormTest)
#include "HeightsForm_qtest.moc"
