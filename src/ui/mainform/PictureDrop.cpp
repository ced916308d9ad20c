#include "ui/mainform/PictureDrop.h"

#include "ui/shell/Application.h"
#include "ui/mainform/MainForm.h"
#include "codecs/picture/PictureRegistry.h"

#include <QApplication>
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

namespace {
// The file is only read: a copy or a link, never a move, which would have the source delete it.
Qt::DropAction ReadingAction(const QDropEvent* drop) {
    if (drop->possibleActions() & Qt::CopyAction)
        return Qt::CopyAction;
    if (drop->possibleActions() & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Takes the drag or drop when it carries a picture file and no dialog is open (the window is
// waiting for it, and opening a picture under it would change what it works on); returns that
// file's name.
QString Take(QDropEvent* drop) {
    const QString name = TPictureDrop::PictureFileOf(drop->mimeData());
    const Qt::DropAction action = ReadingAction(drop);
    if (name.isEmpty() || action == Qt::IgnoreAction || QApplication::activeModalWidget()) {
        drop->ignore();
        return QString();
    }
    drop->setDropAction(action);
    drop->accept();
    return name;
}
} // namespace

bool TPictureDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FWindow)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        Take(static_cast<QDropEvent*>(event));
        return true;
    case QEvent::Drop: {
        const QString name = Take(static_cast<QDropEvent*>(event));
        if (name.isEmpty())
            return true;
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
