/*
 * Collects the choices for block depth and turns them, on request, into a rule and, for a height
 * map, a checked image. Rule and HeightMapFor parse the controls afresh at each call, so they
 * report what the fields hold at that moment and raise when a text or a map does not fit. Apply
 * rebuilds the model and then draws it. The list position in the source box ties these parts
 * together, since it is compared with THeightSource throughout.
 */
#include "ui/tools/HeightsDlg.h"

#include "base/Errors.h"
#include "base/IntConversion.h"
#include "codecs/picture/Graphic.h"
#include "codecs/picture/PictureRegistry.h"
#include "ui/mainform/MainForm.h"
#include "ui/shell/Application.h"
#include "ui/shell/Globals.h"
#include "ui/source/OpenPictureDialog.h"
#include "ui/tools/BevelPanel.h"
#include "ui/tools/NumericEdit.h"
#include "ui/tools/SpinEdit.h"
#include "ui/tools/ToolWindowFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {
// Returns the pointer with its own type, so a control can be created, named, placed and stored in
// its member in one expression.
template <class W> W* Named(W* widget, const char* name, QRect geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A size of 640 by 480 gives "640 x 480"; the mismatch error uses this for both images.
QString SizeText(const QSize& size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}
} // namespace

THeightsForm::THeightsForm() : QWidget(nullptr) {
    SetUpToolWindow(this, QStringLiteral("HeightsForm"), QStringLiteral("Heights"),
                    QSize(233, 153));
    Panel1 = new TBevelPanel(QStringLiteral("Panel1"), this);
    Panel1->setGeometry(rect());

    FromLabel = MakeAutoSizeLabel(QStringLiteral("FromLabel"), QStringLiteral("From"), 14, 12,
                                  Panel1);
    HeightFrom = Named(new QComboBox(Panel1), "HeightFrom", QRect(56, 8, 105, 21));
    // The order must follow THeightSource, because the index is compared with its values and cast
    // to it. A new entry needs its place in both.
    HeightFrom->addItems({QStringLiteral("None"), QStringLiteral("Brightness"),
                          QStringLiteral("Alpha"), QStringLiteral("Height map")});
    MapFile = Named(new QLineEdit(Panel1), "MapFile", QRect(56, 36, 137, 21));
    MapButton = Named(new QPushButton(QStringLiteral("..."), Panel1), "MapButton",
                      QRect(196, 36, 25, 21));
    MinLabel = MakeAutoSizeLabel(QStringLiteral("MinLabel"), QStringLiteral("Min"), 14, 68, Panel1);
    MinEdit = new TNumEdit(QStringLiteral("MinEdit"), QLatin1String(kDefaultMin), Panel1);
    MinEdit->setGeometry(56, 64, 49, 21);
    MaxLabel = MakeAutoSizeLabel(QStringLiteral("MaxLabel"), QStringLiteral("Max"), 128, 68, Panel1);
    MaxEdit = new TNumEdit(QStringLiteral("MaxEdit"), QLatin1String(kDefaultMax), Panel1);
    MaxEdit->setGeometry(160, 64, 49, 21);
    LevelsLabel =
        MakeAutoSizeLabel(QStringLiteral("LevelsLabel"), QStringLiteral("Levels"), 14, 96, Panel1);
    LevelsEdit = new TSpinEdit(QStringLiteral("LevelsEdit"), THeightRule::kMinLevels,
                               THeightRule::kMaxLevels, 1, Panel1);
    LevelsEdit->setGeometry(56, 92, 65, 22);
    LevelsEdit->SetText(QLatin1String(kDefaultLevels));
    InvertBox = Named(new QCheckBox(QStringLiteral("Invert"), Panel1), "InvertBox",
                      QRect(136, 94, 80, 17));
    ApplyButton = Named(new QPushButton(QStringLiteral("Apply"), Panel1), "ApplyButton",
                        QRect(146, 120, 75, 25));
    // A dialog of its own, so that choosing a map leaves Open's folder and name as they were.
    OpenPictureDialog1 = new TOpenPictureDialog(this);

    setTabOrder(HeightFrom, MapFile);
    setTabOrder(MapFile, MapButton);
    setTabOrder(MapButton, MinEdit);
    setTabOrder(MinEdit, MaxEdit);
    setTabOrder(MaxEdit, LevelsEdit);
    setTabOrder(LevelsEdit, InvertBox);
    setTabOrder(InvertBox, ApplyButton);

    connect(HeightFrom, &QComboBox::currentIndexChanged, this, [this] { UpdateMapControls(); });
    connect(MapButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { MapButtonClick(); }); });
    connect(ApplyButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { ApplyButtonClick(); }); });
    // Filling the list selected its first entry before the signal was connected, so the map
    // controls need this call to get their first state.
    UpdateMapControls();
}

// Only the enabled state changes. The path stays in the field while another source is chosen and
// is there again on return to the map.
void THeightsForm::UpdateMapControls() {
    const bool map = HeightFrom->currentIndex() == int(THeightSource::Map);
    MapFile->setEnabled(map);
    MapButton->setEnabled(map);
}

// Stores the path alone; the file is not opened until HeightMapFor needs it, so an unreadable
// picture shows up there. Cancelling keeps the earlier path.
void THeightsForm::MapButtonClick() {
    if (OpenPictureDialog1->Execute())
        MapFile->setText(OpenPictureDialog1->FileName);
}

void THeightsForm::ApplyButtonClick() {
    // The build comes first so that the frame shows the new depths. If it raises, the drawing is
    // skipped.
    MainForm->BuildModel();
    MainForm->DrawScene();
}

THeightRule THeightsForm::Rule() const {
    THeightRule rule;
    const int from = HeightFrom->currentIndex();
    // No selection (-1) counts as "None" too. Returning before the conversions keeps an unfinished
    // number in a field from raising while heights are off.
    if (from <= int(THeightSource::None) || from > int(THeightSource::Map))
        return rule;
    rule.Min = StrToInt(MinEdit->text());
    rule.Max = StrToInt(MaxEdit->text());
    // The spin field limits its text only on stepping or leaving, so a typed value can arrive here
    // out of range: 1 becomes 2, and 70000 becomes 65536.
    rule.Levels = std::clamp(StrToInt(LevelsEdit->Text()), THeightRule::kMinLevels,
                             THeightRule::kMaxLevels);
    rule.Invert = InvertBox->isChecked();
    rule.Source = THeightSource(from);
    return rule;
}

// Reads the file at each call and keeps no copy in the form, so a map changed on disk is taken up
// by the next call. The picture serves only for the size comparison.
QImage THeightsForm::HeightMapFor(const QImage& picture) const {
    if (HeightFrom->currentIndex() != int(THeightSource::Map))
        return QImage();
    const QImage map = LoadPictureFromFile(MapFile->text())->AssignToBitmap();
    if (!TBlockHeights::SameSize(picture, map))
        throw EInvalidGraphic(QStringLiteral("The height map %1 is %2 pixels, the picture %3: "
                                             "they must be the same size")
                                  .arg(MapFile->text(), SizeText(map.size()),
                                       SizeText(picture.size())));
    return map;
}

void THeightsForm::setVisible(bool visible) {
    // Placed before the window is first made and mapped, as the Fog window is.
    if (visible && !FPlaced) {
        FPlaced = true;
        Guarded([this] { CentreOverMainForm(); });
    }
    QWidget::setVisible(visible);
}

// Without a main window the position is left alone, and as FPlaced is already set, later shows do
// not centre it either.
void THeightsForm::CentreOverMainForm() {
    if (MainForm)
        CentreToolWindowOver(this, *MainForm);
}
