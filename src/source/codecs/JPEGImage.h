// The JPEG picture kind over libjpeg-turbo: the file is read to memory and its header parsed at
// load; the pixels are decoded when it is turned into a bitmap.
#pragma once

#include "source/codecs/Graphic.h"

#include <QByteArray>

class TJPEGImage : public TGraphic {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    void LoadFromStream(QIODevice& stream) override;
    QImage AssignToBitmap() const override;

private:
    QByteArray FData;
};
