// TPicturePreview: the preview pane of the open-picture dialog. Shows the selected file, read
// through the picture-format registry and drawn to fit, with its width and height, and a Preview
// button that shows it at full size in a window of its own.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

class TPicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePreview(QWidget* parent);

    // Reads the file; a file that cannot be read as a picture leaves the pane empty.
    void ShowFile(const QString& fileName);

    const QImage& Picture() const { return FPicture; }
    QLabel* ImageLabel() const { return FImage; }
    QLabel* SizeLabel() const { return FSize; }
    QPushButton* PreviewButton() const { return FPreviewButton; }

    // Shows the picture at full size in a modal window of its own.
    void PreviewClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPicture();

    QLabel* FImage;
    QLabel* FSize;
    QPushButton* FPreviewButton;
    QImage FPicture;
    QString FFileName;
};
