// TSavePictureDialog: the save-picture dialog of Save As: Qt's own file dialog in save mode with
// the filter built from the picture-format registry, default extension "bmp" and a preview pane.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

class TSavePictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TSavePictureDialog(QWidget* owner);
    ~TSavePictureDialog() override;

    // Runs the dialog; true with FileName set when the user chose a name.
    bool Execute();
    QString FileName;

    // The filter rows as the dialog shows them: visible description and pattern list.
    struct FilterRow {
        QString description;
        QString patterns; // "*.jpg;*.jpeg;..."
    };
    static QList<FilterRow> FilterRows();

    // Test seam: while answers are queued, Execute takes the next one instead of showing the
    // dialog; an empty optional is a cancel.
    static void QueueAnswer(std::optional<QString> fileName);
    static void ClearAnswers();

private:
    void Configure(QFileDialog& dialog);

    QWidget* FOwner;
    int FFilterIndex = 0; // the row last selected; the first one the first time
};
