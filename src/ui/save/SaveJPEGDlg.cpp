// The JPEG option dialog: its controls, the quality label that follows the track bar, and its keys.
#include "ui/save/SaveJPEGDlg.h"

#include "ui/shell/Application.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>

TSaveJPEGForm::TSaveJPEGForm() {
    setObjectName(QStringLiteral("SaveJPEGForm"));
    setWindowTitle(QStringLiteral("JPEG option"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(380, 105);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(0, 0, 380, 105);

    Label1 = new QLabel(QStringLiteral("Compression quality"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 8);
    Label1->adjustSize();

    CompQualLabel = new QLabel(QStringLiteral("50"), Panel1);
    CompQualLabel->setObjectName(QStringLiteral("CompQualLabel"));
    CompQualLabel->move(120, 8);
    CompQualLabel->adjustSize();

    CompressQual = new QSlider(Qt::Horizontal, Panel1);
    CompressQual->setObjectName(QStringLiteral("CompressQual"));
    CompressQual->setGeometry(6, 24, 369, 41);
    CompressQual->setRange(0, 100);
    CompressQual->setSingleStep(1);
    CompressQual->setPageStep(2);
    // Ticks below the bar at its two ends only.
    CompressQual->setTickPosition(QSlider::TicksBelow);
    CompressQual->setTickInterval(100);
    CompressQual->setValue(50);

    Grayscale = new QCheckBox(QStringLiteral("Grayscale"), Panel1);
    Grayscale->setObjectName(QStringLiteral("Grayscale"));
    Grayscale->setGeometry(16, 80, 73, 17);

    Smoothing = new QCheckBox(QStringLiteral("Smoothing"), Panel1);
    Smoothing->setObjectName(QStringLiteral("Smoothing"));
    Smoothing->setGeometry(104, 80, 73, 17);

    Button1 = new QPushButton(QStringLiteral("Ok"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(208, 72, 75, 25);

    Button2 = new QPushButton(QStringLiteral("Cancel"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(296, 72, 75, 25);

    // Neither button is the dialog's default: Enter presses only the button that has the focus.
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    setTabOrder(CompressQual, Grayscale);
    setTabOrder(Grayscale, Smoothing);
    setTabOrder(Smoothing, Button1);
    setTabOrder(Button1, Button2);

    connect(CompressQual, &QSlider::valueChanged, this,
            [this] { Guarded([this] { CompressQualChange(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { accept(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { reject(); }); });
}

void TSaveJPEGForm::CompressQualChange() {
    CompQualLabel->setText(QString::number(CompressQual->value()));
    CompQualLabel->adjustSize();
}

void TSaveJPEGForm::FitCaptions() {
    // The font the platform substitutes can set the captions wider than their places: then the
    // number moves right rather than over the caption, and the boxes grow to their captions.
    Label1->adjustSize();
    CompQualLabel->adjustSize();
    CompQualLabel->move(std::max(120, Label1->x() + Label1->width() + 6), 8);
    for (QCheckBox* box : {Grayscale, Smoothing})
        box->resize(std::max(73, box->sizeHint().width()), 17);
}

void TSaveJPEGForm::showEvent(QShowEvent* event) {
    Guarded([this] { FitCaptions(); });
    QDialog::showEvent(event);
}

bool TSaveJPEGForm::Execute() {
    if (!FPlaced) {
        FPlaced = true;
        // Centred on the screen, its corner never above or left of the screen's.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            move(s.left() + std::max(0, (s.width() - width()) / 2),
                 s.top() + std::max(0, (s.height() - height()) / 2));
        }
    }
    // Later showings open where the dialog was left: a hidden dialog keeps its position.
    return exec() == QDialog::Accepted;
}

JpegSettings TSaveJPEGForm::Settings() const {
    JpegSettings settings;
    settings.quality = CompressQual->value();
    settings.grayscale = Grayscale->isChecked();
    settings.smoothing = Smoothing->isChecked();
    return settings;
}

