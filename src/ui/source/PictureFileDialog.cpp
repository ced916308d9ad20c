#include "ui/source/PictureFileDialog.h"

#include "ui/source/PicturePreview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QWidget>

TPictureFileDialog::TPictureFileDialog(QWidget* owner, const QString& name)
    : QObject(owner), FOwner(owner) {
    setObjectName(name);
}

QStringList TPictureFileDialog::Patterns(const QString& patterns) {
    return patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TPictureFileDialog::ConfigureShared(QFileDialog& dialog, const QList<FilterRow>& rows) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);

    // Qt takes a row's patterns from its last parentheses, separated by blanks; the list then
    // shows each row's description exactly as stored.
    QStringList qtFilters;
    for (const FilterRow& row : rows)
        qtFilters << QStringLiteral("%1 (%2)").arg(row.description,
                                                   Patterns(row.patterns).join(QLatin1Char(' ')));
    dialog.setNameFilters(qtFilters);
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < rows.size() && i < combo->count(); ++i)
            combo->setItemText(i, rows[i].description);

    // The preview pane beside the file list; a typed name is shown too, once it names a file.
    auto* preview = new TPicturePreview(&dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
    if (auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(nameEdit, &QLineEdit::textChanged, preview,
                [&dialog, preview](const QString& text) {
                    if (!text.isEmpty())
                        preview->ShowFile(dialog.directory().absoluteFilePath(text));
                });
}

bool TPictureFileDialog::Execute() {
    QFileDialog dialog(FOwner);
    const QList<FilterRow> rows = Rows();
    ConfigureShared(dialog, rows);
    Configure(dialog);
    // The list shows the descriptions, and Qt finds a row by the text shown.
    if (FFilterIndex > 0 && FFilterIndex < rows.size())
        dialog.selectNameFilter(rows[FFilterIndex].description);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The row chosen is offered again next time, as is the name.
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        FFilterIndex = std::max(0, combo->currentIndex());
    FileName = dialog.selectedFiles().constFirst();
    return true;
}
