// The bitmap picture kind (BMP files). Keeps the file's bit depth and colour table.
#pragma once

#include "codecs/picture/Graphic.h"

class TBitmap : public TGraphic {
public:
    const char* ClassName() const override { return "TBitmap"; }
    void LoadFromStream(QIODevice& stream) override;
    QImage AssignToBitmap() const override { return FImage; }

    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
};
