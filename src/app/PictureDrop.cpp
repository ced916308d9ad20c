#include "app/PictureDrop.h"

#include "app/Application.h"
#include "app/Main.h"
#include "source/codecs/PictureRegistry.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

TPictureDrop::TPictureDrop(TMainForm* window) : QObject(window), FWindow(window) {
    setObjectName(QStringLiteral("PictureDrop"));
    // Drops over the bars and the drawing area come up to the window.
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QString TPictureDrop::PictureFileOf(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return QString();
    const QString name = urls.front().toLocalFile();
    if (QFileInfo(name).isDir())
        return QString();
    // The kinds the open dialog lists; the others Open can only refuse.
    static const QStringList kReadable = {QStringLiteral("bmp"), QStringLiteral("gif"),
                                          QStringLiteral("jpg"), QStringLiteral("jpeg")};
    return kReadable.contains(PictureFileExtension(name).toLower()) ? name : QString();
}

bool TPictureDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FWindow)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (PictureFileOf(drag->mimeData()).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString name = PictureFileOf(drop->mimeData());
        if (name.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Opened once the drop has ended, so that the drag source is not held while a message
        // box waits for the user.
        QTimer::singleShot(0, FWindow, [window = FWindow, name] {
            Guarded([&] { window->OpenPictureFile(name); });
        });
        return true;
    }
    default:
        return false;
    }
}
