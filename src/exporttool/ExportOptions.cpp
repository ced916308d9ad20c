/*
 * Turns the command line of the export tool into one TExportOptions, or throws EUsage with a
 * message for the user. A single static table holds an option's names, its documentation and the
 * function that stores its value; the parser, the documentation list and the spelling suggestions
 * all read it. ParseExportOptions first applies the options in the order given, so that a repeated
 * one overwrites the earlier value. Rules that join several options, such as the view mode, the
 * model's size and the file names, wait until the whole line has been read, because the options
 * may come in any order.
 */
#include "exporttool/ExportOptions.h"

#include "base/IntConversion.h"
#include "exporttool/ExportMemory.h"

#include <QColor>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#ifndef VORRIN_VERSION
// The build may define this itself. It has to be a string literal, since ExportVersionText joins
// it to its neighbours at compile time.
#define VORRIN_VERSION "1.0.0"
#endif

namespace {
// The three texts go into one arg() call, which fills all the places in a single pass. With
// chained calls, a value such as "%2" typed by the user would itself be taken for a place and
// filled in.
QString Invalid(const QString& option, const QString& value, const QString& expected) {
    return QStringLiteral("invalid value '%1' for %2: %3").arg(value, option, expected);
}

// Both bounds are allowed values. Spaces around the number are dropped, while an empty text, a
// fraction or a number too large for int makes toInt fail and gets the same message as one out of
// range.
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
    // Empty parts are kept and counted: "1,,2" has three parts and "1," has two. A list of the
    // right length with a gap therefore gets past this check and fails when the empty part is read
    // as a number.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != count)
        throw EUsage(Invalid(option, value,
                             QStringLiteral("%1 %2 separated by commas").arg(count).arg(what)));
    return parts;
}

// Returns exactly `count` numbers or throws, so callers index the result without checking its
// size. Real trims each part, which makes "1, 2" as good as "1,2".
std::vector<float> Reals(const QString& option, const QString& value, int count) {
    std::vector<float> numbers;
    for (const QString& part : Parts(option, value, count, "numbers"))
        numbers.push_back(float(Real(option, part)));
    return numbers;
}

// Like Reals, but for sizes in whole pixels: a part that is negative or above 10000 is refused,
// and the message then quotes that part, not the whole list.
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
    // Only the user's text is put in lower case, so the words in the list must be written in lower
    // case to match. Callers name T themselves, because it can't be deduced from a nested braced
    // list.
    const QString word = value.trimmed().toLower();
    for (const auto& [text, meaning] : words)
        if (word == QLatin1String(text))
            return meaning;
    // Reached when no word matched, which includes an empty value.
    throw EUsage(Invalid(option, value, QLatin1String(expected)));
}

// A model size: greater than 0, or 0 too where `zero` allows it.
double Millimetres(const QString& option, const QString& value, bool zero) {
    // Real has already refused "nan" and infinities, so the comparisons below cover what is left:
    // below 0 is refused for every caller, and exactly 0 depends on `zero`.
    const double mm = Real(option, value);
    if (mm < 0 || (mm == 0 && !zero))
        throw EUsage(Invalid(option, value,
                             zero ? QStringLiteral("millimetres, 0 or more")
                                  : QStringLiteral("millimetres, more than 0")));
    return mm;
}

// Wraps ParseColorOption, which reports failure by an empty result, and turns that into the usage
// message with the option's name.
TColor Color(const QString& option, const QString& value) {
    const std::optional<TColor> color = ParseColorOption(value);
    if (!color)
        throw EUsage(Invalid(option, value, QStringLiteral("#RRGGBB or a colour name")));
    return *color;
}

// The integer texts keep the program's conversion and its message.
QString IntegerText(const QString& value) {
    // The converted number is dropped and the text goes back as typed: the options keep these
    // values as text, and this only makes sure that the conversion succeeds. The message does not
    // name the option, unlike those built by Invalid.
    if (!TryStrToInt(value))
        throw EUsage(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return value;
}

// --height MIN:MAX, two numbers.
std::pair<double, double> HeightRange(const QString& value) {
    // The pair keeps the order in which the numbers were typed, so "2:10" gives (2, 10). An empty
    // side, as in ":10", still counts as a part and is refused by Real.
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 2)
        throw EUsage(Invalid(QStringLiteral("--height"), value,
                             QStringLiteral("MIN:MAX, two numbers")));
    return {Real(QStringLiteral("--height"), parts[0]), Real(QStringLiteral("--height"), parts[1])};
}

// --size names the drawing area (WxH) or the text's height in points (a number).
void Size(TExportOptions& o, const QString& value) {
    // The area form is tried first. Spaces around the "x" are allowed, so "640 x 480" gives 640
    // and 480. Being static, the expression is compiled once.
    static const QRegularExpression area(QStringLiteral("^\\s*(\\d+)\\s*[xX]\\s*(\\d+)\\s*$"));
    if (const QRegularExpressionMatch m = area.match(value); m.hasMatch()) {
        // The expression let through digits only, so what IntIn can still refuse here is the
        // range: "0x300" fails on its width and does not fall through to the reading as points.
        o.Placement.Width = IntIn(QStringLiteral("--size"), m.captured(1), 1, 16384);
        o.Placement.Height = IntIn(QStringLiteral("--size"), m.captured(2), 1, 16384);
        return;
    }
    // A plain number sets the same field as --point-size, so whichever of the two comes later on
    // the command line decides.
    bool ok = false;
    const double points = value.trimmed().toDouble(&ok);
    // Written as !(points > 0) so that "nan", for which every comparison is false, is refused too;
    // infinity falls to the upper limit.
    if (!ok || !(points > 0) || points > 5000)
        throw EUsage(Invalid(QStringLiteral("--size"), value,
                             QStringLiteral("WxH (drawing area) or POINTS (text height)")));
    o.FontPoints = points;
}

// One row of the option table. The texts are pointers to string literals, which live as long as
// the program, so rows and the documentation copied from them need not own anything.
struct OptionRow {
    // The long name with both dashes. NearestOption cuts off exactly two characters, and the
    // parser and CheckViewMode compare against the full spelling.
    const char* name;
    // What --help and the manual page say of it: once, or once for each of its readings. The
    // option takes a value when its documentation names an argument.
    std::vector<TOptionDoc> docs;
    // Stores the value in the options or throws EUsage. A row without an argument gets an empty
    // text and ignores it. It sees one option at a time, so rules that involve other options
    // belong after the loop in ParseExportOptions.
    std::function<void(TExportOptions&, const QString&)> apply;
    // Short forms ("-h"), written before the name in the help; "-o FILE" takes its value as the
    // next argument only.
    std::vector<const char*> aliases = {};
};

using S = TOptionSection;

// Every option, once, in the order the help lists them. A row that takes a value reads it from
// "--name VALUE" or "--name=VALUE". A documentation without a help text joins the one before it
// (several options described together).
const std::vector<OptionRow>& OptionTable() {
    // Built on the first call and constant from then on, so the row pointers that FindOption
    // returns stay valid until the program ends. Each row needs at least one documentation entry,
    // because the parser looks at the first one to learn whether the option takes a value.
    static const std::vector<OptionRow> table = {
        // what to draw
        {"--text",
         {{S::Draw, "TEXT",
           "a line of text, drawn as Create text draws it: literally (a tab is the font's tab "
           "glyph), without anti-aliasing, one pixel of margin; white around it, black around a "
           "font coloured #ffffff",
           "A line of text, drawn as the program's Create text draws it: literally (a tab is the "
           "font's\ntab glyph), without anti-aliasing, with one pixel of margin, white around it "
           "(black around a text coloured\n#ffffff)."}},
         [](TExportOptions& o, const QString& v) { o.Text = v; }},
        {"--font",
         {{S::Draw, "FAMILY",
           "the text's font (default \"MS Sans Serif\", or its substitute)",
           "The text's font (default MS Sans Serif, or the font that stands in for it)."}},
         [](TExportOptions& o, const QString& v) {
             // The family alone can't show whether the user chose it, since the default may be
             // named explicitly; FontNamed records that.
             o.FontFamily = v;
             o.FontNamed = true;
         }},
        {"--point-size",
         {{S::Draw, "POINTS",
           "the text's height in points at 96 dpi (default 11 pixels, 8 pt)",
           "The text's height in points at 96 dots per inch (default 8 points)."}},
         [](TExportOptions& o, const QString& v) {
             // The same limits as the plain number of --size, more than 0 and at most 5000,
             // because both write FontPoints.
             bool ok = false;
             const double points = v.trimmed().toDouble(&ok);
             if (!ok || !(points > 0) || points > 5000)
                 throw EUsage(Invalid(QStringLiteral("--point-size"), v,
                                      QStringLiteral("a number of points, more than 0")));
             o.FontPoints = points;
         }},
        // A plain number, which once named the text's height, is still taken as --point-size.
        {"--size",
         {{S::Placement, "WxH",
           "the drawing area: the size of the picture written (default 598x302, the drawing "
           "area of the program's first window)",
           "The drawing area, which is the size of the picture written (default 598x302, the "
           "drawing area\nof the program's first window)."}},
         Size},
        {"--bold", {{S::Draw, nullptr, "the text's style", "The text's style."}},
         [](TExportOptions& o, const QString&) { o.Bold = true; }},
        {"--italic", {{S::Draw, nullptr, nullptr, nullptr}},
         [](TExportOptions& o, const QString&) { o.Italic = true; }},
        {"--underline", {{S::Draw, nullptr, nullptr, nullptr}},
         [](TExportOptions& o, const QString&) { o.Underline = true; }},
        {"--strikeout", {{S::Draw, nullptr, nullptr, nullptr}},
         [](TExportOptions& o, const QString&) { o.StrikeOut = true; }},
        {"--color",
         {{S::Draw, "COLOR", "the text's colour (default the window-text colour)",
           "The text's colour (default the window-text colour)."}},
         [](TExportOptions& o, const QString& v) { o.FontColor = Color("--color", v); }},
        {"--width",
         {{S::Picture, "PIXELS", "the width a scalable picture (SVG) is drawn at",
           "The width a scalable picture (SVG) is drawn at."}},
         [](TExportOptions& o, const QString& v) { o.SvgWidth = IntIn("--width", v, 1, 16384); }},
        // the relief
        {"--length",
         {{S::Relief, "N", "block depth in picture pixels (default 50)",
           "The depth of the blocks in picture pixels (default 50)."}},
         [](TExportOptions& o, const QString& v) { o.Length = IntegerText(v); }},
        // heights
        {"--height-from",
         {{S::Relief, "brightness|alpha|FILE",
           "each block's depth from the pixel's brightness, its alpha, or the brightness of a "
           "height map FILE of the picture's size (default: every block the same depth)",
           "Each block's depth from the pixel's brightness (0.2126 R + 0.7152 G + 0.0722 B), "
           "its alpha, or the\nbrightness of a height map\n.I FILE\nof the picture's size "
           "(default: every block the same depth)."}},
         [](TExportOptions& o, const QString& v) {
             // The two words are matched without regard to case or outer spaces and win over file
             // names: a height map that is itself called "alpha" has to be given as "./alpha".
             const QString word = v.trimmed().toLower();
             if (word == QLatin1String("brightness")) {
                 o.HeightFrom = THeightSource::Brightness;
             } else if (word == QLatin1String("alpha")) {
                 o.HeightFrom = THeightSource::Alpha;
             } else if (!v.isEmpty()) {
                 // The file name is stored as typed, not trimmed or lowered, because spaces and
                 // capitals can be part of it. HeightFrom tells whether it counts: a later
                 // "--height-from alpha" leaves HeightMap set but changes the source.
                 o.HeightFrom = THeightSource::Map;
                 o.HeightMap = v;
             } else {
                 throw EUsage(Invalid("--height-from", v,
                                      QStringLiteral("brightness, alpha or a file name")));
             }
         }},
        {"--height",
         {{S::Relief, "MIN:MAX",
           "the depths of the lowest and the highest level, in the unit of the depth: picture "
           "pixels for pictures, millimetres for models (default a tenth of the depth, and the "
           "depth)",
           "The depths of the lowest and the highest level, in the depth's unit: picture pixels "
           "(as\n.BR \\-\\-length )\nfor pictures, millimetres (as\n.BR \\-\\-depth )\nfor "
           "models (default a tenth of the depth, and the depth)."}},
         [](TExportOptions& o, const QString& v) { o.HeightRange = HeightRange(v); }},
        {"--levels",
         {{S::Relief, "N", "the number of heights (default 256)",
           "The number of heights, from 2 to 65536 (default 256): level = round(L x (N - 1))."}},
         [](TExportOptions& o, const QString& v) {
             // The limits come from THeightRule, so the parser accepts the same range as the rule
             // states; the figures in the help text above are written out by hand and have to
             // follow it.
             o.Levels = IntIn("--levels", v, THeightRule::kMinLevels, THeightRule::kMaxLevels);
         }},
        {"--invert",
         {{S::Relief, nullptr, "dark is high (a lithophane)",
           "Dark is high: 1 - L counts (a lithophane)."}},
         [](TExportOptions& o, const QString&) { o.Invert = true; }},
        {"--shade",
         {{S::Relief, "COLOR", "colour of the block sides (default #800080)",
           "The colour of the blocks' sides (default #800080)."}},
         [](TExportOptions& o, const QString& v) { o.Shade = Color("--shade", v); }},
        {"--background",
         {{S::Relief, "COLOR|none",
           "background (default #ffffff); none: transparent where no block is drawn, for .png "
           "and .gif",
           "The background colour (default #ffffff), or\n.B none\nfor a background that is "
           "transparent where no block is drawn: alpha 0 in a PNG, one\ntransparent palette "
           "index in a GIF. BMP and JPEG have no transparency."}},
         [](TExportOptions& o, const QString& v) {
             // The flag is set either way, not just for "none", so that the last of several
             // --background options wins: "none" followed by "#000000" ends with an opaque black
             // background.
             o.TransparentBackground = v.trimmed().compare(QLatin1String("none"),
                                                           Qt::CaseInsensitive) == 0;
             // With "none" the colour field is left as it was, since "none" is no colour and Color
             // would refuse it.
             if (!o.TransparentBackground)
                 o.Background = Color("--background", v);
         }},
        {"--ortho",
         {{S::Relief, nullptr, "orthographic projection (default perspective)",
           "Orthographic projection (default perspective)."}},
         [](TExportOptions& o, const QString&) { o.Perspective = false; }},
        {"--fog",
         {{S::Relief, "exp|exp2|linear", "fog type (default exp)",
           "The kind of fog (default exp)."}},
         [](TExportOptions& o, const QString& v) {
             // TFogMode is spelt out because the nested braces give the compiler nothing to deduce
             // it from.
             o.FogMode = Word<TFogMode>(
                 "--fog", v,
                 {{"exp", TFogMode::Exp}, {"exp2", TFogMode::Exp2}, {"linear", TFogMode::Linear}},
                 "exp, exp2 or linear");
         }},
        {"--fog-density",
         {{S::Relief, "N",
           "fog density in hundredths; exactly 0 (the default) draws no fog, for every fog type",
           "The fog's density in hundredths; 0, the default, draws no fog."}},
         [](TExportOptions& o, const QString& v) {
             // Both branches store the text as typed. A plain "0", which stands for no fog, is
             // taken without asking the conversion; other texts must pass it.
             o.FogDensity = v == QLatin1String("0") ? v : IntegerText(v);
         }},
        {"--fog-color",
         {{S::Relief, "COLOR", "fog colour (default #800080)",
           "The fog's colour (default #800080)."}},
         [](TExportOptions& o, const QString& v) { o.FogColor = Color("--fog-color", v); }},
        // the view
        {"--view",
         {{S::View, "fit|program",
           "fit (the default): the relief's outline at --angles (for a turntable, over the whole "
           "turn) centred in the picture and filling it less the margin, the offset and scale "
           "chosen to suit; program: placed as the program places it in its window, which "
           "--offset, --scale, --bars and --frame imply",
           "How the relief is placed.\n.B fit\n(the default) centres the relief's outline, as "
           "seen at\n.BR \\-\\-angles ,\nin the picture and makes it fill the picture less "
           "the margin on its limiting side; the\noffset and scale are chosen to suit, and the "
           "relief keeps the proportions it has in the program's\nfirst window.\nA turntable is "
           "fitted over its whole turn, one offset and scale for every frame.\n.B program\n"
           "places it as the program does in its window (see\n.BR Placement );\n"
           ".BR \\-\\-offset ,\n.BR \\-\\-scale ,\n.B \\-\\-bars\nand\n"
           ".B \\-\\-frame\nimply it."}},
         [](TExportOptions& o, const QString& v) {
             o.ViewMode = Word<TViewMode>("--view", v,
                                          {{"fit", TViewMode::Fit}, {"program", TViewMode::Program}},
                                          "fit or program");
         }},
        {"--margin",
         {{S::View, "PIXELS|N%",
           "the room --view fit leaves around the relief, in pixels or per cent of the picture's "
           "shorter side (default 5%)",
           "The room\n.B \\-\\-view fit\nleaves between the relief and the picture's edges on "
           "its limiting side, in pixels or, followed\nby\n.BR % ,\nin per cent of the "
           "picture's shorter side (default 5%)."}},
         [](TExportOptions& o, const QString& v) {
             // The sign decides the unit and is cut off before the number is read: "5%" gives
             // MarginPercent true and Margin 5, while "5" gives five pixels. The flag is written
             // each time, so a later margin in pixels undoes an earlier per cent.
             QString number = v.trimmed();
             o.MarginPercent = number.endsWith(QLatin1Char('%'));
             if (o.MarginPercent)
                 number.chop(1);
             // The margin is taken from both sides, so 50 per cent would use up the whole shorter
             // side and is refused here. A margin in pixels can't be judged yet, because --size
             // may still follow; CheckViewMode does that after the loop.
             bool ok = false;
             o.Margin = number.toDouble(&ok);
             if (!ok || !std::isfinite(o.Margin) || o.Margin < 0 ||
                 (o.MarginPercent && o.Margin >= 50))
                 throw EUsage(Invalid("--margin", v,
                                      QStringLiteral("pixels, or a per cent below 50 such as "
                                                     "5%")));
         }},
        {"--offset",
         {{S::View, "X,Y",
           "move in GL units; +X right, +Y down (default 0,0); the picture's top-left corner "
           "lies at the centre of the view, each pixel 0.1 units wide",
           "Moves the relief, in GL units, X to the right and Y downwards (default 0,0).\nThe "
           "picture's top-left corner lies at the centre of the view; a picture pixel is 0.1 "
           "units\nwide."}},
         [](TExportOptions& o, const QString& v) {
             // Reals has made sure of exactly two numbers before either field is touched, so a bad
             // second number leaves the view unchanged.
             const std::vector<float> n = Reals("--offset", v, 2);
             o.View.OffsetX = n[0];
             o.View.OffsetY = n[1];
         }},
        {"--scale",
         {{S::View, "S", "uniform scale (default 1)", "The uniform scale (default 1)."}},
         [](TExportOptions& o, const QString& v) { o.View.Scale = float(Real("--scale", v)); }},
        {"--angles",
         {{S::View, "X,Y,Z",
           "turns about the model's axes in units of 10 degrees (9 is a quarter turn; default "
           "0,0,0); Z is applied first",
           "Turns about the model's axes in units of 10 degrees, so that 9 is a quarter turn\n"
           "(default 0,0,0); Z is applied first."}},
         [](TExportOptions& o, const QString& v) {
             // The values stay in the option's own unit of 10 degrees; nothing is converted to
             // degrees here.
             const std::vector<float> n = Reals("--angles", v, 3);
             o.View.AngleX = n[0];
             o.View.AngleY = n[1];
             o.View.AngleZ = n[2];
         }},
        // placement (--size above)
        {"--bars",
         {{S::Placement, "TOP,BOTTOM",
           "heights of the control bar above and the status line below the drawing area "
           "(default 54,19)",
           "The heights of the control bar above and the status line below the drawing area\n"
           "(default 54,19)."}},
         [](TExportOptions& o, const QString& v) {
             // The order is the one in the documentation, top and then bottom; "54,19" sets BarTop
             // to 54 and BarBottom to 19.
             const std::vector<int> n = Counts("--bars", v, 2);
             o.Placement.BarTop = n[0];
             o.Placement.BarBottom = n[1];
         }},
        {"--frame",
         {{S::Placement, "L,T,R,B", "the window frame around the client area (default 1,20,1,5)",
           "The window frame around the client area (default 1,20,1,5)."}},
         [](TExportOptions& o, const QString& v) {
             // Left, top, right, bottom, clockwise from the left. All four must be given; Counts
             // refuses a shorter list.
             const std::vector<int> n = Counts("--frame", v, 4);
             o.Placement.FrameLeft = n[0];
             o.Placement.FrameTop = n[1];
             o.Placement.FrameRight = n[2];
             o.Placement.FrameBottom = n[3];
         }},
        // output
        {"--output",
         {{S::Output, "OUTPUT",
           "the file to write, in place of the last argument; - writes a picture to standard "
           "output (with --format)",
           "The file to write, in place of the last argument.\n.B \\-\nwrites a picture (not "
           "a model) to standard output, in the format\n.B \\-\\-format\nnames."}},
         [](TExportOptions& o, const QString& v) { o.OutputOption = v; },
         {"-o"}},
        {"--output-dir",
         {{S::Batch, "DIR",
           "write one output a PICTURE into DIR, named by its base name and --format's "
           "extension",
           "Writes one output for each\n.I PICTURE\ninto\n.IR DIR ,\nnamed by the picture's "
           "base name and the extension\n.B \\-\\-format\nnames."}},
         [](TExportOptions& o, const QString& v) { o.OutputDir = v; }},
        {"--format",
         {{S::Batch, "EXT",
           "the kind of output of a batch or of standard output, by its extension (png, gif, "
           "stl, ...)",
           "The kind of output of a batch or of standard output, named by its extension\n"
           "(png, gif, stl, ...). With an\n.I OUTPUT\nfile it must agree with the file's "
           "extension."}},
         [](TExportOptions& o, const QString& v) { o.Format = v; }},
        {"--quality",
         {{S::Output, "Q", "JPEG quality 0 to 100 (default 50)",
           "The JPEG quality, 0 to 100 (default 50)."}},
         [](TExportOptions& o, const QString& v) { o.Quality = IntIn("--quality", v, 0, 100); }},
        {"--grey", {{S::Output, nullptr, "greyscale JPEG", "A greyscale JPEG."}},
         [](TExportOptions& o, const QString&) { o.Grey = true; }},
        {"--antialias",
         {{S::Output, "N",
           "smooth edges: N x N samples a pixel, averaged, 1 to 8 (default 1: the program's own "
           "pixels)",
           "Smooths the edges: each pixel is the average of\n.IR N \" x \" N\nsamples, drawn "
           "at\n.I N\ntimes the size each way, 1 to 8 (default 1, the program's own pixels).\nA "
           "frame larger than OpenGL draws at once is drawn in tiles."}},
         [](TExportOptions& o, const QString& v) { o.Antialias = IntIn("--antialias", v, 1, 8); }},
        {"--turntable",
         {{S::Output, "N",
           "an animated GIF of N frames turning through a whole turn",
           "Writes an animated GIF (GIF89a) of\n.I N\nframes turning through a whole turn, "
           "starting at\n.BR \\-\\-angles .\nThe frames are drawn and converted on all processor "
           "cores, each written to the file as soon\nas it and those before it are done, so that "
           "a long turntable takes no more memory than a\nshort one."}},
         [](TExportOptions& o, const QString& v) {
             o.Turntable = IntIn("--turntable", v, 1, 3600);
         }},
        {"--jobs",
         {{S::Output, "N",
           "draw at most N turntable frames, or N pictures of a batch, at once (default one a "
           "core)",
           "Draw at most\n.I N\nframes of a turntable, or pictures of a batch, at once "
           "(default: one a processor core,\nas many as the memory limit allows). The files are "
           "the same whatever the number."}},
         [](TExportOptions& o, const QString& v) { o.Jobs = IntIn("--jobs", v, 1, 1024); }},
        {"--axis",
         {{S::Output, "x|y|z", "the turn's axis (default y); the turn starts at --angles", "The axis of the turn (default y)."}},
         [](TExportOptions& o, const QString& v) {
             // The letters are matched in any case, so "Y" works as well as "y".
             o.Axis = Word<TTurnAxis>(
                 "--axis", v, {{"x", TTurnAxis::X}, {"y", TTurnAxis::Y}, {"z", TTurnAxis::Z}},
                 "x, y or z");
         }},
        {"--pivot",
         {{S::Output, "origin|centre",
           "turn about the model's origin (the picture's top-left corner), as every angle of the "
           "program does (default), or about the relief's centre, which stays where --angles "
           "shows it",
           "What the turn turns about: the model's origin, the picture's top-left corner, as "
           "every angle\nof the program does (the default), or the relief's centre, which then "
           "stays where\n.B \\-\\-angles\nshows it."}},
         [](TExportOptions& o, const QString& v) {
             // Both spellings of the word are accepted and mean the same; the message mentions one
             // of them.
             o.PivotCentre =
                 Word<bool>("--pivot", v, {{"origin", false}, {"centre", true}, {"center", true}},
                            "origin or centre");
         }},
        {"--delay",
         {{S::Output, "MS",
           "time per frame in milliseconds, kept in hundredths (default 50)",
           "The time each frame is shown, in milliseconds, kept in hundredths of a second "
           "(default 50)."}},
         [](TExportOptions& o, const QString& v) { o.DelayMs = IntIn("--delay", v, 0, 655350); }},
        {"--loop",
         {{S::Output, "COUNT",
           "the loop count the GIF carries; 0 (default) loops for ever",
           "The number of loops the GIF asks for; 0, the default, loops for ever."}},
         [](TExportOptions& o, const QString& v) { o.Loop = IntIn("--loop", v, 0, 65535); }},
        // 3D models
        {"--pixel-size",
         {{S::Models, "MM", "the side of one block in millimetres (default 1)",
           "The side of one block in millimetres (default 1)."}},
         [](TExportOptions& o, const QString& v) {
             // The size must be more than 0. The flag beside it is needed because a size equal to
             // the default looks the same as none given, yet "--fit 80 --pixel-size 1" still has
             // to be refused.
             o.PixelSizeMm = Millimetres("--pixel-size", v, false);
             o.PixelSizeGiven = true;
         }},
        {"--depth",
         {{S::Models, "MM",
           "the blocks' depth (default --length pixel widths, 50 mm at the defaults)",
           "The blocks' depth (default\n.B \\-\\-length\npixel widths, 50 mm at the defaults)."}},
         [](TExportOptions& o, const QString& v) { o.DepthMm = Millimetres("--depth", v, false); }},
        {"--base",
         {{S::Models, "MM",
           "a plate this thick under the whole picture (default 0: none)",
           "A plate this thick under the whole picture, so that separate letters make one "
           "piece\n(default 0: none)."}},
         [](TExportOptions& o, const QString& v) { o.BaseMm = Millimetres("--base", v, true); }},
        {"--fit",
         {{S::Models, "MM",
           "scale the whole model (blocks, depth and plate alike, and with --height-from the "
           "heights, MIN:MAX in millimetres) so that its longest side in the picture's plane is "
           "MM; not with --pixel-size (default: none; a pixel is one millimetre, and a picture "
           "of 400 x 300 makes a 400 x 300 x 50 mm model)",
           "Scale the whole model, the blocks, their depth and the plate alike, and with\n"
           ".B \\-\\-height\\-from\nthe heights too\n.RB ( \\-\\-height\n"
           ".IR MIN : MAX ,\nin millimetres for models), so that its "
           "longest side\nin the picture's plane is\n.I MM\nmillimetres; not with\n"
           ".BR \\-\\-pixel\\-size .\nBy default a pixel is one millimetre, so a 400 "
           "\\(mu 300 picture makes a model 400 \\(mu 300 \\(mu 50 mm,\nlarger than most "
           "printers take; one wider or taller than 250 mm gets a note on standard error."}},
         [](TExportOptions& o, const QString& v) { o.FitMm = Millimetres("--fit", v, false); }},
        {"--surface",
         {{S::Models, "blocks|smooth",
           "blocks (default), or with --height-from a smooth surface through the pixel centres, "
           "closed by walls and a bottom (not for .vox)",
           "A block per pixel (the default) or, with\n.BR \\-\\-height\\-from ,\na smooth "
           "surface through the pixel centres, the key pixels at the lowest height, closed by "
           "walls\nand a flat bottom and simplified by greedy insertion to within\n.B "
           "\\-\\-max\\-error\nof every pixel (not for VOX files)."}},
         [](TExportOptions& o, const QString& v) {
             o.Smooth = Word<bool>("--surface", v, {{"blocks", false}, {"smooth", true}},
                                   "blocks or smooth");
         }},
        {"--max-error",
         {{S::Models, "MM",
           "the most the smooth surface may stray from a pixel's height (default 0.1)",
           "The most the smooth surface may stray from any pixel's height, in millimetres "
           "(default 0.1)."}},
         [](TExportOptions& o, const QString& v) {
             // Zero is allowed here, unlike for --depth and --fit: it asks for a surface that does
             // not stray from the pixels' heights at all.
             o.MaxErrorMm = Millimetres("--max-error", v, true);
         }},
        // memory
        {"--max-memory",
         {{S::Memory, "SIZE",
           "the cap: 512M, 4G, 300K (powers of 1024) or bytes (default half the physical "
           "memory)",
           "The cap, lower or higher than the default: a number of bytes, or one followed "
           "by\n.BR K \", \" M \", \" G \" or \" T\n(powers of 1024), "
           "such as\n.B 512M\nor\n.BR 4G .\nThe memory available and the address-space limit "
           "still bound it."}},
         [](TExportOptions& o, const QString& v) {
             // The result is stored before it is tested, which does no harm as the throw abandons
             // the whole set of options.
             o.MaxMemory = ParseMemorySize(v);
             if (!o.MaxMemory)
                 throw EUsage(Invalid("--max-memory", v,
                                      QStringLiteral("a size such as 512M, 4G or a number of "
                                                     "bytes")));
         }},
        // the others
        {"--quiet",
         {{S::Other, nullptr,
           "no progress line",
           "No progress line. Without it, work that takes more than about half a second shows "
           "its progress\non standard error when that is a terminal."}},
         [](TExportOptions& o, const QString&) { o.Quiet = true; }},
        {"--help",
         {{S::Other, nullptr, "this text", "Show the options and exit."}},
         [](TExportOptions& o, const QString&) { o.Help = true; },
         {"-h"}},
        {"--version",
         {{S::Other, nullptr, "the version", "Show the version and exit."}},
         [](TExportOptions& o, const QString&) { o.Version = true; },
         {"-V", "-v"}},
    };
    return table;
}

// Looks for an exact match, capitals included, which is why --version lists both "-V" and "-v".
// The name must come without "=VALUE". Returns null for an unknown option; otherwise the pointer
// leads into the static table and must not be deleted.
const OptionRow* FindOption(const QString& name) {
    for (const OptionRow& row : OptionTable()) {
        if (name == QLatin1String(row.name))
            return &row;
        for (const char* alias : row.aliases)
            if (name == QLatin1String(alias))
                return &row;
    }
    return nullptr;
}

// The view mode the options ask for: --view as given, else fit unless an option of the
// program's placement is given. The fit chooses the offset and scale and needs no window, so it
// takes none of those; the margin is the fit's alone.
void CheckViewMode(TExportOptions& options, const QStringList& named) {
    // The options alone can't tell a default from the same value typed by the user, such as
    // "--scale 1", so the check goes by the names collected while parsing. These are the long
    // names, also where a short form was typed.
    const bool viewNamed = named.contains(QLatin1String("--view"));
    for (const char* placing : {"--offset", "--scale", "--bars", "--frame"}) {
        if (!named.contains(QLatin1String(placing)))
            continue;
        // ViewMode can already be Fit by default, so an explicit "--view fit" must be told apart:
        // the explicit one clashes with a placing option, while the default one gives way to it
        // below.
        if (viewNamed && options.ViewMode == TViewMode::Fit)
            throw EUsage(QStringLiteral("--view fit chooses the placement itself: it does not "
                                        "combine with %1")
                             .arg(QLatin1String(placing)));
        options.ViewMode = TViewMode::Program;
    }
    // This must follow the loop above, which may just have switched the mode. "--scale 2 --margin
    // 5%" arrives here as Program and is refused, although --view was never typed.
    if (named.contains(QLatin1String("--margin"))) {
        if (options.ViewMode == TViewMode::Program)
            throw EUsage(QStringLiteral("--margin is the room --view fit leaves: it does not "
                                        "apply to the program's placement"));
        // --size does not imply the program's placement, so the fit is measured against whatever
        // picture size was given, wherever it stood on the line.
        const int shorter = std::min(options.Placement.Width, options.Placement.Height);
        // The margin lies on both sides, and some room has to remain between them. For a picture
        // of 598x302 the shorter side is 302: a margin of 150 pixels takes 300 and passes, while
        // 151 takes all 302 and is refused.
        if (!(2 * MarginPixels(options) < shorter))
            throw EUsage(QStringLiteral("--margin leaves no room for the relief in a picture "
                                        "of %1x%2")
                             .arg(options.Placement.Width)
                             .arg(options.Placement.Height));
    }
}

// The edits (a letter left out, added, changed, or two swapped) that make one word the other.
int Edits(const QString& a, const QString& b) {
    // d[i][j] is the number of edits that turn the first i letters of a into the first j letters
    // of b. The table has one row and one column more than there are letters, so that index 0 can
    // stand for the empty beginning.
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    // Down to an empty word the way is to leave out every letter, i of them; the next loop is the
    // opposite case, with every letter added.
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            // Three ways lead to this cell: leave out a letter of a, add one of b, or put one in
            // place of the other, which costs nothing when they are equal. The cells above, to the
            // left and diagonal are already filled, thanks to the order of the loops.
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two neighbouring letters in swapped order count as one edit instead of two: "widht"
            // is one edit from "width". The step looks two cells back, hence the test that i and j
            // are above 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

// The message always quotes the name as it was looked up; the suggestion is added only when
// NearestOption finds one worth making.
QString UnknownOption(const QString& name) {
    QString message = QStringLiteral("unknown option '%1'").arg(name);
    if (const QString near = NearestOption(name); !near.isEmpty())
        message += QStringLiteral("; did you mean %1?").arg(near);
    return message;
}

// The options of a batch: every file argument is a picture, written into the output folder.
TExportOptions BatchOptions(TExportOptions options, const QStringList& pictures,
                            const QList<int>& places) {
    // A batch names its outputs from the pictures, so anything that stands for a single drawing or
    // a single file is refused before the lists are taken over. The format has to be given since
    // there is no output name to take an extension from.
    if (options.Text)
        throw EUsage(QStringLiteral("--text does not combine with --output-dir: a batch draws "
                                    "picture files"));
    if (options.OutputOption)
        throw EUsage(QStringLiteral("--output names one file: with --output-dir every picture "
                                    "names its own"));
    if (!options.Format)
        throw EUsage(QStringLiteral("--output-dir needs --format EXT, the kind of file to write"));
    if (pictures.isEmpty())
        throw EUsage(QStringLiteral("name the picture files to write into %1")
                         .arg(options.OutputDir));
    // An empty argument on the command line, for instance from an unset shell variable in quotes,
    // arrives as an empty text and would otherwise count as a picture.
    for (const QString& picture : pictures)
        if (picture.isEmpty())
            throw EUsage(QStringLiteral("empty file name"));
    // The two lists run in step: InputArguments[i] is the position of Inputs[i] in the argument
    // list. Input and Output, which serve a single export, keep their defaults.
    options.Inputs = pictures;
    options.InputArguments = places;
    return options;
}

// An output named by -o or as the last argument, or "-" for standard output.
void SetOutput(TExportOptions& options, const QString& output, int argument, int from = 0) {
    // `argument` is the position in the argument list and `from` the place in that argument where
    // the name starts. For "--output=a.gif" `from` is 9, just past the "="; for a separate
    // argument it is 0.
    options.Output = output;
    options.OutputArgument = argument;
    options.OutputArgumentFrom = from;
    // Output keeps the "-" as well, so code that opens files has to look at this flag first. A
    // file really called "-" can be given as "./-".
    options.ToStandardOutput = output == QLatin1String("-");
}
} // namespace

double MarginPixels(const TExportOptions& options) {
    if (!options.MarginPercent)
        return options.Margin;
    return options.Margin / 100.0 *
           double(std::min(options.Placement.Width, options.Placement.Height));
}

// Gives one entry for each documentation, not for each option, so an option described in two
// sections would appear twice with the same name and aliases. The table's order must be kept: an
// entry without a help text, such as that of --italic, belongs to the one before it.
std::vector<TDocumentedOption> DocumentedOptions() {
    std::vector<TDocumentedOption> options;
    for (const OptionRow& row : OptionTable())
        for (const TOptionDoc& doc : row.docs) {
            QStringList aliases;
            for (const char* alias : row.aliases)
                aliases << QLatin1String(alias);
            options.push_back({QLatin1String(row.name), aliases, doc});
        }
    return options;
}

std::optional<TColor> ParseColorOption(const QString& text) {
    const QString t = text.trimmed();
    // The "#" may be left out, which also helps in shells where it starts a comment. The anchors
    // make sure that the whole text is three or six digits, so forms of other lengths do not
    // match.
    static const QRegularExpression hex(QStringLiteral("^#?([0-9a-fA-F]{6}|[0-9a-fA-F]{3})$"));
    if (hex.match(t).hasMatch()) {
        // QColor needs the "#" to read digits, so a missing one is put back. Three digits are
        // doubled one by one: "f80" becomes #ff8800. As this comes before the names, a short word
        // made of hex letters, such as "add", is read as digits.
        const QColor c =
            QColor::fromString(t.startsWith(QLatin1Char('#')) ? t : QLatin1Char('#') + t);
        if (c.isValid())
            return QColorToColor(c);
    }
    // Names as SVG and CSS know them; not the "#AARRGGBB" forms, which carry an alpha.
    if (!t.isEmpty() && t[0].isLetter() && QColor::isValidColorName(t))
        return QColorToColor(QColor::fromString(t));
    // Covers the empty text, unknown names, and a "#" followed by another number of digits; the
    // caller decides how to report it.
    return std::nullopt;
}

// Finds the option that a mistyped name most likely means and returns it with its dashes, or an
// empty text when nothing is close enough. It compares long names only and never the short forms.
QString NearestOption(const QString& name) {
    // Spelt with one dash or none, or in capitals, it is still the option meant.
    QString word = name.toLower();
    while (word.startsWith(QLatin1Char('-')))
        word.remove(0, 1);
    // ParseExportOptions splits at "=" only after two dashes, so a slip like "-size=640x480"
    // arrives here whole. Its value has to go, or its letters would count as edits.
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    if (equals >= 0)
        word.truncate(equals);
    // One letter says too little: "-u" would otherwise be answered with --underline, merely
    // because no other option begins with that letter.
    if (word.size() < 2)
        return QString();
    QString best;
    // Has no meaning while `best` is empty; the first row fills both, whatever its distance.
    int bestEdits = 0;
    QStringList prefixed;
    for (const OptionRow& row : OptionTable()) {
        // Drops the two dashes, as was done to the word, so that they do not affect the
        // comparison.
        const QString option = QLatin1String(row.name).mid(2);
        // Collected beside the distances, because a shortened name can be many edits away from the
        // full one and still be clear.
        if (option.startsWith(word))
            prefixed << QLatin1String(row.name);
        const int edits = Edits(word, option);
        // Only a smaller distance replaces the best, so on a tie the option listed first in the
        // table stays. For "colour" the best is --color with one edit, within the two that six
        // letters allow.
        if (best.isEmpty() || edits < bestEdits) {
            best = QLatin1String(row.name);
            bestEdits = edits;
        }
    }
    // Near: a third of the letters at most; else the one option the word begins.
    if (bestEdits <= std::max<qsizetype>(1, word.size() / 3))
        return best;
    // "backg" is too far from every name by edits, but only --background begins with it, so that
    // is the answer. "out" begins both --output and --output-dir, and an ambiguous beginning gets
    // no suggestion.
    return prefixed.size() == 1 ? prefixed.first() : QString();
}

// The list must not contain the program's own name, which would be taken for a file. Positions
// stored in the result are indexes into this list, so a caller that has cut something off the
// front must allow for it.
TExportOptions ParseExportOptions(const QStringList& arguments) {
    TExportOptions options;
    // File arguments and their positions are collected side by side; whatever is added to or taken
    // from one list must be added to or taken from the other.
    QStringList positional;
    QList<int> positionalAt;
    // Kept outside the options until the end, because it is not settled before then whether -o or
    // the last file argument names the output.
    int outputOptionAt = -1, outputOptionFrom = 0;
    bool onlyPositional = false;
    QStringList named; // the options given, in their order
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is a file argument, standing for standard output; that is what the test of
        // the size is for. An empty argument counts as a file here as well and is refused later.
        const bool isOption = !onlyPositional && argument.startsWith(QLatin1Char('-')) &&
                              argument.size() > 1;
        if (!isOption) {
            positional << argument;
            positionalAt << int(i);
            continue;
        }
        // From here on everything is a file name, so "-- -x.png out.gif" can name a picture that
        // begins with a dash. The "--" itself is dropped.
        if (argument == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        const bool isLong = argument.startsWith(QLatin1String("--"));
        // A short option is the whole argument ("-h", "-o FILE"); a long one may carry its value
        // after "=".
        const qsizetype equals = isLong ? argument.indexOf(QLatin1Char('=')) : -1;
        // Without "=", or for a short option, the whole argument is the name. "-o=a.gif" is thus
        // looked up as it stands and found to be unknown.
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionRow* row = FindOption(name);
        if (!row)
            throw EUsage(UnknownOption(name));
        QString value;
        // The next argument is taken as the value even if it begins with a dash; otherwise
        // "--offset -3,2" could not be written. "--text=" gives an empty value, which is not the
        // same as a missing one.
        if (row->docs.front().Argument) {
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                throw EUsage(QStringLiteral("option '%1' needs a value").arg(name));
        } else if (equals >= 0) {
            // A flag given as "--bold=no" is refused, since ignoring the value would turn on what
            // the user meant to turn off.
            throw EUsage(QStringLiteral("option '%1' takes no value").arg(name));
        }
        // Throws EUsage for a bad value and so ends the parsing at the first mistake, before any
        // rule that joins several options is looked at.
        row->apply(options, value);
        // Where the names' own bytes are: the argument after the option, or after its "=".
        const int from = equals < 0 ? 0 : int(equals + 1);
        // Compared by the row's name, so that "-o" is recognised too. If the value was a separate
        // argument, i has already moved on to it, so the stored position is that of the value and
        // not of the option.
        if (QLatin1String(row->name) == QLatin1String("--output")) {
            outputOptionAt = int(i);
            outputOptionFrom = from;
        } else if (QLatin1String(row->name) == QLatin1String("--output-dir")) {
            options.OutputDirArgument = int(i);
            options.OutputDirArgumentFrom = from;
        }
        // The long name is stored whatever form was typed, as CheckViewMode searches for long
        // names.
        named << QLatin1String(row->name);
    }
    // Leaves before the rules about files and combinations, so "--help" alone is a complete
    // command line. The whole line has been read by now, so an unknown option or a bad value
    // beside it still throws.
    if (options.Help || options.Version)
        return options;
    CheckViewMode(options, named);

    // Works in either order on the line, as both fields are filled by now. A given --fit is more
    // than 0, so testing the field is enough to see that it was named.
    if (options.FitMm && options.PixelSizeGiven)
        throw EUsage(QStringLiteral("--fit and --pixel-size both set the model's size: give "
                                    "one of them"));
    // Has to come before an output is picked below, or the last picture of the batch would be
    // taken for the output file.
    if (!options.OutputDir.isEmpty())
        return BatchOptions(std::move(options), positional, positionalAt);
    // With -o the file arguments are left alone and all count as input; without it the last one is
    // removed from both lists and becomes the output.
    if (options.OutputOption) {
        SetOutput(options, *options.OutputOption, outputOptionAt, outputOptionFrom);
    } else if (!positional.isEmpty()) {
        SetOutput(options, positional.takeLast(), positionalAt.takeLast());
    } else {
        throw EUsage(options.Text ? QStringLiteral("no output file named")
                                  : QStringLiteral("name a picture file (or --text TEXT) and an "
                                                   "output file"));
    }
    // What may remain once the output is gone: one picture, or none when --text supplies the
    // drawing. "in.png out.gif" leaves one, which is right; "in.png" alone was taken as the output
    // and leaves none, so the message asks for both names.
    const qsizetype wanted = options.Text ? 0 : 1;
    if (positional.size() != wanted) {
        if (options.Text)
            throw EUsage(QStringLiteral("--text draws the text: name only the output file"));
        throw EUsage(positional.isEmpty() ? QStringLiteral("name a picture file (or --text TEXT) "
                                                           "and an output file")
                                          : QStringLiteral("too many file names"));
    }
    if (!options.Text) {
        options.Input = positional.first();
        options.InputArgument = positionalAt.first();
    }
    // Empty names get this far through "--output=" or an empty quoted argument. With --text there
    // is no input, so its being empty is no error.
    if (options.Output.isEmpty() || (!options.Text && options.Input.isEmpty()))
        throw EUsage(QStringLiteral("empty file name"));
    // These three only shape heights read from a source, so without one they would have no effect
    // and are refused. Nothing records that --levels was typed; it counts as given when it differs
    // from the default.
    if (options.HeightFrom == THeightSource::None &&
        (options.HeightRange || options.Invert || options.Levels != THeightRule::kDefaultLevels))
        throw EUsage(QStringLiteral("--height, --levels and --invert need --height-from"));
    return options;
}

// The literals are joined at compile time, and the text ends its own line, so it can be printed as
// it is.
QString ExportVersionText() {
    return QStringLiteral("vorrin3d-export " VORRIN_VERSION "\n");
}
