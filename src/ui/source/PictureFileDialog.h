// TPictureFileDialog: what the open- and save-picture dialogs share: Qt's own file dialog with a
// filter of picture kinds shown by their exact descriptions, a preview pane beside the file list,
// the last name and filter row offered again.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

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

    // Runs the dialog; true with FileName set when the user chose a name.
    bool Execute();
    QString FileName;

    // The row last chosen (0, the first, until the user picks another).
    int FilterIndex() const { return FFilterIndex; }

protected:
    TPictureFileDialog(QWidget* owner, const QString& name);

    virtual QList<FilterRow> Rows() const = 0;
    // Sets the options of the dialog's own kind (mode, default extension, ...).
    virtual void Configure(QFileDialog& dialog) = 0;

    static QStringList Patterns(const QString& patterns);

private:
    void ConfigureShared(QFileDialog& dialog, const QList<FilterRow>& rows);

    QWidget* FOwner;
    int FFilterIndex = 0;
};
