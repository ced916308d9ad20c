/*
 * Turns picture pixels into coloured blocks: PixelRows hands out colours, ShadeColors derives the
 * side colours from one shade, and EmitBlock sends a block's faces to GL. The faces get their
 * intended colours only under flat shading, where a quad takes the colour of its last vertex.
 */
#include "render/ModelBuilder.h"

#include <GL/gl.h>

PixelRows::PixelRows(const QImage& picture) : FWidth(picture.width()), FHeight(picture.height()) {
    if (picture.isNull())
        return;
    if (picture.format() == QImage::Format_Indexed8) {
        FImage = picture;
        const QList<QRgb> table = picture.colorTable();
        // Entries past the picture's table keep 0; the 256 slots cover every byte index.
        for (int k = 0; k < 256 && k < table.size(); ++k)
            FTable[k] = QRgbToColor(table[k]);
    } else if (picture.format() == QImage::Format_RGB32 ||
               picture.format() == QImage::Format_ARGB32) {
        // Both formats hold one QRgb per pixel, so Read and At can cast the scan line directly.
        FImage = picture;
    } else {
        FImage = picture.convertToFormat(QImage::Format_RGB32);
    }
}

void PixelRows::Read(int i, std::vector<TColor>& row) const {
    row.resize(size_t(FWidth));
    const uchar* line = FImage.constScanLine(i);
    if (FImage.format() == QImage::Format_Indexed8) {
        for (int j = 0; j < FWidth; ++j)
            row[size_t(j)] = FTable[line[j]];
    } else {
        const auto* rgb = reinterpret_cast<const QRgb*>(line);
        for (int j = 0; j < FWidth; ++j)
            row[size_t(j)] = QRgbToColor(rgb[j]);
    }
}

TColor PixelRows::At(int column, int row) const {
    const uchar* line = FImage.constScanLine(row);
    if (FImage.format() == QImage::Format_Indexed8)
        return FTable[line[column]];
    return QRgbToColor(reinterpret_cast<const QRgb*>(line)[column]);
}

// The factor is 1/255. Results are not clamped here: a shade channel of 0 gives -0.1, which GL
// clamps when drawing.
ShadeColors ShadeColors::FromColor(TColor shade) {
    const double r = double(GetRValue(shade)) * 0.00392156862745098;
    const double g = double(GetGValue(shade)) * 0.00392156862745098;
    const double b = double(GetBValue(shade)) * 0.00392156862745098;
    return ShadeColors{{float(r), float(g), float(b)},
                       {float(r - 0.1), float(g - 0.1), float(b - 0.1)},
                       {float(r + 0.1), float(g - 0.1), float(b - 0.1)}};
}

void EmitBlock(int j, int i, double zb, TColor pixel, const ShadeColors& shade) {
    // Ten pixels span one unit: column 12 covers x from 1.2 to 1.3, and column 13 starts at the
    // identical float.
    const float x0 = float(j / 10.0), x1 = float((j + 1) / 10.0);
    const float y0 = float(i / 10.0), y1 = float((i + 1) / 10.0);
    const float z = float(zb);
    const float pr = ChannelToGL(GetRValue(pixel)), pg = ChannelToGL(GetGValue(pixel)),
                pb = ChannelToGL(GetBValue(pixel));
    const float* s = shade.sides;

    // Ten vertices make four faces: z = 0, right, z = zb and left. Their colours come from the
    // 4th, 6th, 8th and 10th vertices, so the order of colour and vertex calls matters.
    glBegin(GL_QUAD_STRIP);
    glColor3f(pr, pg, pb);
    glVertex3f(x0, y1, 0);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y1, z);
    glColor3f(s[0], s[1], s[2]);
    glVertex3f(x1, y0, z);
    glVertex3f(x0, y1, z);
    glColor3f(pr, pg, pb);
    glVertex3f(x0, y0, z);
    glVertex3f(x0, y1, 0);
    glColor3f(s[0], s[1], s[2]);
    glVertex3f(x0, y0, 0);
    glEnd();

    glBegin(GL_QUADS);
    glColor3f(shade.bottom[0], shade.bottom[1], shade.bottom[2]);
    glVertex3f(x0, y1, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();

    glBegin(GL_QUADS);
    glColor3f(shade.top[0], shade.top[1], shade.top[2]);
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y0, z);
    glVertex3f(x0, y0, z);
    glEnd();
}
