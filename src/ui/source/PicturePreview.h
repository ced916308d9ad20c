// TPicturePreview: the preview pane of the open-picture dialog. Shows the selected file, read
// through the picture-format registry and drawn to fit, with its width and height, and a Preview
// button that shows it at full size in a window of its own. Files are read off the GUI thread,
// once per selected file, and a read the selection has moved on from is abandoned, so that the
// dialog stays responsive whatever the file holds.
#pragma once

#include "ui/source/PictureLoader.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

class TPicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePreview(QWidget* parent);
    ~TPicturePreview() override;

    // Shows the file once it has been read; a file that cannot be read as a picture leaves the
    // pane empty. The same file again changes nothing; another one abandons the read under way.
    void ShowFile(const QString& fileName);

    // The picture as the pane shows it (scaled down to fit), null while nothing is shown.
    const QImage& Picture() const { return FShown.shown; }
    // Whether a read is under way.
    bool Busy() const { return FBusy; }
    QLabel* ImageLabel() const { return FImage; }
    QLabel* SizeLabel() const { return FSize; }
    QPushButton* PreviewButton() const { return FPreviewButton; }

    // Shows the picture at full size in a modal window of its own.
    void PreviewClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Reads;
    void StartRead(const QString& fileName, QSize box);
    void Finished(quint64 request, const QString& fileName, QSize box,
                  const PreviewPicture& picture, bool made);
    void ShowPicture();
    QSize Box() const;

    QLabel* FImage;
    QLabel* FSize;
    QPushButton* FPreviewButton;
    PreviewPicture FShown;
    QString FFileName;
    bool FBusy = false;
    std::shared_ptr<Reads> FReads;
    QHash<QString, quint64> FInFlight; // the reads under way, by file, with their requests
};
