/*
 * Shows a chosen picture file scaled to fit a pane, and at full size on request. ShowFile decodes
 * the file into FPicture, and ShowPicture draws the pane from it. Resizing runs ShowPicture again
 * without rereading the file. A null FPicture stands for nothing to show: it empties both labels
 * and disables the button.
 */
#include "source/PicturePreview.h"

#include "app/Application.h"
#include "source/codecs/PictureRegistry.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PicturePreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);

    FPreviewButton = new QPushButton(QStringLiteral("Preview"), this);
    FPreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    // Inside a QDialog a push button is auto-default, and Enter could then press it instead of
    // accepting the dialog.
    FPreviewButton->setAutoDefault(false);
    FPreviewButton->setEnabled(false);
    connect(FPreviewButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { PreviewClick(); }); });

    FSize = new QLabel(this);
    FSize->setObjectName(QStringLiteral("PreviewSize"));

    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("PreviewImage"));
    FImage->setFrameShape(QFrame::StyledPanel);
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setMinimumSize(160, 160);
    FImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* top = new QHBoxLayout;
    top->addWidget(FSize, 1);
    top->addWidget(FPreviewButton);
    layout->addLayout(top);
    layout->addWidget(FImage, 1);
}

void TPicturePreview::ShowFile(const QString& fileName) {
    FFileName = fileName;
    // Cleared before the file is tried, so a folder or a half-typed name does not leave the
    // previous picture showing.
    FPicture = QImage();
    // Only files with a name of their own are read; a folder or a name being typed is not.
    if (QFileInfo(fileName).isFile()) {
        try {
            FPicture = LoadPictureFromFile(fileName)->AssignToBitmap();
        } catch (const std::exception&) {
            // Not a picture the program can open: nothing to show, and nothing to report.
            FPicture = QImage();
        }
    }
    ShowPicture();
}

void TPicturePreview::ShowPicture() {
    FPreviewButton->setEnabled(!FPicture.isNull());
    if (FPicture.isNull()) {
        FImage->clear();
        FSize->clear();
        return;
    }
    FSize->setText(QStringLiteral("%1 x %2").arg(FPicture.width()).arg(FPicture.height()));
    // The frame is not part of the room. With 200 x 160 free, a 400 x 200 picture is halved to 200
    // x 100, the smaller of the two ratios deciding.
    const QSize room = FImage->contentsRect().size();
    QPixmap pixmap = QPixmap::fromImage(FPicture);
    // Drawn to fit: larger pictures are scaled down, smaller ones stay as they are.
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    FImage->setPixmap(pixmap);
}

// Scales again from the full-size FPicture, not from the pixmap on show, so repeated resizing
// loses no detail.
void TPicturePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!FPicture.isNull())
        ShowPicture();
}

// The window adds 4 to each side and stops at 1200 x 900: a 2000 x 300 picture opens at 1200 x 304
// and scrolls sideways.
void TPicturePreview::PreviewClick() {
    if (FPicture.isNull())
        return;
    QDialog window(this);
    window.setObjectName(QStringLiteral("PreviewWindow"));
    window.setWindowTitle(QFileInfo(FFileName).fileName());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(&window);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(FPicture));
    label->adjustSize();
    // The scroll area takes ownership of the label, which was created without a parent.
    area->setWidget(label);
    layout->addWidget(area);
    // At full size, as far as the screen allows; larger pictures scroll.
    window.resize(std::min(FPicture.width() + 4, 1200), std::min(FPicture.height() + 4, 900));
    // Runs until the window is closed, so the local window outlives its use.
    window.exec();
}
