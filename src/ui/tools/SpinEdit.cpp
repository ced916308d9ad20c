#include "ui/tools/SpinEdit.h"

#include "ui/shell/Application.h"
#include "base/IntConversion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <algorithm>

namespace {
constexpr int kArrowWidth = 15;

// What may be typed: digits, the signs, the user's decimal separator, and control characters
// (Backspace, the editing shortcuts) but Enter.
bool IsValidChar(QChar c) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return false;
    if (c.unicode() < 32)
        return true;
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
        c == QLatin1Char('-'))
        return true;
    return QLocale::system().decimalPoint() == QString(c);
}
} // namespace

TSpinEdit::TSpinEdit(const QString& name, int minValue, int maxValue, int increment,
                     QWidget* parent)
    : QLineEdit(parent), FUpArrow(new QToolButton(this)), FDownArrow(new QToolButton(this)),
      FMinValue(minValue), FMaxValue(maxValue), FIncrement(increment) {
    setObjectName(name);

    // The arrows sit inside the edit's frame at its right end; the text stops short of them.
    FUpArrow->setObjectName(name + QStringLiteral("Up"));
    FDownArrow->setObjectName(name + QStringLiteral("Down"));
    FUpArrow->setArrowType(Qt::UpArrow);
    FDownArrow->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {FUpArrow, FDownArrow}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setCursor(Qt::ArrowCursor);
        arrow->setIconSize(QSize(7, 4));
    }
    setTextMargins(0, 0, kArrowWidth, 0);
    connect(FUpArrow, &QToolButton::pressed, this,
            [this] { Guarded([this] { ArrowPressed(1); }); });
    connect(FDownArrow, &QToolButton::pressed, this,
            [this] { Guarded([this] { ArrowPressed(-1); }); });
    connect(FUpArrow, &QToolButton::released, this, [this] { FRepeatTimer.stop(); });
    connect(FDownArrow, &QToolButton::released, this, [this] { FRepeatTimer.stop(); });
    // A precise timer never fires early, so a repeat never comes before its time.
    FRepeatTimer.setTimerType(Qt::PreciseTimer);
    connect(&FRepeatTimer, &QTimer::timeout, this, [this] { Guarded([this] { Repeat(); }); });
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    // Nothing here can fail: only geometry.
    QLineEdit::resizeEvent(event);
    const QRect inside = contentsRect().adjusted(1, 1, -1, -1);
    const int upHeight = inside.height() / 2;
    const int left = inside.right() - kArrowWidth + 1;
    FUpArrow->setGeometry(left, inside.top(), kArrowWidth, upHeight);
    FDownArrow->setGeometry(left, inside.top() + upHeight, kArrowWidth, inside.height() - upHeight);
}

void TSpinEdit::Step(int direction) {
    const int64_t value = TryStrToInt(Text()).value_or(0);
    const int64_t stepped =
        std::clamp<int64_t>(value + int64_t(direction) * FIncrement, FMinValue, FMaxValue);
    SetText(QString::number(stepped));
}

void TSpinEdit::ArrowPressed(int direction) {
    // Pressing an arrow brings the focus to the field, as clicking into it would.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    FRepeatDirection = direction;
    Step(direction);
    FRepeatTimer.start(RepeatDelayMs);
}

void TSpinEdit::Repeat() {
    const QToolButton* arrow = FRepeatDirection > 0 ? FUpArrow : FDownArrow;
    FRepeatTimer.setInterval(RepeatIntervalMs);
    // The pointer may have slid off the arrow while the button is held: no step then.
    if (arrow->isDown())
        Step(FRepeatDirection);
}

bool TSpinEdit::Refused(const QKeyEvent* event) const {
    // A letter with Ctrl is a control character (Ctrl+V pastes, Ctrl+A selects all).
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return false;
    const QString typed = event->text();
    return !std::all_of(typed.begin(), typed.end(), IsValidChar);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            Step(event->key() == Qt::Key_Up ? 1 : -1);
            event->accept();
        } else if (Refused(event)) {
            QApplication::beep(); // a refused key
            event->accept();
        } else {
            QLineEdit::keyPressEvent(event);
        }
    });
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    Guarded([&] {
        QLineEdit::focusOutEvent(event);
        ClampOnLeaving();
    });
}

void TSpinEdit::ClampOnLeaving() {
    // Only leaving for another control of this window; the window losing the focus is not.
    const QWidget* next = QApplication::focusWidget();
    if (!next || next == this || next->window() != window())
        return;
    const std::optional<int32_t> value = TryStrToInt(Text());
    if (!value)
        return;
    const int clamped = std::clamp<int>(*value, FMinValue, FMaxValue);
    if (clamped != *value)
        SetText(QString::number(clamped));
}
