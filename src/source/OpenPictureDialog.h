// TOpenPictureDialog: the open-picture dialog of Open: Qt's own file dialog with the program's
// filter, no default extension, any name accepted, and a preview pane beside the file list.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

class TOpenPictureDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* owner);
    ~TOpenPictureDialog() override;

    // Runs the dialog; true with FileName set when the user chose a name. The last name and the
    // last filter row are offered again.
    bool Execute();
    QString FileName;

    // The filter rows: the description shown and the patterns it filters by.
    struct FilterRow {
        QString description;
        QString patterns; // as stored, "*.gif;*.jpg;*.jpeg;*.bmp;"
    };
    static const QList<FilterRow>& FilterRows();

    // The row last chosen (0, the first, until the user picks another).
    int FilterIndex() const { return FFilterIndex; }

    // The dialog while it is open (null otherwise), for tests that drive it.
    QFileDialog* Dialog() const { return FDialog; }

    // Test seam: while answers are queued, Execute takes the next one instead of showing the
    // dialog; an empty optional is a cancel.
    static void QueueAnswer(std::optional<QString> fileName);
    static void ClearAnswers();

private:
    void Configure(QFileDialog& dialog);

    QWidget* FOwner;
    QFileDialog* FDialog = nullptr;
    int FFilterIndex = 0;
};
