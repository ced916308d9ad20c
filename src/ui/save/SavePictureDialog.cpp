#include "ui/save/SavePictureDialog.h"

#include "ui/shell/Application.h"
#include "codecs/picture/PictureRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <optional>

namespace {
// Takes the file name as it stands when the user presses a key, a button or the wheel on the row
// list, before a chosen row can change it, and puts it back once the row is chosen.
class TypedNameKeeper : public QObject {
public:
    TypedNameKeeper(QLineEdit* nameEdit, QObject* parent) : QObject(parent), FEdit(nameEdit) {}

    void Restore() {
        if (FTyped && FEdit->text() != *FTyped)
            FEdit->setText(*FTyped);
        FTyped.reset();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            FTyped = FEdit->text();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* FEdit;
    std::optional<QString> FTyped;
};
} // namespace

TSavePictureDialog::TSavePictureDialog(QWidget* owner)
    : TPictureFileDialog(owner, QStringLiteral("SavePictureDialog1")) {}

QList<TPictureFileDialog::FilterRow> TSavePictureDialog::Rows() const {
    // The registry's filter is "description|patterns|description|patterns|...".
    const QStringList parts = PictureFormats().SaveFilter().split(QLatin1Char('|'));
    QList<FilterRow> rows;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        rows.append({parts[i], parts[i + 1]});
    return rows;
}

void TSavePictureDialog::Configure(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));

    // Choosing a row makes Qt put that row's first extension on the typed name. The row only
    // narrows the list of files shown and the writer goes by the name alone, so the name is
    // given back as it was when the user turned to the row list.
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!combo || !nameEdit)
        return;
    auto* keeper = new TypedNameKeeper(nameEdit, &dialog);
    combo->installEventFilter(keeper);
    connect(&dialog, &QFileDialog::filterSelected, keeper,
            [keeper] { Guarded([keeper] { keeper->Restore(); }); });
}
