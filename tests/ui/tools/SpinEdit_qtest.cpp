// The density field on its own: the typing filter and its beep, pasting, the steps of the arrows
// and the Up/Down keys, their auto-repeat, and clamping when the focus moves on.
#include "support/ServerBell.h"
#include "support/TestSupport.h"
#include "ui/tools/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A window with the field (0 to 20, step 1) and a button to move the focus to.
struct Host {
    // Owns the layout, the button and the field through Qt parenting, so the raw pointers below
    // stay valid as long as the Host does.
    QWidget window;
    QPushButton* other;
    TSpinEdit* spin;
    explicit Host(const QString& text) {
        auto* layout = new QVBoxLayout(&window);
        other = new QPushButton(QStringLiteral("Apply"), &window);
        spin = new TSpinEdit(QStringLiteral("DensityEdit"), 0, 20, 1, &window);
        // Set before the field ever has the focus, so a test can start from text that typing or
        // leaving would not allow, such as "abc" or 35.
        spin->SetText(text);
        layout->addWidget(other);
        layout->addWidget(spin);
        spin->setFixedSize(57, 22);
        window.show();
        // Activation is only requested here and the window system grants it later, so each test
        // waits for the active window before it moves the focus.
        window.activateWindow();
    }
};
} // namespace

class SpinEditTest : public QObject {
    Q_OBJECT
private slots:
    void Actions_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action"); // "type:<keys>", "paste:<text>", "up", "down",
                                             // "arrowUp", "arrowDown", "leave"
        QTest::addColumn<QString>("text");
        // Rings counted over the whole action, so two refused keys in one row give 2.
        QTest::addColumn<int>("beeps");
        // Typing (the test runs in the C locale: the decimal separator is ".").
        QTest::newRow("digits, signs, separator") << ""
                                                  << "type:1+-."
                                                  << "1+-." << 0;
        QTest::newRow("backspace") << "12"
                                   << "type:\b"
                                   << "1" << 0;
        QTest::newRow("letter refused") << "5"
                                        << "type:a"
                                        << "5" << 1;
        QTest::newRow("blank refused") << "5"
                                       << "type: "
                                       << "5" << 1;
        QTest::newRow("enter refused") << "5"
                                       << "type:\r"
                                       << "5" << 1;
        QTest::newRow("comma refused") << "5"
                                       << "type:,x"
                                       << "5" << 2;
        // Pasting.
        QTest::newRow("paste unfiltered") << "5"
                                          << "paste:a b,c"
                                          << "a b,c" << 0;
        // Steps: the value, or 0 for a text that names no integer, moved by 1 within 0..20.
        QTest::newRow("up") << "5"
                            << "up"
                            << "6" << 0;
        QTest::newRow("down") << "5"
                              << "down"
                              << "4" << 0;
        QTest::newRow("up at max") << "20"
                                   << "up"
                                   << "20" << 0;
        QTest::newRow("down at min") << "0"
                                     << "down"
                                     << "0" << 0;
        // 1.5 names no integer, so the step starts from 0 and gives 1, not 2 or 2.5.
        QTest::newRow("up on 1.5") << "1.5"
                                   << "up"
                                   << "1" << 0;
        QTest::newRow("up on empty") << ""
                                     << "up"
                                     << "1" << 0;
        // 0 - 1 = -1, which the range brings back to 0; the old text is replaced even so.
        QTest::newRow("down on text") << "abc"
                                      << "down"
                                      << "0" << 0;
        // The step comes before the clamp: 35 + 1 = 36, then 20.
        QTest::newRow("up on 35") << "35"
                                  << "up"
                                  << "20" << 0;
        // -3 + 1 = -2, still below the range, so 0 and not 1.
        QTest::newRow("up on -3") << "-3"
                                  << "up"
                                  << "0" << 0;
        QTest::newRow("up on +5") << "+5"
                                  << "up"
                                  << "6" << 0;
        // $A is read as hexadecimal 10, and the result is written in decimal.
        QTest::newRow("up on hex") << "$A"
                                   << "up"
                                   << "11" << 0;
        // One more than this does not fit a 32-bit int. A sum that wrapped to a negative number
        // would be clamped to 0, so 20 shows that the step does not wrap.
        QTest::newRow("up on max int") << "2147483647"
                                       << "up"
                                       << "20" << 0;
        QTest::newRow("arrow up on 1.5") << "1.5"
                                         << "arrowUp"
                                         << "1" << 0;
        QTest::newRow("arrow down on 7") << "7"
                                         << "arrowDown"
                                         << "6" << 0;
        // Leaving for another control of the window.
        QTest::newRow("leave 35") << "35"
                                  << "leave"
                                  << "20" << 0;
        QTest::newRow("leave -3") << "-3"
                                  << "leave"
                                  << "0" << 0;
        // An integer within the range keeps its spelling on leaving; only a value out of range is
        // rewritten.
        QTest::newRow("leave 00") << "00"
                                  << "leave"
                                  << "00" << 0;
        QTest::newRow("leave +5") << "+5"
                                  << "leave"
                                  << "+5" << 0;
        // $FF is 255, so it is clamped like a decimal number, and the limit replaces it in
        // decimal.
        QTest::newRow("leave $FF") << "$FF"
                                   << "leave"
                                   << "20" << 0;
        // Unlike a step, leaving does not take such a text as 0: it stays as typed.
        QTest::newRow("leave not an integer") << "1.5"
                                              << "leave"
                                              << "1.5" << 0;
        QTest::newRow("leave empty") << ""
                                     << "leave"
                                     << "" << 0;
    }
    // Each row gets its own window and field, carries out one action with the caret at the end of
    // the text, then compares both the text and the number of beeps.
    void Actions() {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        Host host(start);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        TServerBellWatch bell;
        // Without a working watch, the rows that expect 0 beeps would prove nothing.
        QVERIFY(bell.Watching());
        TSpinEdit* edit = host.spin;
        edit->setFocus(Qt::TabFocusReason);
        // Entering by Tab can select the whole text, and the first key would then replace it:
        // backspace on "12" would leave nothing instead of "1". This drops the selection and puts
        // the caret at the end.
        edit->end(false);
        if (action.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(edit, action.mid(5));
        } else if (action.startsWith(QLatin1String("paste:"))) {
            QApplication::clipboard()->setText(action.mid(6));
            // Pasting goes through the real key events, so the row also shows that Ctrl+A and
            // Ctrl+V are not refused with a beep as letters are.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("up")) {
            QTest::keyClick(edit, Qt::Key_Up);
        } else if (action == QLatin1String("down")) {
            QTest::keyClick(edit, Qt::Key_Down);
        } else if (action == QLatin1String("arrowUp")) {
            // Press and release follow at once, well within the repeat delay, so the arrow makes a
            // single step.
            QTest::mouseClick(host.spin->UpArrow(), Qt::LeftButton);
        } else if (action == QLatin1String("arrowDown")) {
            QTest::mouseClick(host.spin->DownArrow(), Qt::LeftButton);
        } else if (action == QLatin1String("leave")) {
            QTest::mouseClick(host.other, Qt::LeftButton);
            // Rows such as "leave 1.5" expect unchanged text and would pass even if the focus had
            // never moved.
            QVERIFY(host.other->hasFocus());
        }
        QCOMPARE(edit->text(), text);
        QCOMPARE(bell.Rings(), beeps);
    }

    // The window losing the focus is not leaving the field: an integer out of range stays.
    void OtherWindowIsNotLeaving() {
        // 35 is out of range and would become 20 if this counted as leaving.
        Host host(QStringLiteral("35"));
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        host.spin->setFocus(Qt::TabFocusReason);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QCOMPARE(host.spin->Text(), QStringLiteral("35"));
    }

    // A held arrow steps at the press, again after 400 ms, then every 100 ms, until released;
    // the focus comes to the field.
    void HeldArrowRepeats() {
        Host host(QStringLiteral("0"));
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // Puts the focus elsewhere first, so that the later check shows the press itself brought
        // it to the field.
        host.other->setFocus(Qt::TabFocusReason);
        QToolButton* up = host.spin->UpArrow();
        QElapsedTimer clock;
        // Started before the press, so the elapsed time is never less than the time the arrow has
        // been held.
        clock.start();
        QTest::mousePress(up, Qt::LeftButton);
        QCOMPARE(host.spin->Text(), QStringLiteral("1"));
        QVERIFY(host.spin->hasFocus());
        QTest::qWait(300);
        // The wait can overrun on a busy machine; the text is checked only if the first repeat
        // cannot be due yet.
        if (clock.elapsed() < TSpinEdit::RepeatDelayMs)
            QCOMPARE(host.spin->Text(), QStringLiteral("1"));
        QTRY_COMPARE(host.spin->Text(), QStringLiteral("2"));
        QVERIFY(clock.elapsed() >= TSpinEdit::RepeatDelayMs);
        QTRY_COMPARE(host.spin->Text(), QStringLiteral("4"));
        // From 1 at the press, the text reaches 2 at 400 ms, 3 at 500 and 4 at 600, which is the
        // delay plus two intervals.
        QVERIFY(clock.elapsed() >= TSpinEdit::RepeatDelayMs + 2 * TSpinEdit::RepeatIntervalMs);
        QTest::mouseRelease(up, Qt::LeftButton);
        // Read after the release, because a further step may have come since the text was seen to
        // be 4.
        const QString released = host.spin->Text();
        // Long enough for about three more steps if the repeat were still running, and the value
        // is far enough below 20 that the clamp could not hide them.
        QTest::qWait(3 * TSpinEdit::RepeatIntervalMs);
        QCOMPARE(host.spin->Text(), released);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here as well.
VORRIN_QTEST_MAIN(SpinEditTest)
#include "SpinEdit_qtest.moc"
