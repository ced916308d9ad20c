// The metafile picture kind (WMF and EMF): recognises metafiles; cannot become the source picture.
#pragma once

#include "codecs/picture/Graphic.h"

class TMetafile : public TGraphic {
public:
    const char* ClassName() const override { return "TMetafile"; }
    void LoadFromStream(QIODevice& stream) override;
};
