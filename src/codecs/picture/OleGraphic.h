// The system picture kind of the registry row without extension: reading it from a file reads
// nothing (the file is not even opened), and it cannot become the source picture.
#pragma once

#include "codecs/picture/Graphic.h"

class TOleGraphic : public TGraphic {
public:
    const char* ClassName() const override { return "TOleGraphic"; }
    void LoadFromStream(QIODevice&) override {}
    void LoadFromFile(const QString&) override {}
};
