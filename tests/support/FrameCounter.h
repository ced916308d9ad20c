// Counts the frames that DrawScene draws. Every frame reads the fog density; while its text names
// no integer, each frame stops there and the handler that asked for it reports the conversion
// error once, so each report is one frame. The density goes back to "0" at the end.
#pragma once

#include "ui/shell/Globals.h"
#include "support/TestSupport.h"
#include "ui/tools/FogDlg.h"
#include "ui/tools/SpinEdit.h"

class FrameCounter {
public:
    FrameCounter() {
        FogForm->DensityEdit->SetText(Marker());
        Reset();
    }
    ~FrameCounter() { FogForm->DensityEdit->SetText(QStringLiteral("0")); }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    int Count() const {
        return int(TestSupport::Messages().count(
            QStringLiteral("'%1' is not a valid integer value").arg(Marker())));
    }
    void Reset() { TestSupport::Messages().clear(); }

private:
    static QString Marker() { return QStringLiteral("frame"); }
};
