/*
 * Builds a fixed-size form in which a text field and a font dialog both feed one preview label.
 * Typing passes through TextEditChange to SetCaption, which turns the text into markup and resizes
 * the label. The font button lends the label's font and colour to the font dialog and takes them
 * back only when it is accepted. The label therefore holds the current caption, font and colour,
 * and Ok and Cancel only end the dialog with their result.
 */
#include "ui/source/CreateTextDlg.h"

#include "ui/shell/Application.h"
#include "ui/source/FontDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <limits>

TTextLabel::TTextLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TextLabel"));
    setTextFormat(Qt::RichText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetFontColor(clWindowText);
    Resize();
}

// Every shown character is escaped, so a typed angle bracket stays text and cannot act as markup.
QString TTextLabel::MnemonicHtml(const QString& caption) {
    QString html;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c != QLatin1Char('&')) {
            html += QString(c).toHtmlEscaped();
            continue;
        }
        // The index moves on to the character after the marker, and the loop's own step then
        // passes it. In &&&X the first two give one ampersand and the third underlines X.
        if (++i >= caption.size())
            break; // a marker with nothing after it shows nothing
        const QString next = QString(caption[i]).toHtmlEscaped();
        html += caption[i] == QLatin1Char('&') ? next : QStringLiteral("<u>%1</u>").arg(next);
    }
    // Blanks are kept as typed, on one line.
    return QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(html);
}

// The caption is kept as typed beside its markup, so that Caption can give it back unchanged.
// Resize comes after setText because the size is reckoned from the new content.
void TTextLabel::SetCaption(const QString& caption) {
    FCaption = caption;
    setText(MnemonicHtml(caption));
    Resize();
}

// The palette gets only the resolved colour. The value itself is kept apart, so that FontColor
// still returns a system colour as such.
void TTextLabel::SetFontColor(TColor color) {
    FFontColor = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ColorToQColor(color));
    setPalette(p);
}

void TTextLabel::Resize() {
    // The label sizes itself to its caption; the scroll box shows bars when it is wider.
    adjustSize();
}

TCreateTextForm::TCreateTextForm() {
    setObjectName(QStringLiteral("CreateTextForm"));
    setWindowTitle(QStringLiteral("CreateTextForm"));
    // A window of its own without a parent: closing it must not end the program, which ends
    // only when the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A fixed dialog border: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size is in pixels, not points, to match the pixel positions of the controls below at any
    // screen resolution.
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
    setFixedSize(330, 177);
    move(201, 129);

    Label1 = new QLabel(QStringLiteral("Text:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 16);
    Label1->adjustSize();

    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setMaxLength(std::numeric_limits<int>::max()); // the text has no limit
    TextEdit->setGeometry(48, 16, 193, 21);
    // textChanged also fires when code sets the text, not only on typing, so the preview follows
    // both.
    connect(TextEdit, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { TextEditChange(); }); });

    Button1 = new QPushButton(QStringLiteral("Font"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(240, 16, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

    Label3 = new QLabel(QStringLiteral("Preview"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(16, 48);
    Label3->adjustSize();

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(16, 64, 297, 73);
    // The label keeps the size that Resize gives it; if the area resized it instead, it would be
    // stretched to fit the view.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TextLabel = new TTextLabel(nullptr);
    TextLabel->setFont(dialogFont);
    TextLabel->SetCaption(QString());
    // The scroll area takes ownership of the label, which was made without a parent.
    ScrollBox1->setWidget(TextLabel);

    Button2 = new QPushButton(QStringLiteral("Ok"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(55, 144, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);

    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(199, 144, 75, 25);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    // Push buttons in a QDialog start out auto-default, so the flag is cleared on each; otherwise
    // Enter in the text field could press one.
    for (QPushButton* b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Each call links on from the one before, giving text, preview, Font, Ok, Cancel. The order of
    // creation would put Font ahead of the preview.
    setTabOrder(TextEdit, ScrollBox1);
    setTabOrder(ScrollBox1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    TextEdit->setFocus();

    FontDialog1 = new TFontDialog(this);
}

void TCreateTextForm::TextEditChange() {
    TextLabel->SetCaption(TextEdit->text());
}

// The font dialog is loaded afresh from the label each time, so a cancelled choice leaves nothing
// behind for the next opening.
void TCreateTextForm::Button1Click() {
    FontDialog1->Font = TextLabel->font();
    FontDialog1->Color = TextLabel->FontColor();
    if (!FontDialog1->Execute(this))
        return;
    TextLabel->setFont(FontDialog1->Font);
    TextLabel->SetFontColor(FontDialog1->Color);
    TextLabel->SetCaption(TextLabel->Caption()); // resizes to the new font
}

