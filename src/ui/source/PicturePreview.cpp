#include "ui/source/PicturePreview.h"

#include "ui/shell/Application.h"
#include "codecs/picture/PictureRegistry.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QVBoxLayout>
#include <atomic>
#include <exception>

namespace {

// The threads that read previews: two, so that a new selection need not wait for a slow read
// that has been abandoned. Owned by the application, which waits for them when it ends.
QThreadPool* PreviewThreads() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(qApp);
        pool->setMaxThreadCount(2);
    }
    return pool;
}

// The last preview made, so that a dialog opened again on the same file does not read it again.
struct LastPreview {
    QString fileName;
    QDateTime modified;
    qint64 size = -1;
    QSize box;
    PreviewPicture picture;
};
LastPreview& Last() {
    static LastPreview last;
    return last;
}
bool IsLast(const QFileInfo& info, QSize box) {
    const LastPreview& last = Last();
    return last.fileName == info.absoluteFilePath() && last.modified == info.lastModified() &&
           last.size == info.size() && last.box == box;
}

} // namespace

// The reads of one pane: the number of the request now wanted. A read that is no longer wanted
// when its turn comes is not started; one that ends unwanted is dropped.
struct TPicturePreview::Reads {
    std::atomic<quint64> wanted{0};
};

TPicturePreview::TPicturePreview(QWidget* parent)
    : QWidget(parent), FReads(std::make_shared<Reads>()) {
    setObjectName(QStringLiteral("PicturePreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);

    FPreviewButton = new QPushButton(QStringLiteral("Preview"), this);
    FPreviewButton->setObjectName(QStringLiteral("PreviewButton"));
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

TPicturePreview::~TPicturePreview() {
    // A read still under way finds itself unwanted and its result is dropped.
    ++FReads->wanted;
}

// Pictures are read to fit a box larger than the pane, so that the pane can grow a little
// without another read.
QSize TPicturePreview::Box() const {
    return FImage->contentsRect().size().expandedTo(QSize(512, 512));
}

void TPicturePreview::ShowFile(const QString& fileName) {
    if (fileName == FFileName)
        return; // the same selection again (a list click and the name it puts into the edit)
    FFileName = fileName;
    FShown = PreviewPicture();
    FBusy = false;
    // Only files with a name of their own are read; a folder or a name being typed is not.
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        ++FReads->wanted;
        ShowPicture();
        return;
    }
    const QSize box = Box();
    if (IsLast(info, box)) {
        ++FReads->wanted;
        FShown = Last().picture;
        ShowPicture();
        return;
    }
    ShowPicture();
    FBusy = true;
    // A read of this file still under way (the name typed on and back again) is wanted again.
    if (const auto running = FInFlight.constFind(fileName); running != FInFlight.constEnd()) {
        FReads->wanted = running.value();
        return;
    }
    StartRead(fileName, box);
}

void TPicturePreview::StartRead(const QString& fileName, QSize box) {
    const quint64 request = ++FReads->wanted;
    FInFlight.insert(fileName, request);
    std::shared_ptr<Reads> reads = FReads;
    QPointer<TPicturePreview> pane(this);
    PreviewThreads()->start([reads, pane, request, fileName, box] {
        // A read that the selection moved on from before it began is not made.
        const bool wanted = reads->wanted == request;
        const PreviewPicture picture =
            wanted ? LoadPreviewPicture(fileName, box) : PreviewPicture();
        if (!qApp)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [pane, request, fileName, box, picture, wanted] {
                if (pane)
                    pane->Finished(request, fileName, box, picture, wanted);
            },
            Qt::QueuedConnection);
    });
}

void TPicturePreview::Finished(quint64 request, const QString& fileName, QSize box,
                               const PreviewPicture& picture, bool made) {
    if (FInFlight.value(fileName) == request)
        FInFlight.remove(fileName);
    if (FReads->wanted != request)
        return; // the selection has moved on: the result is dropped
    if (!made) {
        // Skipped, and then selected again before the skip was known.
        StartRead(fileName, box);
        return;
    }
    FBusy = false;
    FShown = picture;
    const QFileInfo info(fileName);
    Last() = {info.absoluteFilePath(), info.lastModified(), info.size(), box, picture};
    ShowPicture();
}

void TPicturePreview::ShowPicture() {
    FPreviewButton->setEnabled(FShown.valid);
    if (!FShown.valid) {
        FImage->clear();
        FSize->clear();
        return;
    }
    FSize->setText(QStringLiteral("%1 x %2").arg(FShown.size.width()).arg(FShown.size.height()));
    const QSize room = FImage->contentsRect().size();
    QPixmap pixmap = QPixmap::fromImage(FShown.shown);
    // Drawn to fit: larger pictures are scaled down, smaller ones stay as they are.
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    FImage->setPixmap(pixmap);
}

void TPicturePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FShown.valid)
        ShowPicture();
}

void TPicturePreview::PreviewClick() {
    if (!FShown.valid)
        return;
    // The full picture is read only now, when it is asked for; a file that has changed into
    // something else meanwhile shows nothing, as the pane would.
    QImage picture;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        picture = LoadPictureFromFile(FFileName)->AssignToBitmap();
    } catch (const std::exception&) {
    }
    QApplication::restoreOverrideCursor();
    if (picture.isNull())
        return;
    QDialog window(this);
    window.setObjectName(QStringLiteral("PreviewWindow"));
    window.setWindowTitle(QFileInfo(FFileName).fileName());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(&window);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(picture));
    label->adjustSize();
    area->setWidget(label);
    layout->addWidget(area);
    // At full size, as far as the screen allows; larger pictures scroll.
    window.resize(std::min(picture.width() + 4, 1200), std::min(picture.height() + 4, 900));
    window.exec();
}
