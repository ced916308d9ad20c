#include "ui/tools/NumericEdit.h"

#include "ui/shell/Application.h"
#include "base/ColorValue.h"
#include "base/Errors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <limits>

namespace {
const QString kRangeMessage = QStringLiteral("Range Max. : -2147483647 <-> 2147483647");
const QString kNotANumberMessage = QStringLiteral("Range Max. :\r"
                                                  " - Integer : -2147483647 <-> 2147483647\r"
                                                  " - Float   : 5.0e-324 <-> 1.7e+308");

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Every change of the text goes through here before the field shows it.
class NumEditValidator : public QValidator {
public:
    explicit NumEditValidator(TNumEdit* edit) : QValidator(edit), FEdit(edit) {}
    State validate(QString& input, int& pos) const override {
        input = FEdit->Filtered(input, pos);
        return Acceptable;
    }

private:
    TNumEdit* FEdit;
};

// The warning for a text of digits and minus signs, or an empty text when it names an integer
// within the field's range (or is empty, or a lone minus sign).
QString RangeWarning(const QString& text) {
    if (text.isEmpty() || text == QLatin1String("-"))
        return QString();
    if (text.count(QLatin1Char('-')) > 1)
        return kNotANumberMessage;
    QString number = text;
    const qsizetype minus = number.indexOf(QLatin1Char('-'));
    if (minus > 0)
        number = QLatin1Char('-') + number.remove(minus, 1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || qIsInf(value))
        return kNotANumberMessage;
    if (value < -2147483647.0 || value > 2147483647.0)
        return kRangeMessage;
    return QString();
}
} // namespace

TNumEdit::TNumEdit(const QString& name, const QString& text, QWidget* parent)
    : QLineEdit(parent), FEnterText(text), FLastText(text) {
    setObjectName(name);
    setValidator(new NumEditValidator(this));
    setMaxLength(std::numeric_limits<int>::max()); // no limit of its own until a minus sign
    SetTextFromField(text);
    FLastText = this->text();
    FLimited = FLastText.contains(QLatin1Char('-'));
    // Silver until the field first has the focus, then the window colour.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ColorToQColor(clSilver));
    colors.setColor(QPalette::Text, ColorToQColor(clWindowText));
    setPalette(colors);
    connect(this, &QLineEdit::textChanged, this, [this] { Guarded([this] { TextChanged(); }); });
}

QString TNumEdit::Filtered(const QString& input, int& cursor) const {
    QString kept;
    kept.reserve(input.size());
    int keptCursor = cursor;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (IsDigit(c) || c == QLatin1Char('-'))
            kept += c;
        else if (i < cursor)
            --keptCursor;
    }
    // Once limited, an edit may not make the text longer than the limit: what it inserts is cut
    // to the room left, as a limited edit control does with a paste. A text already longer
    // (the minus sign came into a long text) cannot grow.
    const bool limited = FLimited || kept.contains(QLatin1Char('-'));
    if (limited && !FSettingText && kept.size() > SignedMaxLength &&
        kept.size() > FLastText.size()) {
        const QString& old = FLastText;
        qsizetype prefix = 0;
        while (prefix < old.size() && old[prefix] == kept[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < old.size() - prefix &&
               old[old.size() - 1 - suffix] == kept[kept.size() - 1 - suffix])
            ++suffix;
        const qsizetype inserted = kept.size() - prefix - suffix;
        const qsizetype room = qMax<qsizetype>(0, SignedMaxLength - (kept.size() - inserted));
        if (room < inserted) {
            kept = kept.left(prefix) + kept.mid(prefix, room) + kept.right(suffix);
            keptCursor = int(prefix + room);
        }
    }
    cursor = qBound(0, keptCursor, int(kept.size()));
    return kept;
}

void TNumEdit::SetTextFromField(const QString& text) {
    FSettingText = true;
    setText(text);
    FSettingText = false;
}

void TNumEdit::TextChanged() {
    // The validator may hand back the text as it was (a refused character); that is no change.
    if (text() == FLastText)
        return;
    FLastText = text();
    if (FLastText.contains(QLatin1Char('-')))
        FLimited = true;
    const QString warning = RangeWarning(FLastText);
    if (!warning.isEmpty())
        throw EConvertError(warning);
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        if (event->key() == Qt::Key_Escape) {
            SetTextFromField(FEnterText);
            event->accept();
            return;
        }
        const QString typed = event->text();
        if (typed.size() == 1) {
            const QChar c = typed[0];
            const bool refused = c.isLetter() || c.isSpace() ||
                                 (c == QLatin1Char('-') && text().contains(QLatin1Char('-')));
            if (refused) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    });
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    Guarded([&] {
        if (!FEntered) {
            FEntered = true;
            QPalette colors = palette();
            colors.setColor(QPalette::Base, ColorToQColor(clWindow));
            setPalette(colors);
        }
        // Entering the field; the window coming back to the front, or a popup closing, is not.
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason)
            FEnterText = text();
        QLineEdit::focusInEvent(event);
    });
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    Guarded([&] {
        QLineEdit::focusOutEvent(event);
        // Leaving for another control of this window; the window losing the focus is not
        // leaving.
        const QWidget* next = QApplication::focusWidget();
        if (next && next != this && next->window() == window())
            MoveMinusToFront();
    });
}

void TNumEdit::MoveMinusToFront() {
    QString moved = text();
    const qsizetype minus = moved.indexOf(QLatin1Char('-'));
    if (minus <= 0)
        return;
    moved.remove(minus, 1);
    moved.prepend(QLatin1Char('-'));
    SetTextFromField(moved);
}
