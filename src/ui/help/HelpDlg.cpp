#include "ui/help/HelpDlg.h"

#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "ui/help/HelpBook.h"
#include "ui/help/HelpPictures.h"
#include "ui/help/WebBrowser.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

THelpForm::THelpForm() {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help"));
    // Closing it only hides it; the program ends with the main window alone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(HelpWindowIcon());
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8)); // as the main window
    setSizeGripEnabled(true);
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3); // the inner border
    layout->setSpacing(0);

    ImageList1 = std::make_unique<TImageList>(
        QList<QPixmap>{HelpToolImage(0), HelpToolImage(1), HelpToolImage(2)});
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The captions, blanks included, fit the 57-pixel buttons only in a small font.
    QFont captions(QStringLiteral("MS Sans Serif"));
    captions.setPixelSize(10);
    ToolBar1->setFont(captions);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 0, 0, 0); // the indent
    bar->setSpacing(0);

    struct Button {
        QToolButton** field;
        const char* name;
        const char* caption;
        const char* hint;
        int image;
        void (THelpForm::*handler)();
    };
    const Button buttons[] = {
        {&ToolButton1, "ToolButton1", "Back", "Back|", 0, &THelpForm::ToolButton1Click},
        {&ToolButton2, "ToolButton2", "  Forward  ", "Forward|", 1, &THelpForm::ToolButton2Click},
        {nullptr, "ToolButton3", nullptr, nullptr, -1, nullptr},
        {&ToolButton4, "ToolButton4", "Print", "Print|", 2, &THelpForm::ToolButton4Click},
    };
    for (const Button& item : buttons) {
        if (!item.field) {
            ToolButton3 = new QWidget(ToolBar1);
            ToolButton3->setObjectName(QLatin1String(item.name));
            ToolButton3->setFixedSize(8, 36);
            bar->addWidget(ToolButton3);
            continue;
        }
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(item.name));
        b->setText(QLatin1String(item.caption));
        b->setIcon(ImageList1->Icon(item.image));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(57, 36);
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
        b->setCursor(Qt::PointingHandCursor);
        // The short part shows as the tooltip; the empty long part empties the status line.
        const QString hint = QLatin1String(item.hint);
        b->setProperty("hint", hint);
        b->setToolTip(GetShortHint(hint));
        const auto handler = item.handler;
        connect(b, &QToolButton::clicked, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        bar->addWidget(b);
        *item.field = b;
    }
    bar->addStretch(1);
    layout->addWidget(ToolBar1);

    WebBrowser = new TWebBrowser(this);
    layout->addWidget(WebBrowser, 1);
}

void THelpForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A restore from minimised is the window system's show, not a new showing of the window.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
}

void THelpForm::FormShow() {
    // The book lies under the directory the program was started in, wherever the program lies;
    // an installed program without one there shows the book installed with it.
    WebBrowser->Navigate(HelpBookLocation(MainForm->FStartDir));
}

void THelpForm::ToolButton1Click() {
    WebBrowser->GoBack();
}
void THelpForm::ToolButton2Click() {
    WebBrowser->GoForward();
}
void THelpForm::ToolButton4Click() {
    WebBrowser->Print();
}
