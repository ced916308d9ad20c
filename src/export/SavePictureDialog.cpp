/*
 * Sets up the save variant of the picture file dialog. Rows turns the registry's filter into
 * description and pattern pairs, and Configure prepares the Qt dialog and watches its file type
 * box, so that a fitting extension survives a change of row. Queued answers sit in one static
 * queue that all instances share.
 */
#include "export/SavePictureDialog.h"

#include "app/Application.h"
#include "source/codecs/PictureRegistry.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>

namespace {
// The function-local static is made on the first call, so answers can be queued before any dialog
// exists.
TPictureFileDialog::AnswerQueue& Answers() {
    static TPictureFileDialog::AnswerQueue answers;
    return answers;
}
} // namespace

TSavePictureDialog::TSavePictureDialog(QWidget* owner)
    : TPictureFileDialog(owner, QStringLiteral("SavePictureDialog1"), Answers()) {}

void TSavePictureDialog::QueueAnswer(std::optional<QString> fileName) {
    Answers().push_back(std::move(fileName));
}

void TSavePictureDialog::ClearAnswers() { Answers().clear(); }

QList<TPictureFileDialog::FilterRow> TSavePictureDialog::Rows() const {
    // The registry's filter is "description|patterns|description|patterns|...".
    const QStringList parts = PictureFormats().SaveFilter().split(QLatin1Char('|'));
    QList<FilterRow> rows;
    // A filter "A|*.a|B|*.b" gives two rows; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        rows.append({parts[i], parts[i + 1]});
    return rows;
}

void TSavePictureDialog::Configure(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));

    // Choosing another row makes Qt put that row's first extension on the typed name; a name
    // whose extension the row already lists is given back as it was typed, since the row only
    // narrows the list of files shown.
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!combo || !nameEdit)
        return;
    // Shared, because both handlers below keep using it after this call has returned.
    auto typed = std::make_shared<QString>();
    const QList<FilterRow> rows = Rows();
    connect(combo, &QComboBox::currentIndexChanged, &dialog,
            [typed, nameEdit] { Guarded([&] { *typed = nameEdit->text(); }); });
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [typed, nameEdit, combo, rows] {
        Guarded([&] {
            const int row = combo->currentIndex();
            const QString suffix = QFileInfo(*typed).suffix();
            if (row < 0 || row >= rows.size() || suffix.isEmpty())
                return;
            // With "photo.jpeg" typed and a row of *.jpg and *.jpeg, the second pattern matches
            // and the typed name is put back.
            for (const QString& pattern : Patterns(rows[row].patterns))
                if (pattern.compare(QStringLiteral("*.") + suffix, Qt::CaseInsensitive) == 0) {
                    nameEdit->setText(*typed);
                    return;
                }
        });
    });
}
