// The export tool's command line: what to draw (a text or a picture file), the settings of the
// relief and the view, where and how to place it, and the file to write.
#pragma once

#include "base/ColorValue.h"
#include "exporttool/ExportPlacement.h"
#include "engine/SceneValues.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// A command line the tool cannot follow; what() says why. Exit status 2.
class EUsage : public std::runtime_error {
public:
    explicit EUsage(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

enum class TTurnAxis { X, Y, Z };

// How a still or a turntable places the relief: framed in the picture, or as the program places
// it in its window.
enum class TViewMode { Fit, Program };

struct TExportOptions {
    bool Help = false;
    bool Version = false;
    bool Quiet = false;

    // What to draw: a text (when Text is set) or the picture file Input.
    std::optional<QString> Text;
    QString FontFamily = QStringLiteral("MS Sans Serif");
    bool FontNamed = false; // --font was given
    std::optional<double> FontPoints; // the font's start height is 11 pixels (8 points)
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    TColor FontColor = clWindowText;
    QString Input;
    int InputArgument = -1; // Input's place among the arguments
    QByteArray InputName;   // Input's own bytes, which need not be valid UTF-8, when known
    std::optional<int> SvgWidth; // scalable pictures are drawn this many pixels wide

    // The relief, as the General control and Fog windows start.
    QString Length = QStringLiteral("50");
    TColor Shade = clPurple;
    TColor Background = clWhite;
    bool TransparentBackground = false; // --background none: alpha 0 where no block is drawn
    bool Perspective = true;
    TFogMode FogMode = TFogMode::Exp;
    QString FogDensity = QStringLiteral("0"); // exactly "0": no fog
    TColor FogColor = clPurple;
    TViewState View;

    // Heights: each block's depth read from the picture (--height-from). None: every block the
    // same depth, as today. HeightRange: MIN and MAX in the unit of the depth they stand for
    // (picture pixels for stills and turntables); none: a tenth of that depth and the depth.
    THeightSource HeightFrom = THeightSource::None;
    QString HeightMap; // the height map's file name, for THeightSource::Map
    std::optional<std::pair<double, double>> HeightRange;
    int Levels = THeightRule::kDefaultLevels;
    bool Invert = false;

    TPlacement Placement;
    // Fit: the view's offset and scale and the viewport are chosen to frame the relief
    // (ExportViewFit), the angles kept; Program: the view above in the window of the placement.
    TViewMode ViewMode = TViewMode::Fit;
    // The room the fit leaves around the relief: pixels, or hundredths of the shorter side.
    double Margin = 5;
    bool MarginPercent = true;

    // Output: a file, or "-" for standard output (ToStandardOutput).
    QString Output;
    bool ToStandardOutput = false;
    std::optional<QString> OutputOption; // -o, --output: the output named by an option
    std::optional<QString> Format;       // --format: an extension of the table of outputs
    int OutputArgument = -1; // Output's place among the arguments
    int OutputArgumentFrom = 0; // where in that argument it begins (after "--output=")
    QByteArray OutputName;   // Output's own bytes, which need not be valid UTF-8, when known
    // A batch (OutputDir set): every picture of Inputs to its output in OutputDir; InputNames
    // holds each name's own bytes when known.
    QString OutputDir;
    int OutputDirArgument = -1, OutputDirArgumentFrom = 0; // as OutputArgument
    QByteArray OutputDirName;                             // as OutputName
    QStringList Inputs;
    QList<int> InputArguments; // their places among the arguments
    QByteArrayList InputNames;

    int Quality = 50;
    bool Grey = false;
    int Turntable = 0; // frames; 0 for a still
    TTurnAxis Axis = TTurnAxis::Y;
    bool PivotCentre = false; // turn about the relief's centre, not the model's origin
    int DelayMs = 50;
    int Loop = 0; // 0: for ever
    int Jobs = 0; // turntable frames drawn at once; 0: one a core
    int Antialias = 1; // N x N samples a pixel; 1: the program's own pixels

    // The most memory the export may take; none: half the physical memory. Never more than
    // the memory at hand.
    std::optional<uint64_t> MaxMemory;

    // 3D models (.stl, .3mf, .ply, .obj, .glb, .vox), in millimetres; no depth: the length.
    double PixelSizeMm = 1;
    bool PixelSizeGiven = false;
    std::optional<double> DepthMm;
    double BaseMm = 0;
    // The whole model scaled so that its longest side in the picture's plane is this long.
    std::optional<double> FitMm;
    // The smooth surface in place of the blocks (--surface smooth), within MaxErrorMm of every
    // pixel's height.
    bool Smooth = false;
    std::optional<double> MaxErrorMm;
};

// Reads the arguments (without the program name); raises EUsage. An unknown option's message
// names the option meant when one is near ("did you mean --length?").
TExportOptions ParseExportOptions(const QStringList& arguments);

// The margin of --view fit in pixels of the drawing area.
double MarginPixels(const TExportOptions& options);

// The option among the tool's that `name` most likely misspells ("--lenght": "--length"); empty
// when none is near.
QString NearestOption(const QString& name);

// The text of --version.
QString ExportVersionText();

// Where --help and the manual page describe an option.
enum class TOptionSection {
    Draw,
    Picture,
    Relief,
    View,
    Placement,
    Output,
    Batch,
    Models,
    Memory,
    Other
};

// What --help and the manual page say of an option (ExportHelp writes both).
struct TOptionDoc {
    TOptionSection Section;
    const char* Argument; // the value's name, "WORD|WORD" for a choice; nullptr: takes no value
    // A plain sentence for --help, its default in it; nullptr: described with the option before.
    const char* Help;
    const char* Man; // the same in the manual page's markup
};

// Every option with each of its descriptions, in the order the option table lists them.
struct TDocumentedOption {
    QString Name;
    QStringList Aliases; // short forms ("-h"), which the help names first
    TOptionDoc Doc;
};
std::vector<TDocumentedOption> DocumentedOptions();

// A colour as the options write it: "#RRGGBB", "#RGB" or a colour name ("purple").
std::optional<TColor> ParseColorOption(const QString& text);
