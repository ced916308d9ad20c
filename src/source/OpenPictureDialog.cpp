#include "source/OpenPictureDialog.h"

#include "source/PicturePreview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QWidget>
#include <deque>

namespace {
std::deque<std::optional<QString>>& Answers() {
    static std::deque<std::optional<QString>> answers;
    return answers;
}
} // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget* owner) : QObject(owner), FOwner(owner) {
    setObjectName(QStringLiteral("OpenPictureDialog1"));
}

TOpenPictureDialog::~TOpenPictureDialog() = default;

void TOpenPictureDialog::QueueAnswer(std::optional<QString> fileName) {
    Answers().push_back(std::move(fileName));
}

void TOpenPictureDialog::ClearAnswers() {
    Answers().clear();
}

const QList<TOpenPictureDialog::FilterRow>& TOpenPictureDialog::FilterRows() {
    // The first description has no asterisk before ".gif", and its patterns end in ";".
    static const QList<FilterRow> rows = {
        {QStringLiteral("All (.gif;*.jpg;*.jpeg;*.bmp)"),
         QStringLiteral("*.gif;*.jpg;*.jpeg;*.bmp;")},
        {QStringLiteral("GIF Image (*.gif)"), QStringLiteral("*.gif")},
        {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("*.jpg")},
        {QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("*.jpeg")},
    };
    return rows;
}

void TOpenPictureDialog::Configure(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be typed, and the file need not exist; no extension is added to it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());
    dialog.setSizeGripEnabled(true);

    // Qt takes a row's patterns from its last parentheses, separated by blanks, and the list
    // then shows each row's description exactly as stored.
    QStringList qtFilters;
    for (const FilterRow& row : FilterRows())
        qtFilters << QStringLiteral("%1 (%2)").arg(
            row.description,
            row.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
    dialog.setNameFilters(qtFilters);
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < FilterRows().size() && i < combo->count(); ++i)
            combo->setItemText(i, FilterRows()[i].description);

    // The preview pane beside the file list.
    auto* preview = new TPicturePreview(&dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
    // A typed name is shown too, once it names a file.
    if (auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(nameEdit, &QLineEdit::textChanged, preview,
                [&dialog, preview](const QString& text) {
                    if (!text.isEmpty())
                        preview->ShowFile(dialog.directory().absoluteFilePath(text));
                });
}

bool TOpenPictureDialog::Execute() {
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
    // The list shows the descriptions, and Qt finds a row by the text shown.
    if (FFilterIndex > 0 && FFilterIndex < FilterRows().size())
        dialog.selectNameFilter(FilterRows()[FFilterIndex].description);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);

    FDialog = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    FDialog = nullptr;
    if (!accepted || dialog.selectedFiles().isEmpty())
        return false;
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        FFilterIndex = std::max(0, combo->currentIndex());
    FileName = dialog.selectedFiles().constFirst();
    return true;
}
