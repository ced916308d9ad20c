// The save-picture dialog: Qt's file dialog set up as the program's, and its test seam.
#include "export/SavePictureDialog.h"

#include "app/Application.h"
#include "source/PicturePreview.h"
#include "source/codecs/PictureRegistry.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QWidget>
#include <deque>

namespace {
std::deque<std::optional<QString>>& Answers() {
    static std::deque<std::optional<QString>> answers;
    return answers;
}

QStringList PatternList(const QString& patterns) {
    return patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
} // namespace

TSavePictureDialog::TSavePictureDialog(QWidget* owner) : QObject(owner), FOwner(owner) {
    setObjectName(QStringLiteral("SavePictureDialog1"));
}

TSavePictureDialog::~TSavePictureDialog() = default;

void TSavePictureDialog::QueueAnswer(std::optional<QString> fileName) {
    Answers().push_back(std::move(fileName));
}

void TSavePictureDialog::ClearAnswers() {
    Answers().clear();
}

QList<TSavePictureDialog::FilterRow> TSavePictureDialog::FilterRows() {
    // The registry's filter is "description|patterns|description|patterns|...".
    const QStringList parts = PictureFormats().SaveFilter().split(QLatin1Char('|'));
    QList<FilterRow> rows;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        rows.append({parts[i], parts[i + 1]});
    return rows;
}

void TSavePictureDialog::Configure(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setSizeGripEnabled(true);

    // Qt takes a row's patterns from its last parenthesis, separated by blanks; the combo box
    // then shows each row's description exactly as the registry gives it.
    const QList<FilterRow> rows = FilterRows();
    QStringList qtFilters;
    for (const FilterRow& row : rows)
        qtFilters << QStringLiteral("%1 (%2)").arg(
            row.description, PatternList(row.patterns).join(QLatin1Char(' ')));
    dialog.setNameFilters(qtFilters);
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (combo)
        for (int i = 0; i < rows.size() && i < combo->count(); ++i)
            combo->setItemText(i, rows[i].description);

    // Choosing another row makes Qt put that row's first extension on the typed name; a name
    // whose extension the row already lists is given back as it was typed, since the row only
    // narrows the list of files shown.
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (combo && nameEdit) {
        auto typed = std::make_shared<QString>();
        connect(combo, &QComboBox::currentIndexChanged, &dialog,
                [typed, nameEdit] { Guarded([&] { *typed = nameEdit->text(); }); });
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [typed, nameEdit, combo, rows] {
            Guarded([&] {
                const int row = combo->currentIndex();
                const QString suffix = QFileInfo(*typed).suffix();
                if (row < 0 || row >= rows.size() || suffix.isEmpty())
                    return;
                for (const QString& pattern : PatternList(rows[row].patterns))
                    if (pattern.compare(QStringLiteral("*.") + suffix, Qt::CaseInsensitive) == 0) {
                        nameEdit->setText(*typed);
                        return;
                    }
            });
        });
    }

    // The preview pane beside the file list.
    auto* preview = new TPicturePreview(&dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
}

bool TSavePictureDialog::Execute() {
    if (!Answers().empty()) {
        const std::optional<QString> answer = Answers().front();
        Answers().pop_front();
        if (!answer)
            return false;
        FileName = *answer;
        return true;
    }

    QFileDialog dialog(FOwner);
    Configure(dialog);
    // The combo box shows the descriptions, and Qt finds a row by the text shown.
    const QList<FilterRow> rows = FilterRows();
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
