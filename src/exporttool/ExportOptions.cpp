#include "exporttool/ExportOptions.h"

#include "base/IntConversion.h"
#include "exporttool/ExportMemory.h"

#include <QColor>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#ifndef VORRIN_VERSION
#define VORRIN_VERSION "1.0.0"
#endif

namespace {
QString Invalid(const QString& option, const QString& value, const QString& expected) {
    return QStringLiteral("invalid value '%1' for %2: %3").arg(value, option, expected);
}

int IntIn(const QString& option, const QString& value, int low, int high) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        throw EUsage(
            Invalid(option, value, QStringLiteral("an integer from %1 to %2").arg(low).arg(high)));
    return n;
}

double Real(const QString& option, const QString& value) {
    bool ok = false;
    const double d = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e30)
        throw EUsage(Invalid(option, value, QStringLiteral("a number")));
    return d;
}

// A list of exactly `count` parts separated by commas; `what` names them in the message.
QStringList Parts(const QString& option, const QString& value, int count, const char* what) {
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != count)
        throw EUsage(Invalid(option, value,
                             QStringLiteral("%1 %2 separated by commas").arg(count).arg(what)));
    return parts;
}

std::vector<float> Reals(const QString& option, const QString& value, int count) {
    std::vector<float> numbers;
    for (const QString& part : Parts(option, value, count, "numbers"))
        numbers.push_back(float(Real(option, part)));
    return numbers;
}

std::vector<int> Counts(const QString& option, const QString& value, int count) {
    std::vector<int> numbers;
    for (const QString& part : Parts(option, value, count, "whole numbers"))
        numbers.push_back(IntIn(option, part, 0, 10000));
    return numbers;
}

// One of a few words, in any case; `expected` lists them in the message.
template <class T>
T Word(const QString& option, const QString& value,
       std::initializer_list<std::pair<const char*, T>> words, const char* expected) {
    const QString word = value.trimmed().toLower();
    for (const auto& [text, meaning] : words)
        if (word == QLatin1String(text))
            return meaning;
    throw EUsage(Invalid(option, value, QLatin1String(expected)));
}

// A model size: greater than 0, or 0 too where `zero` allows it.
double Millimetres(const QString& option, const QString& value, bool zero) {
    const double mm = Real(option, value);
    if (mm < 0 || (mm == 0 && !zero))
        throw EUsage(Invalid(option, value,
                             zero ? QStringLiteral("millimetres, 0 or more")
                                  : QStringLiteral("millimetres, more than 0")));
    return mm;
}

TColor Color(const QString& option, const QString& value) {
    const std::optional<TColor> color = ParseColorOption(value);
    if (!color)
        throw EUsage(Invalid(option, value, QStringLiteral("#RRGGBB or a colour name")));
    return *color;
}

// The integer texts keep the program's conversion and its message.
QString IntegerText(const QString& value) {
    if (!TryStrToInt(value))
        throw EUsage(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return value;
}

// --size names the drawing area (WxH) or the text's height in points (a number).
void Size(TExportOptions& o, const QString& value) {
    static const QRegularExpression area(QStringLiteral("^\\s*(\\d+)\\s*[xX]\\s*(\\d+)\\s*$"));
    if (const QRegularExpressionMatch m = area.match(value); m.hasMatch()) {
        o.Placement.Width = IntIn(QStringLiteral("--size"), m.captured(1), 1, 16384);
        o.Placement.Height = IntIn(QStringLiteral("--size"), m.captured(2), 1, 16384);
        return;
    }
    bool ok = false;
    const double points = value.trimmed().toDouble(&ok);
    if (!ok || !(points > 0) || points > 5000)
        throw EUsage(Invalid(QStringLiteral("--size"), value,
                             QStringLiteral("WxH (drawing area) or POINTS (text height)")));
    o.FontPoints = points;
}

struct OptionRow {
    const char* name;
    bool takesValue;
    std::function<void(TExportOptions&, const QString&)> apply;
};

// Every option, once. A row that takes a value reads it from "--name VALUE" or "--name=VALUE".
const std::vector<OptionRow>& OptionTable() {
    static const std::vector<OptionRow> table = {
        {"--help", false, [](TExportOptions& o, const QString&) { o.Help = true; }},
        {"--version", false, [](TExportOptions& o, const QString&) { o.Version = true; }},
        {"--quiet", false, [](TExportOptions& o, const QString&) { o.Quiet = true; }},
        // what to draw
        {"--text", true, [](TExportOptions& o, const QString& v) { o.Text = v; }},
        {"--font", true, [](TExportOptions& o, const QString& v) { o.FontFamily = v; }},
        {"--bold", false, [](TExportOptions& o, const QString&) { o.Bold = true; }},
        {"--italic", false, [](TExportOptions& o, const QString&) { o.Italic = true; }},
        {"--underline", false, [](TExportOptions& o, const QString&) { o.Underline = true; }},
        {"--strikeout", false, [](TExportOptions& o, const QString&) { o.StrikeOut = true; }},
        {"--color", true,
         [](TExportOptions& o, const QString& v) { o.FontColor = Color("--color", v); }},
        {"--width", true,
         [](TExportOptions& o, const QString& v) { o.SvgWidth = IntIn("--width", v, 1, 16384); }},
        // the relief
        {"--length", true, [](TExportOptions& o, const QString& v) { o.Length = IntegerText(v); }},
        {"--shade", true,
         [](TExportOptions& o, const QString& v) { o.Shade = Color("--shade", v); }},
        {"--background", true,
         [](TExportOptions& o, const QString& v) { o.Background = Color("--background", v); }},
        {"--ortho", false, [](TExportOptions& o, const QString&) { o.Perspective = false; }},
        {"--fog", true,
         [](TExportOptions& o, const QString& v) {
             o.FogMode = Word<TFogMode>(
                 "--fog", v,
                 {{"exp", TFogMode::Exp}, {"exp2", TFogMode::Exp2}, {"linear", TFogMode::Linear}},
                 "exp, exp2 or linear");
         }},
        {"--fog-density", true,
         [](TExportOptions& o, const QString& v) {
             o.FogDensity = v == QLatin1String("0") ? v : IntegerText(v);
         }},
        {"--fog-color", true,
         [](TExportOptions& o, const QString& v) { o.FogColor = Color("--fog-color", v); }},
        // the view
        {"--offset", true,
         [](TExportOptions& o, const QString& v) {
             const std::vector<float> n = Reals("--offset", v, 2);
             o.View.OffsetX = n[0];
             o.View.OffsetY = n[1];
         }},
        {"--scale", true,
         [](TExportOptions& o, const QString& v) { o.View.Scale = float(Real("--scale", v)); }},
        {"--angles", true,
         [](TExportOptions& o, const QString& v) {
             const std::vector<float> n = Reals("--angles", v, 3);
             o.View.AngleX = n[0];
             o.View.AngleY = n[1];
             o.View.AngleZ = n[2];
         }},
        // placement
        {"--size", true, Size},
        {"--bars", true,
         [](TExportOptions& o, const QString& v) {
             const std::vector<int> n = Counts("--bars", v, 2);
             o.Placement.BarTop = n[0];
             o.Placement.BarBottom = n[1];
         }},
        {"--frame", true,
         [](TExportOptions& o, const QString& v) {
             const std::vector<int> n = Counts("--frame", v, 4);
             o.Placement.FrameLeft = n[0];
             o.Placement.FrameTop = n[1];
             o.Placement.FrameRight = n[2];
             o.Placement.FrameBottom = n[3];
         }},
        // output
        {"--quality", true,
         [](TExportOptions& o, const QString& v) { o.Quality = IntIn("--quality", v, 0, 100); }},
        {"--grey", false, [](TExportOptions& o, const QString&) { o.Grey = true; }},
        {"--turntable", true,
         [](TExportOptions& o, const QString& v) {
             o.Turntable = IntIn("--turntable", v, 1, 3600);
         }},
        {"--axis", true,
         [](TExportOptions& o, const QString& v) {
             o.Axis = Word<TTurnAxis>(
                 "--axis", v, {{"x", TTurnAxis::X}, {"y", TTurnAxis::Y}, {"z", TTurnAxis::Z}},
                 "x, y or z");
         }},
        {"--pivot", true,
         [](TExportOptions& o, const QString& v) {
             o.PivotCentre =
                 Word<bool>("--pivot", v, {{"origin", false}, {"centre", true}, {"center", true}},
                            "origin or centre");
         }},
        {"--delay", true,
         [](TExportOptions& o, const QString& v) { o.DelayMs = IntIn("--delay", v, 0, 655350); }},
        {"--loop", true,
         [](TExportOptions& o, const QString& v) { o.Loop = IntIn("--loop", v, 0, 65535); }},
        {"--jobs", true,
         [](TExportOptions& o, const QString& v) { o.Jobs = IntIn("--jobs", v, 1, 1024); }},
        {"--max-memory", true,
         [](TExportOptions& o, const QString& v) {
             o.MaxMemory = ParseMemorySize(v);
             if (!o.MaxMemory)
                 throw EUsage(Invalid("--max-memory", v,
                                      QStringLiteral("a size such as 512M, 4G or a number of "
                                                     "bytes")));
         }},
        // 3D models
        {"--pixel-size", true,
         [](TExportOptions& o, const QString& v) {
             o.PixelSizeMm = Millimetres("--pixel-size", v, false);
         }},
        {"--depth", true,
         [](TExportOptions& o, const QString& v) { o.DepthMm = Millimetres("--depth", v, false); }},
        {"--base", true,
         [](TExportOptions& o, const QString& v) { o.BaseMm = Millimetres("--base", v, true); }},
    };
    return table;
}

const OptionRow* FindOption(const QString& name) {
    for (const OptionRow& row : OptionTable())
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}
} // namespace

std::optional<TColor> ParseColorOption(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^#?([0-9a-fA-F]{6}|[0-9a-fA-F]{3})$"));
    if (hex.match(t).hasMatch()) {
        const QColor c =
            QColor::fromString(t.startsWith(QLatin1Char('#')) ? t : QLatin1Char('#') + t);
        if (c.isValid())
            return QColorToColor(c);
    }
    // Names as SVG and CSS know them; not the "#AARRGGBB" forms, which carry an alpha.
    if (!t.isEmpty() && t[0].isLetter() && QColor::isValidColorName(t))
        return QColorToColor(QColor::fromString(t));
    return std::nullopt;
}

TExportOptions ParseExportOptions(const QStringList& arguments) {
    TExportOptions options;
    QStringList positional;
    QList<int> positionalAt;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (onlyPositional || !argument.startsWith(QLatin1String("--")) || argument.size() == 2) {
            if (argument == QLatin1String("--") && !onlyPositional) {
                onlyPositional = true;
                continue;
            }
            if (!onlyPositional && argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
                throw EUsage(QStringLiteral("unknown option '%1'").arg(argument));
            positional << argument;
            positionalAt << int(i);
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionRow* row = FindOption(name);
        if (!row)
            throw EUsage(QStringLiteral("unknown option '%1'").arg(name));
        QString value;
        if (row->takesValue) {
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                throw EUsage(QStringLiteral("option '%1' needs a value").arg(name));
        } else if (equals >= 0) {
            throw EUsage(QStringLiteral("option '%1' takes no value").arg(name));
        }
        row->apply(options, value);
    }
    if (options.Help || options.Version)
        return options;

    const qsizetype wanted = options.Text ? 1 : 2;
    if (positional.size() != wanted) {
        if (options.Text)
            throw EUsage(positional.isEmpty()
                             ? QStringLiteral("no output file named")
                             : QStringLiteral("--text draws the text: name only the output file"));
        throw EUsage(positional.size() < 2 ? QStringLiteral("name a picture file (or --text TEXT) "
                                                            "and an output file")
                                           : QStringLiteral("too many file names"));
    }
    options.Output = positional.last();
    options.OutputArgument = positionalAt.last();
    if (!options.Text) {
        options.Input = positional.first();
        options.InputArgument = positionalAt.first();
    }
    if (options.Output.isEmpty() || (!options.Text && options.Input.isEmpty()))
        throw EUsage(QStringLiteral("empty file name"));
    return options;
}

QString ExportVersionText() {
    return QStringLiteral("vorrin3d-export " VORRIN_VERSION "\n");
}

QString ExportHelpText() {
    return QStringLiteral(
        "Usage: vorrin3d-export [OPTION]... --text TEXT OUTPUT\n"
        "       vorrin3d-export [OPTION]... PICTURE OUTPUT\n"
        "Draws a text or a picture as a relief of one coloured block per pixel, as Vorrin 3D\n"
        "shows it, and writes it to OUTPUT. Needs no display.\n"
        "\n"
        "What to draw:\n"
        "  --text TEXT         a line of text, drawn as Create text draws it: literally (a tab\n"
        "                      is the font's tab glyph), without anti-aliasing, one pixel of\n"
        "                      margin; white around it, black around a font coloured #ffffff\n"
        "  --font FAMILY       the text's font (default \"MS Sans Serif\", or its substitute)\n"
        "  --size POINTS       the text's height in points at 96 dpi (default 11 pixels, 8 pt)\n"
        "  --bold, --italic, --underline, --strikeout   the text's style\n"
        "  --color COLOR       the text's colour (default the window-text colour)\n"
        "  PICTURE             a picture file: BMP, JPEG and GIF are read as Vorrin 3D reads\n"
        "                      them; every other kind Qt reads (PNG, SVG, ...) through Qt.\n"
        "                      Pixels with alpha below 128 take the key colour and make no block\n"
        "  --width PIXELS      the width a scalable picture (SVG) is drawn at\n"
        "Every pixel whose colour differs from the top-left pixel's becomes a block.\n"
        "\n"
        "The relief (defaults as Vorrin 3D starts):\n"
        "  --length N          block depth in picture pixels (default 50)\n"
        "  --shade COLOR       colour of the block sides (default #800080)\n"
        "  --background COLOR  background (default #ffffff)\n"
        "  --ortho             orthographic projection (default perspective)\n"
        "  --fog exp|exp2|linear   fog type (default exp)\n"
        "  --fog-density N     fog density in hundredths; exactly 0 (the default) draws no fog,\n"
        "                      for every fog type\n"
        "  --fog-color COLOR   fog colour (default #800080)\n"
        "\n"
        "The view (the program's units):\n"
        "  --offset X,Y        move in GL units; +X right, +Y down (default 0,0); the picture's\n"
        "                      top-left corner lies at the centre of the view, each pixel\n"
        "                      0.1 units wide\n"
        "  --scale S           uniform scale (default 1)\n"
        "  --angles X,Y,Z      turns about the model's axes in units of 10 degrees\n"
        "                      (9 is a quarter turn; default 0,0,0); Z is applied first\n"
        "\n"
        "Placement:\n"
        "  --size WxH          the drawing area: the size of the picture written (default\n"
        "                      598x302, the drawing area of the program's first window)\n"
        "  --bars TOP,BOTTOM   heights of the control bar above and the status line below the\n"
        "                      drawing area (default 54,19)\n"
        "  --frame L,T,R,B     the window frame around the client area (default 1,20,1,5)\n"
        "The relief is placed as the program places it in a window whose drawing area is WxH:\n"
        "the GL viewport is the window's outer size, W+L+R by H+TOP+BOTTOM+T+B, with its\n"
        "lower-left corner at the client area's lower-left corner, BOTTOM pixels below the\n"
        "drawing area. So the centre of the view lies above and right of the area's centre, and\n"
        "a still written at the program's drawing-area size equals the picture it saves.\n"
        "\n"
        "Output, chosen by OUTPUT's extension:\n"
        "  .bmp                32-bit BMP, as the program saves it\n"
        "  .jpg, .jpeg         JPEG, as the program saves it\n"
        "  --quality Q         JPEG quality 0 to 100 (default 50)\n"
        "  --grey              greyscale JPEG\n"
        "  .gif                GIF with the program's palette and Floyd-Steinberg dithering\n"
        "  .png                PNG\n"
        "  --turntable N       an animated GIF of N frames turning through a whole turn\n"
        "  --axis x|y|z        the turn's axis (default y); the turn starts at --angles\n"
        "  --pivot origin|centre   turn about the model's origin (the picture's top-left\n"
        "                      corner), as every angle of the program does (default), or\n"
        "                      about the relief's centre, which stays where --angles shows it\n"
        "  --delay MS          time per frame in milliseconds, kept in hundredths (default 50)\n"
        "  --loop COUNT        the loop count the GIF carries; 0 (default) loops for ever\n"
        "  --jobs N            draw at most N turntable frames at once (default one a core)\n"
        "  .stl .3mf .ply .obj .glb .vox   a 3D model of the blocks instead of a picture: binary\n"
        "                      STL; 3MF, PLY, OBJ (its materials in a .mtl file beside it) and\n"
        "                      binary glTF in the pixels' colours; MagicaVoxel voxels (at most\n"
        "                      236 colours). The picture lies upright in the X-Y plane seen\n"
        "                      from +Z (glTF: facing +Z, Y up), front faces on top; the view,\n"
        "                      shade, background and fog options do not apply\n"
        "  --pixel-size MM     the side of one block in millimetres (default 1)\n"
        "  --depth MM          the blocks' depth (default --length pixel widths, 50 mm at the\n"
        "                      defaults)\n"
        "  --base MM           a plate this thick under the whole picture (default 0: none)\n"
        "An existing OUTPUT is replaced only once the new file is complete; after an error it is\n"
        "left as it was.\n"
        "\n"
        "Memory: before it builds anything, the tool reckons what the export will hold (the\n"
        "relief's display list, the drawing areas, the output) and refuses one that does not fit\n"
        "its limit (\"Out of memory: this relief needs ... MB, the limit is ... MB\", MB being\n"
        "1 048 576 bytes), the lowest of the memory at hand, the room left under an address-space\n"
        "limit (ulimit -v) and the cap:\n"
        "  --max-memory SIZE   the cap: 512M, 4G, 300K (powers of 1024) or bytes (default half\n"
        "                      the physical memory)\n"
        "\n"
        "  --quiet             no progress line\n"
        "  --help              this text\n"
        "  --version           the version\n"
        "COLOR is #RRGGBB, #RGB or a colour name (purple, navy, ...).\n"
        "Exit status: 0 done, 1 an error (its message on standard error), 2 a usage error.\n");
}
