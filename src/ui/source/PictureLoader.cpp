#include "ui/source/PictureLoader.h"

#include "base/DisplayDepth.h"
#include "codecs/jpeg/JPEGImage.h"
#include "codecs/picture/PictureRegistry.h"

#include <exception>

namespace {

// The picture's size fitted into the box, aspect kept, at least one pixel each way, never larger
// than the picture itself.
QSize FittedSize(QSize picture, QSize box) {
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The largest reduction of the DCT (1/2, 1/4 or 1/8) at which the picture still covers its
// fitted size.
int ScaleDenominator(QSize picture, QSize fitted) {
    int denom = 1;
    while (denom < 8 && picture.width() / (denom * 2) >= fitted.width() &&
           picture.height() / (denom * 2) >= fitted.height())
        denom *= 2;
    return denom;
}

} // namespace

PreviewPicture LoadPreviewPicture(const QString& fileName, QSize box) {
    PreviewPicture preview;
    box = box.expandedTo(QSize(1, 1));
    try {
        const std::unique_ptr<TGraphic> graphic = LoadPictureFromFile(fileName);
        QImage picture;
        if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(graphic.get());
            jpeg && !jpeg->Data().isEmpty()) {
            preview.size = jpeg->Size();
            const int denom = ScaleDenominator(preview.size, FittedSize(preview.size, box));
            picture = DecodeJpeg(jpeg->Data(), DisplayDepth() <= 8, kMaxPicturePixels, denom);
        } else {
            picture = graphic->AssignToBitmap();
            preview.size = picture.size();
        }
        if (picture.isNull())
            return PreviewPicture();
        const QSize fitted = FittedSize(preview.size, box);
        preview.shown = picture.size() == fitted ? picture
                                                 : picture.scaled(fitted, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation);
        preview.valid = !preview.shown.isNull();
    } catch (const std::exception&) {
        // Not a picture the program can open (bad_alloc included): nothing to show.
        return PreviewPicture();
    }
    return preview;
}
