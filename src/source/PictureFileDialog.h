// TPictureFileDialog: what the open- and save-picture dialogs share: Qt's own file dialog with a
// filter of picture kinds shown by their exact descriptions, a preview pane beside the file list,
// the last name and filter row offered again, and a queue of answers that tests put in its place.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <optional>

class QFileDialog;
class QWidget;

class TPictureFileDialog : public QObject {
    Q_OBJECT
public:
    // A row of the filter: the description shown and the patterns it filters by ("*.a;*.b").
    struct FilterRow {
        QString description;
        QString patterns;
    };
    using AnswerQueue = std::deque<std::optional<QString>>;

    // Runs the dialog; true with FileName set when the user chose a name. While answers are
    // queued, takes the next one instead (an empty optional is a cancel).
    bool Execute();
    QString FileName;

    // The row last chosen (0, the first, until the user picks another).
    int FilterIndex() const { return FFilterIndex; }

    // The dialog while it is open (null otherwise), for tests that drive it.
    QFileDialog* Dialog() const { return FDialog; }

protected:
    TPictureFileDialog(QWidget* owner, const QString& name, AnswerQueue& answers);

    virtual QList<FilterRow> Rows() const = 0;
    // Sets the options of the dialog's own kind (mode, default extension, ...).
    virtual void Configure(QFileDialog& dialog) = 0;

    static QStringList Patterns(const QString& patterns);

private:
    void ConfigureShared(QFileDialog& dialog, const QList<FilterRow>& rows);

    QWidget* FOwner;
    AnswerQueue& FAnswers;
    QFileDialog* FDialog = nullptr;
    int FFilterIndex = 0;
};
