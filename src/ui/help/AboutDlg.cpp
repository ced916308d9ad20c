/*
 * Builds the whole About box in the constructor and ties its clickable widgets to the short
 * methods at the end. A click runs from a widget's mouse release through its OnClick to one of
 * these methods: two hand an address to MainForm->ExecuteFile and leave the box open, the others
 * close it. MainForm must therefore exist by the time a link is clicked. Each showing moves the
 * box to the middle of the primary screen.
 */
#include "ui/help/AboutDlg.h"

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/help/AboutAddresses.h"
#include "ui/help/Clickable.h"
#include "ui/help/HelpPictures.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace {
constexpr int kShowNormal = 5;

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel geometry
// of the box whatever the screen's resolution.
QFont LabelFont(int pixels) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

// A link label or its white copy: caption, place, size (grown where the substituted font needs
// more room than the size given, so that no caption is cut).
TClickLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect bounds,
                       const QColor& colour) {
    auto* label = new TClickLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(LabelFont(19));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Each side takes the larger value: a label given 57 x 24 whose hint is 70 x 22 becomes 70 x
    // 24, with its top left corner unmoved.
    label->setGeometry(QRect(bounds.topLeft(), bounds.size().expandedTo(label->sizeHint())));
    return label;
}

const char* const kAboutText =
    "Vorrin 3D\r\n"
    "\r\n"
    "Turns a line of text or a picture into a relief of coloured blocks that you can move, "
    "turn and light with fog, and saves what you see as a BMP, JPEG or GIF picture.\r\n"
    "\r\n"
    "The Help button's Help item tells you how.\r\n"
    "\r\n"
    "Copyright Qelt.";
} // namespace

TAboutForm::TAboutForm() : TFormDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // Closing it only hides it; the program ends with the main window alone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(384, 253);

    Panel1 = new TClickPanel(3, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 384, 253);
    Panel1->OnClick = [this] { Panel1Click(); };

    Image1 = new TClickLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(AboutPicture());
    Image1->setGeometry(8, 8, 276, 105);
    // The picture accepts the mouse press itself, so without a handler of its own a click on it
    // would not reach the panel and the box would stay open.
    Image1->OnClick = [this] { Image1Click(); };

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 112, 281, 129);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(LabelFont(11));
    Memo1->setPlainText(
        QString::fromLatin1(kAboutText).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    const QString homePage = QStringLiteral("H o m e \r\n p a g e");
    // Children made later lie on top, so the white copies must come before the blue links. They
    // get no OnClick, so a click on a part of one that shows does nothing.
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("M a i l"), {300, 8, 57, 24}, Qt::white);
    Label3 = MakeLabel(Panel1, "Label3", homePage, {296, 48, 81, 48}, Qt::white);
    Label4 = MakeLabel(Panel1, "Label4", QStringLiteral("Close"), {307, 208, 54, 24}, Qt::white);
    const QColor blue(0, 0, 255);
    MailLabel = MakeLabel(Panel1, "MailLabel", QStringLiteral("M a i l"), {302, 10, 57, 24}, blue);
    HomePageLabel = MakeLabel(Panel1, "HomePageLabel", homePage, {298, 50, 81, 48}, blue);
    ExitLabel = MakeLabel(Panel1, "ExitLabel", QStringLiteral("Close"), {309, 210, 54, 24}, blue);
    for (TClickLabel* link : {MailLabel, HomePageLabel, ExitLabel})
        link->setCursor(Qt::PointingHandCursor);
    MailLabel->OnClick = [this] { MailLabelClick(); };
    HomePageLabel->OnClick = [this] { HomePageLabelClick(); };
    ExitLabel->OnClick = [this] { ExitLabelClick(); };
}

// On a 1920 x 1080 screen at the origin the two centres are (959, 539) and (191, 126), which puts
// the box at (768, 413). Without a primary screen it is not moved.
void TAboutForm::showEvent(QShowEvent* event) {
    // Centred on the screen every time it is shown.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

// With the scheme in front, UrlOfFileName takes the text for an address: the colon at index 6
// matches the scheme's six letters.
void TAboutForm::MailLabelClick() {
    MainForm->ExecuteFile(QStringLiteral("MailTo:") + QLatin1String(kContactMailAddress), QString(),
                          QString(), kShowNormal);
}

void TAboutForm::HomePageLabelClick() {
    MainForm->ExecuteFile(QLatin1String(kHomePageAddress), QString(), QString(), kShowNormal);
}

void TAboutForm::ExitLabelClick() {
    close();
}
void TAboutForm::Image1Click() {
    close();
}
void TAboutForm::Panel1Click() {
    close();
}
