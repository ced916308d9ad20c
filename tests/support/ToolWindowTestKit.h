// What the General control and Fog window tests share: the check of one row of a window's control
// table, a press on a colour swatch that drives the colour dialog it opens, and a small relief.
#pragma once

#include "ui/shell/Globals.h"
#include "ui/mainform/MainForm.h"
#include "support/TestSupport.h"
#include "ui/tools/ColorSwatch.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace ToolWindowTestKit {

// The columns of a control table: name, class, parent's name, text shown, bounds (a negative
// width: the control sizes itself, at that position).
inline void ControlTableColumns() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("bounds");
}

// Checks the current row of the control table against the control of that name in `window`.
inline void VerifyControlRow(QWidget* window) {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(QRect, bounds);
    auto* control = window->findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        shown = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        shown = box->title();
    else if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        shown = edit->text();
    QCOMPARE(shown, text);
    if (bounds.width() < 0) {
        QCOMPARE(control->pos(), bounds.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
    } else {
        QCOMPARE(control->geometry(), bounds);
    }
}

// Runs the colour dialog that a press on the swatch opens: `inDialog` sees it, then it is
// confirmed with `choice`, or cancelled when `choice` is invalid.
inline void PressSwatch(TColorSwatch* swatch, Qt::MouseButton button,
                        const std::function<void(QColorDialog*)>& inDialog, const QColor& choice) {
    bool ran = false;
    TestSupport::OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog);
        ran = true;
        inDialog(dialog);
        if (choice.isValid()) {
            dialog->setCurrentColor(choice);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    QTest::mouseClick(swatch, button);
    QVERIFY(ran);
}

// A 40 x 40 picture of red blocks (the key pixel at the top left is white), built into the model.
inline void BuildRedSquare() {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    MainForm->ModelPicture() = picture;
    MainForm->BuildModel();
}

} // namespace ToolWindowTestKit
