// The icon picture kind: recognises icon files; cannot become the source picture.
#pragma once

#include "codecs/picture/Graphic.h"

class TIcon : public TGraphic {
public:
    const char* ClassName() const override { return "TIcon"; }
    void LoadFromStream(QIODevice& stream) override;
};
