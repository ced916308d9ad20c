// The shade-length field on its own: what typing, pasting, Esc and leaving do to its text, the
// messages a change shows, the limit once a minus sign is in, and its colours.
#include "base/ColorValue.h"
#include "support/TestSupport.h"
#include "ui/tools/NumericEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kRange = QStringLiteral("Range Max. : -2147483647 <-> 2147483647");
const QString kNotANumber = QStringLiteral("Range Max. :\r - Integer : -2147483647 <-> "
                                           "2147483647\r - Float   : 5.0e-324 <-> 1.7e+308");

// A window with another control, which has the focus when the window opens, and the field.
struct Host {
    QWidget window;
    QLineEdit* other;
    TNumEdit* edit;
    explicit Host(const QString& text) {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        edit = new TNumEdit(QStringLiteral("LenghtShade"), text, &window);
        layout->addWidget(other);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
    }
};
} // namespace

class NumericEditTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::Messages().clear(); }

    void Edits_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");  // keys typed at the end of the text; \x1b is Esc
        QTest::addColumn<QString>("pasted"); // then pasted over the whole text, when not empty
        QTest::addColumn<bool>("leave");     // then the focus moves to the other control
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // Typing.
        QTest::newRow("digits") << "50"
                                << "7"
                                << "" << false << "507" << none;
        QTest::newRow("backspace") << "50"
                                   << "\b"
                                   << "" << false << "5" << none;
        QTest::newRow("letters and blank refused") << "50"
                                                   << "a Z"
                                                   << "" << false << "50" << none;
        QTest::newRow("other characters removed") << "50"
                                                  << ".+,$"
                                                  << "" << false << "50" << none;
        QTest::newRow("one minus sign") << "50"
                                        << "-"
                                        << "" << false << "50-" << none;
        QTest::newRow("second minus refused") << "-5"
                                              << "-"
                                              << "" << false << "-5" << none;
        QTest::newRow("lone minus shows nothing") << ""
                                                  << "-"
                                                  << "" << false << "-" << none;
        QTest::newRow("emptied shows nothing") << "5"
                                               << "\b"
                                               << "" << false << "" << none;
        // Range: the minus sign counts as if it were in front.
        QTest::newRow("max") << "214748364"
                             << "7"
                             << "" << false << "2147483647" << none;
        QTest::newRow("above max") << "214748364"
                                   << "8"
                                   << "" << false << "2147483648" << QStringList{kRange};
        QTest::newRow("min") << "-214748364"
                             << "7"
                             << "" << false << "-2147483647" << none;
        QTest::newRow("below min") << "-214748364"
                                   << "8"
                                   << "" << false << "-2147483648" << QStringList{kRange};
        QTest::newRow("trailing minus, out of range")
            << "21474836"
            << "48-"
            << "" << false << "2147483648-" << QStringList{kRange, kRange};
        // The limit: none before a minus sign, 11 characters once one has been in the text.
        QTest::newRow("no limit without minus")
            << "1234567890"
            << "12"
            << "" << false << "123456789012" << QStringList{kRange, kRange};
        QTest::newRow("limit once a minus is in") << "-123456789"
                                                  << "012"
                                                  << "" << false << "-1234567890" << none;
        QTest::newRow("limit once a minus is typed") << "123456789"
                                                     << "-12"
                                                     << "" << false << "123456789-1" << none;
        QTest::newRow("limit stays after the minus goes")
            << "123456789"
            << "-\b123"
            << "" << false << "12345678912" << QStringList{kRange};
        // Pasting.
        QTest::newRow("paste removes other characters") << "50"
                                                        << ""
                                                        << "1a2 b3.4" << false << "1234" << none;
        QTest::newRow("paste two minus signs")
            << "50"
            << ""
            << "5--3" << false << "5--3" << QStringList{kNotANumber};
        QTest::newRow("paste cut to the limit")
            << "-1"
            << ""
            << "-123456789012345" << false << "-1234567890" << none;
        QTest::newRow("paste a huge number")
            << "50"
            << "" << QString(400, QLatin1Char('9')) << false << QString(400, QLatin1Char('9'))
            << QStringList{kNotANumber};
        // Esc: back to the text at the last entry into the field.
        QTest::newRow("esc") << "50"
                             << "12\x1b"
                             << "" << false << "50" << none;
        // Leaving: the first minus sign goes to the front.
        QTest::newRow("leave 50-") << "50"
                                   << "-"
                                   << "" << true << "-50" << none;
        QTest::newRow("leave 5-0") << "5"
                                   << "-0"
                                   << "" << true << "-50" << none;
        QTest::newRow("leave -50") << "-5"
                                   << "0"
                                   << "" << true << "-50" << none;
        QTest::newRow("leave 5-0- (pasted)")
            << "1"
            << ""
            << "5-0-" << true << "-50-" << QStringList{kNotANumber, kNotANumber};
    }
    void Edits() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(bool, leave);
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        Host host(start);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        host.edit->setFocus(Qt::TabFocusReason);
        host.edit->end(false);
        QTest::keyClicks(host.edit, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            host.edit->selectAll();
            host.edit->paste();
        }
        if (leave)
            host.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(host.edit->text(), text);
        QCOMPARE(TestSupport::Messages(), messages);
    }

    // Esc goes back to the text of the last entry, not of the first.
    void EscAfterReentry() {
        Host host(QStringLiteral("50"));
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        host.edit->setFocus(Qt::MouseFocusReason);
        host.edit->end(false);
        QTest::keyClicks(host.edit, QStringLiteral("1"));
        host.other->setFocus(Qt::TabFocusReason);
        host.edit->setFocus(Qt::BacktabFocusReason);
        host.edit->end(false);
        QTest::keyClicks(host.edit, QStringLiteral("2"));
        QTest::keyClick(host.edit, Qt::Key_Escape);
        QCOMPARE(host.edit->text(), QStringLiteral("501"));
    }

    // The window losing the focus is not leaving the field: the minus sign stays where it is,
    // and coming back to the window is not a new entry for Esc.
    void OtherWindowIsNotLeaving() {
        Host host(QStringLiteral("5"));
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        host.edit->setFocus(Qt::TabFocusReason);
        host.edit->end(false);
        QTest::keyClicks(host.edit, QStringLiteral("-0"));
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QCOMPARE(host.edit->text(), QStringLiteral("5-0"));
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTRY_VERIFY(host.edit->hasFocus());
        QTest::keyClick(host.edit, Qt::Key_Escape);
        QCOMPARE(host.edit->text(), QStringLiteral("5"));
    }

    void Colours() {
        Host host(QStringLiteral("50"));
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QCOMPARE(host.edit->palette().color(QPalette::Base), ColorToQColor(clSilver));
        QCOMPARE(host.edit->palette().color(QPalette::Text), ColorToQColor(clWindowText));
        host.edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(host.edit->palette().color(QPalette::Base), ColorToQColor(clWindow));
        host.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(host.edit->palette().color(QPalette::Base), ColorToQColor(clWindow));
    }
};

VORRIN_QTEST_MAIN(NumericEditTest)
#include "NumericEdit_qtest.moc"
