// Create text on the real windows: the dialog's controls and keys, the preview label, the font
// dialog driven as a real modal dialog, and the picture that Ok makes.
#include "support/TestSupport.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/mainform/DrawingSurface.h"
#include "ui/source/CreateTextDlg.h"
#include "ui/source/FontDialog.h"
#include "support/FeedbackProbe.h"
#include "ui/tools/ColorSwatch.h"
#include "ui/tools/ControlDlg.h"
#include "support/ToolWindowTestKit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Runs `action` once the active modal dialog is of type Dialog (polls for up to 5 s).
template <class Dialog> void WhenModal(std::function<void(Dialog*)> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog || ++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            if (dialog)
                action(dialog);
        }
    });
    timer->start();
}

// Runs Create text, typing `text` when it is given, and leaves the dialog with Ok or Cancel.
void CreateText(bool ok, const std::optional<QString>& text = std::nullopt,
                std::function<void(TCreateTextForm*)> more = {}) {
    WhenModal<TCreateTextForm>([=](TCreateTextForm* form) {
        if (text)
            form->TextEdit->setText(*text);
        if (more)
            more(form);
        (ok ? form->Button2 : form->Button3)->click();
    });
    MainForm->Createtext1->trigger();
}

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
}

bool FrameShowsOtherThan(QRgb background) {
    const QImage frame = TestSupport::Framebuffer();
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((frame.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u))
                return true;
    return false;
}

} // namespace

class CreateTextTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::StartProgram(); }
    void cleanup() { TestSupport::StopProgram(); }

    void dialogHasItsControlsInPlace() {
        TCreateTextForm* form = CreateTextForm;
        QCOMPARE(form->windowTitle(), QStringLiteral("CreateTextForm"));
        QCOMPARE(form->size(), QSize(330, 177));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->pos(), QPoint(201, 129));
        struct Control {
            QWidget* widget;
            QRect rect;
            QString text;
        };
        const Control controls[] = {
            {form->TextEdit, QRect(48, 16, 193, 21), QString()},
            {form->Button1, QRect(240, 16, 75, 25), QStringLiteral("Font")},
            {form->ScrollBox1, QRect(16, 64, 297, 73), QString()},
            {form->Button2, QRect(55, 144, 75, 25), QStringLiteral("Ok")},
            {form->Button3, QRect(199, 144, 75, 25), QStringLiteral("Cancel")},
        };
        for (const Control& c : controls) {
            QCOMPARE(c.widget->geometry(), c.rect);
            if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
                QCOMPARE(b->text(), c.text);
                QVERIFY(!b->autoDefault() && !b->isDefault());
            }
        }
        QCOMPARE(form->Label1->text(), QStringLiteral("Text:"));
        QCOMPARE(form->Label1->pos(), QPoint(16, 16));
        QCOMPARE(form->Label3->text(), QStringLiteral("Preview"));
        QCOMPARE(form->Label3->pos(), QPoint(16, 48));
        QCOMPARE(form->ScrollBox1->widget(), static_cast<QWidget*>(form->TextLabel));
        QCOMPARE(form->TextLabel->pos(), QPoint(0, 0));
        for (const char* name : {"Label1", "TextEdit", "Button1", "Label3", "ScrollBox1",
                                 "TextLabel", "Button2", "Button3"})
            QVERIFY2(form->findChild<QWidget*>(QLatin1String(name)), name);

        // Tab order: the edit, the scroll box, Font, Ok, Cancel.
        QList<QWidget*> chain;
        for (QWidget* w = form->TextEdit->nextInFocusChain(); w != form->TextEdit;
             w = w->nextInFocusChain())
            if (w == form->ScrollBox1 || w == form->Button1 || w == form->Button2 ||
                w == form->Button3)
                chain << w;
        QCOMPARE(chain,
                 (QList<QWidget*>{form->ScrollBox1, form->Button1, form->Button2, form->Button3}));
    }

    void labelFollowsTheTextAndShowsMnemonicMarkers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // inside the label's span
        QTest::newRow("plain") << "Hello"
                               << "Hello";
        QTest::newRow("marker") << "A&B"
                                << "A<u>B</u>";
        QTest::newRow("doubled") << "A&&B"
                                 << "A&amp;B";
        QTest::newRow("trailing") << "AB&"
                                  << "AB";
        QTest::newRow("markup and blanks") << "<b>  x"
                                           << "&lt;b&gt;  x";
    }
    void labelFollowsTheTextAndShowsMnemonicMarkers() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        CreateTextForm->TextEdit->setText(text);
        QCOMPARE(CreateTextForm->TextLabel->Caption(), text);
        QCOMPARE(CreateTextForm->TextLabel->text(),
                 QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(shown));
    }

    void longTextScrollsInThePreview() {
        TCreateTextForm* form = CreateTextForm;
        form->show();
        form->TextEdit->setText(QStringLiteral("short"));
        QCoreApplication::processEvents();
        QVERIFY(!form->ScrollBox1->horizontalScrollBar()->isVisible());
        form->TextEdit->setText(QString(80, QLatin1Char('W')));
        QCoreApplication::processEvents();
        QVERIFY(form->TextLabel->width() > form->ScrollBox1->viewport()->width());
        QVERIFY(form->ScrollBox1->horizontalScrollBar()->isVisible());
        form->hide();
    }

    void keysAndCloseBox() {
        // Esc does not close; Enter presses only the focused button; the close box cancels.
        // Closing the dialog never counts as closing the program's last window.
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        bool stillOpen = false;
        WhenModal<TCreateTextForm>([&](TCreateTextForm* form) {
            form->TextEdit->setFocus();
            QTest::keyClick(form, Qt::Key_Escape);
            QTest::keyClick(form->TextEdit, Qt::Key_Return);
            stillOpen = form->isVisible();
            form->Button3->setFocus();
            QTest::keyClick(form->Button3, Qt::Key_Return);
        });
        QCOMPARE(CreateTextForm->exec(), int(QDialog::Rejected));
        QVERIFY(stillOpen);

        WhenModal<TCreateTextForm>([](TCreateTextForm* form) {
            form->Button2->setFocus();
            QTest::keyClick(form->Button2, Qt::Key_Enter);
        });
        QCOMPARE(CreateTextForm->exec(), int(QDialog::Accepted));

        WhenModal<TCreateTextForm>([](TCreateTextForm* form) { form->close(); });
        QCOMPARE(CreateTextForm->exec(), int(QDialog::Rejected));
        QCoreApplication::processEvents();
        QCOMPARE(lastClosed.count(), 0);
    }

    void emptyTextGivesTwoPixelsOfFillAndNoRelief() {
        CreateText(true, QString());
        QCOMPARE(TestSupport::Messages(), QStringList());
        const QImage& picture = MainForm->ModelPicture();
        const QFontMetrics metrics(CreateTextForm->TextLabel->font());
        QCOMPARE(picture.size(), QSize(2, metrics.height() + 2));
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(Colours(picture), QSet<QRgb>{qRgb(255, 255, 255)});
    }

    void defaultFontDrawsTheTextLiterallyOnWhite() {
        // The default colour is the system window-text colour: never taken for white.
        QCOMPARE(CreateTextForm->TextLabel->FontColor(), clWindowText);
        const QString text = QStringLiteral("A&B\tC");
        CreateText(true, text);
        const QImage& picture = MainForm->ModelPicture();
        const QFont font = CreateTextForm->TextLabel->font();
        const QFontMetrics metrics(font);
        // The tab is the font's own glyph for it, not a move to the next tab stop.
        const QRawFont raw = QRawFont::fromFont(font);
        const QList<quint32> tab = raw.glyphIndexesForString(QStringLiteral("\t"));
        const qreal tabAdvance = tab.value(0) ? raw.advancesForGlyphIndexes(tab).value(0).x() : 0;
        const QFontMetricsF exact(font);
        const qreal width = exact.horizontalAdvance(QStringLiteral("A&B")) +
                            exact.horizontalAdvance(QStringLiteral("C")) + tabAdvance + 2;
        QVERIFY2(qAbs(picture.width() - width) <= 1.0,
                 qPrintable(QStringLiteral("%1 wide, not %2").arg(picture.width()).arg(width)));
        QCOMPARE(picture.height(), metrics.height() + 2);
        const QSet<QRgb> colours = Colours(picture);
        // Fill and letters only: every text pixel is in the font's colour, none blended.
        QCOMPARE(colours, (QSet<QRgb>{qRgb(255, 255, 255),
                                      ColorToQColor(clWindowText).rgb() | 0xFF000000u}));
        // The one-pixel margin is fill all round.
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(picture.pixel(x, 0) | 0xFF000000u, qRgb(255, 255, 255));
        for (int y = 0; y < picture.height(); ++y)
            QCOMPARE(picture.pixel(0, y) | 0xFF000000u, qRgb(255, 255, 255));
    }

    void fillIsBlackOnlyForExactlyWhite_data() {
        QTest::addColumn<uint>("color");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<bool>("relief");
        QTest::newRow("white") << uint(clWhite) << qRgb(0, 0, 0) << true;
        QTest::newRow("nearly white") << uint(0x00FEFFFF) << qRgb(255, 255, 255) << true;
        // A system colour that stands for white still gets the white fill: the letters vanish.
        QTest::newRow("system window colour") << uint(clWindow) << qRgb(255, 255, 255) << false;
    }
    void fillIsBlackOnlyForExactlyWhite() {
        QFETCH(uint, color);
        QFETCH(QRgb, fill);
        QFETCH(bool, relief);
        CreateText(true, QStringLiteral("Hi"),
                   [color](TCreateTextForm* form) { form->TextLabel->SetFontColor(color); });
        const QImage& picture = MainForm->ModelPicture();
        QCOMPARE(picture.pixel(0, 0) | 0xFF000000u, fill);
        // The letters are in the font's colour; where it differs from the fill they are blocks.
        QCOMPARE(Colours(picture).size() >= 2, relief);
        MainForm->DrawScene();
        QCOMPARE(FrameShowsOtherThan(TestSupport::Framebuffer().pixel(0, 60)), relief);
    }

    void cancelKeepsThePictureAndTheDialogKeepsItsText() {
        CreateText(true, QStringLiteral("One"));
        const QImage first = MainForm->ModelPicture();
        CreateText(false, QStringLiteral("Two"));
        QCOMPARE(MainForm->ModelPicture(), first);
        QCOMPARE(CreateTextForm->TextEdit->text(), QStringLiteral("Two"));
        // Shown again with what was left in it.
        CreateText(true);
        QCOMPARE(CreateTextForm->TextLabel->Caption(), QStringLiteral("Two"));
        QVERIFY(MainForm->ModelPicture() != first);
    }

    void fontDialogSetsTheFontAndOnlyAChangedColour() {
        auto runFontDialog = [](std::function<void(QFontDialog*, QComboBox*)> choose) {
            WhenModal<TCreateTextForm>([choose](TCreateTextForm* form) {
                WhenModal<QFontDialog>([choose](QFontDialog* dialog) {
                    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ColorCombo"));
                    QVERIFY(combo);
                    choose(dialog, combo);
                });
                form->Button1->click();
                form->Button2->click();
            });
            MainForm->Createtext1->trigger();
        };

        // Confirmed without a change: the font stays as it was, face and pixel height.
        const QFont original = CreateTextForm->TextLabel->font();
        runFontDialog([](QFontDialog* dialog, QComboBox*) { dialog->accept(); });
        QCOMPARE(CreateTextForm->TextLabel->font(), original);
        QCOMPARE(CreateTextForm->TextLabel->font().pixelSize(), 11);

        // Underline and a bigger size, colour left alone: still the system colour.
        runFontDialog([](QFontDialog* dialog, QComboBox* combo) {
            QCOMPARE(combo->currentText(), QStringLiteral("Black"));
            QFont font = dialog->currentFont();
            font.setPointSize(20);
            dialog->setCurrentFont(font);
            QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
            QCOMPARE(boxes.size(), 2); // strikeout and underline
            for (QCheckBox* box : boxes)
                if (box->text().contains(QStringLiteral("Underline")))
                    box->click();
            dialog->accept();
        });
        QCOMPARE(TestSupport::Messages(), QStringList());
        QVERIFY(CreateTextForm->TextLabel->font().underline());
        QCOMPARE(CreateTextForm->TextLabel->font().pointSize(), 20);
        QCOMPARE(CreateTextForm->TextLabel->FontColor(), clWindowText);

        // White chosen from the list: the value is RGB white, and the picture's fill is black.
        CreateTextForm->TextEdit->setText(QStringLiteral("Big"));
        runFontDialog([](QFontDialog* dialog, QComboBox* combo) {
            combo->setCurrentIndex(combo->findText(QStringLiteral("White")));
            dialog->accept();
        });
        QCOMPARE(CreateTextForm->TextLabel->FontColor(), clWhite);
        QCOMPARE(MainForm->ModelPicture().pixel(0, 0) | 0xFF000000u, qRgb(0, 0, 0));

        // Cancel changes nothing.
        runFontDialog([](QFontDialog* dialog, QComboBox* combo) {
            combo->setCurrentIndex(0);
            dialog->reject();
        });
        QCOMPARE(CreateTextForm->TextLabel->FontColor(), clWhite);
        QVERIFY(CreateTextForm->TextLabel->font().underline());
    }

    // Colours chosen in the General control window reach the next build without Apply: Create
    // text's relief has the new shade on its sides and the new background around it.
    void newColoursReachCreateTextWithoutApply() {
        const QColor shade(10, 200, 30), background(0, 0, 255);
        ToolWindowTestKit::PressSwatch(
            ControlForm->ShadeColor, Qt::LeftButton, [](QColorDialog*) {}, shade);
        ToolWindowTestKit::PressSwatch(
            ControlForm->BackGround, Qt::RightButton, [](QColorDialog*) {}, background);
        CreateText(true, QStringLiteral("I"));
        QVERIFY(TestSupport::Messages().isEmpty());

        // The left and right sides are the shade itself; the other faces the text's colour or
        // the shade lightened or darkened.
        QVERIFY(MainForm->Surface()->MakeCurrent());
        int sides = 0;
        for (const FeedbackTriangle& triangle : ListTriangles(1)) {
            const FeedbackVertex& v = triangle.back();
            QVERIFY(!(std::abs(v.r - 128 / 255.0f) < 0.01f && v.g < 0.01f)); // no purple
            sides += std::abs(v.r - 10 / 255.0f) < 0.002f &&
                     std::abs(v.g - 200 / 255.0f) < 0.002f && std::abs(v.b - 30 / 255.0f) < 0.002f;
        }
        QVERIFY(sides > 0);
        QTRY_COMPARE(TestSupport::Framebuffer().pixel(2, MainForm->Surface()->height() - 30),
                     qRgb(0, 0, 255));
    }

    void reliefIsShownOnceTheDialogHasClosed() {
        const QImage before = TestSupport::Framebuffer();
        CreateText(true, QStringLiteral("WWW"));
        QTRY_VERIFY(TestSupport::Framebuffer() != before);
    }
};

VORRIN_QTEST_MAIN(CreateTextTest)
#include "CreateText_qtest.moc"
