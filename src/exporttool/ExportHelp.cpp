/*
 * Builds the --help text and the manual page from one ordered table of parts, so that both show
 * the same sections and lists in the same order. Headings and prose are copied from the table,
 * while options, the operand and the output kinds first become entries, which each text then
 * formats in its own way: wrapped columns for --help, man macros for the page. The option and
 * output lists are read from their own tables at each call, so a row added there reaches both
 * texts without a change here. Nothing is kept between calls.
 */
#include "exporttool/ExportHelp.h"

#include "exporttool/ExportOptions.h"
#include "outputs/OutputTable.h"

#include <QStringList>
#include <vector>

#ifndef VORRIN_VERSION
// Pasted between string literals in the page's title line, so a definition given by the build must
// itself be a quoted string.
#define VORRIN_VERSION "1.0.0"
#endif

namespace {
// The pieces of both texts, in their order: headings and prose written out, and lists made from
// the tables. A prose piece without a help (or man) text is not in that text.
enum class TPiece {
    // Needs both texts, since neither builder tests a heading for null; an empty help text gives
    // just the blank line.
    Heading,      // help: the heading line; man: the subsection's title
    // Copied without wrapping or an added line end, so each text breaks its own lines and ends in
    // a newline.
    Prose,        // help: lines as they stand; man: paragraphs in the man macros
    Options,      // the options documented in `section`, in the option table's order
    // Its texts are formatted like an option's: the help is wrapped, and a line end is added to
    // both.
    Operand,      // an argument that is no option, named by `help`'s first word
    StillOutputs, // the rows of the table of outputs that write a still
    ModelOutputs, // the rows that write a model
};

// Which fields count depends on the piece: the section is read for Options alone and merely fills
// its place in the others, and the texts are unused for the three kinds of list.
struct TPart {
    TPiece Piece;
    TOptionSection Section; // for Options
    const char* Help;
    const char* Man;
    // The label of the operand in both texts; it has to be set there and stays null in the other
    // pieces.
    const char* Name = nullptr; // for Operand
};

using S = TOptionSection;

// The order here is the order of both texts. An option appears only if its section has an Options
// part here, so a new section needs one, or its options are missing from both texts without any
// error. The man texts are roff source: a macro such as .PP or .B works only at the start of a
// line, and a hyphen that a reader may type is written as an escaped minus.
constexpr TPart kParts[] = {
    {TPiece::Heading, S::Draw, "What to draw:", "What to draw"},
    {TPiece::Options, S::Draw, nullptr, nullptr},
    {TPiece::Operand, S::Draw,
     "a picture file: BMP, JPEG and GIF are read as Vorrin 3D reads them; every other kind Qt "
     "reads (PNG, SVG, ...) through Qt. Pixels with alpha below 128 take the key colour and make "
     "no block",
     "A picture file. BMP, JPEG and GIF files are read by the program's own readers, with the "
     "same\npixels; every other kind that Qt's image plug-ins read (PNG at "
     "least,\nSVG when Qt SVG is installed) is read through Qt. Either way a picture of more "
     "than\n268 435 456 pixels (16384 x 16384) is refused with \"Out of memory\" before it is "
     "read.\nPixels whose alpha is below 128 "
     "take the key colour and make no block.",
     "PICTURE"},
    {TPiece::Options, S::Picture, nullptr, nullptr},
    {TPiece::Prose, S::Draw, "Every pixel whose colour differs from the top-left pixel's becomes "
                             "a block.\n",
     nullptr},

    {TPiece::Heading, S::Relief, "The relief (defaults as Vorrin 3D starts):", "The relief"},
    {TPiece::Options, S::Relief, nullptr, nullptr},

    {TPiece::Heading, S::View, "The view (the program's units):", "The view"},
    {TPiece::Prose, S::View, nullptr, "These are the program's own units.\n"},
    {TPiece::Options, S::View, nullptr, nullptr},

    {TPiece::Heading, S::Placement, "Placement:", "Placement"},
    {TPiece::Options, S::Placement, nullptr, nullptr},
    {TPiece::Prose, S::Placement,
     "By default (--view fit) the picture is WxH with the relief framed in it, as large as\n"
     "the margin allows.\n"
     "With --view program the relief is placed as the program places it in a window whose\n"
     "drawing area is WxH: the GL viewport is the window's outer size, W+L+R by\n"
     "H+TOP+BOTTOM+T+B, with its lower-left corner at the client area's lower-left corner,\n"
     "BOTTOM pixels below the drawing area. So the centre of the view lies above and right of\n"
     "the area's centre, and a still written at the program's drawing-area size equals the\n"
     "picture it saves.\n",
     ".PP\nBy default\n.RB ( \"\\-\\-view fit\" )\nthe relief is framed in the picture, "
     "as large as the margin allows.\nWith\n.B \\-\\-view program\nit is placed as the program places it in "
     "a window whose drawing area is\n"
     ".IR W x H :\nthe GL viewport is the window's outer size,\n.IR W + L + R\nby\n"
     ".IR H + TOP + BOTTOM + T + B ,\nwith its lower-left corner at the client area's lower-left "
     "corner,\n.I BOTTOM\npixels below the drawing area.\nSo the centre of the view lies above "
     "and to the right of the drawing area's centre.\n"},

    {TPiece::Heading, S::Output, "Output, chosen by OUTPUT's extension:", "Output"},
    {TPiece::Prose, S::Output, nullptr, "The kind of\n.I OUTPUT\nfollows its extension:\n"},
    {TPiece::StillOutputs, S::Output, nullptr, nullptr},
    {TPiece::Prose, S::Output,
     "An existing OUTPUT is replaced only once the new file is complete; after an error it is\n"
     "left as it was.\n",
     ".PP\nAn existing\n.I OUTPUT\nis replaced only once the new file is complete; after an "
     "error no file is written and an\nexisting one is kept.\n"},
    {TPiece::Options, S::Output, nullptr, nullptr},

    {TPiece::Heading, S::Batch, "Many pictures:", "Many pictures"},
    {TPiece::Prose, S::Batch,
     "With --output-dir, every argument is a PICTURE, each written with the same options into\n"
     "DIR under its base name with the extension --format names: any OUTPUT kind, a turntable\n"
     "with --turntable. Several are drawn at once, one a core as the memory limit allows. A\n"
     "failure is named on standard error and the others go on; the exit status is then 1. Two\n"
     "pictures of one base name are a usage error, told before any work.\n",
     "With\n.BR \\-\\-output\\-dir ,\nevery argument is a\n.IR PICTURE ,\neach written with "
     "the same options into\n.I DIR\nunder its base name with the extension\n"
     ".B \\-\\-format\nnames: any kind of\n.IR OUTPUT ,\na turntable with\n"
     ".BR \\-\\-turntable .\nSeveral pictures are drawn at once, one a processor core as the "
     "memory limit allows.\nA picture that fails is named on standard error with its message and "
     "the others go on; the\nexit status is then 1. An existing output is replaced only by a "
     "complete new file. Two pictures\nof one base name\n(a/logo.png and b/logo.png) are a usage "
     "error, told before any work;\n.B \\-\\-text\ndoes not combine with a batch.\n"},
    {TPiece::Options, S::Batch, nullptr, nullptr},

    {TPiece::Heading, S::Models, "3D models:", "3D models"},
    {TPiece::Prose, S::Models,
     "An OUTPUT ending in one of these is written as a 3D model of the blocks instead of a\n"
     "picture:\n",
     "An\n.I OUTPUT\nending in one of these extensions is written as a 3D model of the blocks "
     "instead of a picture:\n"},
    {TPiece::ModelOutputs, S::Models, nullptr, nullptr},
    {TPiece::Prose, S::Models,
     "The picture lies upright in the X-Y plane seen from +Z (glTF: facing +Z, Y up), front\n"
     "faces on top; the view, shade, background and fog options do not apply. Sizes are in\n"
     "millimetres, glTF's in metres (a 1 mm block is 0.001 m).\n",
     ".PP\nThe picture lies upright in the X\\(enY plane seen from +Z (glTF: facing +Z, Y up),\n"
     "its front faces on top. Faces between touching blocks are left out and coplanar faces of "
     "one\ncolour merged, so the surface is closed; the back faces, unseen on the plate side, "
     "merge\nregardless of colour in the colour most blocks have. The view, shade, background "
     "and fog options do not\napply. The files are in millimetres, as the 3MF file says, but "
     "for glTF, whose unit is the\nmetre: a 1 mm block is 0.001 m there.\n"},
    {TPiece::Options, S::Models, nullptr, nullptr},

    {TPiece::Heading, S::Memory, "Memory:", "Memory"},
    {TPiece::Prose, S::Memory,
     "Before it builds anything, the tool reckons what the export will hold (the\n"
     "relief's display list, the drawing areas, the output) and refuses one that does not fit\n"
     "its limit (\"Out of memory: this relief needs ... MB, the limit is ... MB\", MB being\n"
     "1 048 576 bytes), the lowest of the memory at hand, the room left under an address-space\n"
     "limit (ulimit -v) and the cap:\n",
     "Before it builds anything the tool reckons the most memory the export will hold: the "
     "relief's\ndisplay list (the GL driver's share included), the drawing areas, their frames "
     "and the output.\nAn export that needs more than its limit is refused at once with a message "
     "naming both, such as\n.RS\n.B Out of memory: this relief needs 2 310 MB, the limit is 2 048 "
     "MB (see \\-\\-max\\-memory)\n.RE\nand exit status 1 (MB is 1 048 576 bytes). The limit is "
     "the lowest of the memory available\nnow, the room left under the process's address-space "
     "limit\n.RB ( \"ulimit \\-v\" )\nand a cap, by default half the physical memory.\n"},
    {TPiece::Options, S::Memory, nullptr, nullptr},

    {TPiece::Heading, S::Other, "", "Other options"},
    {TPiece::Options, S::Other, nullptr, nullptr},
    {TPiece::Prose, S::Other,
     "COLOR is #RRGGBB, #RGB or a colour name (purple, navy, ...).\n"
     "Exit status: 0 done, 1 an error (on standard error, the file and the cause), 2 a usage "
     "error.\n",
     ".PP\n.I COLOR\nis\n.BR # \\fIRRGGBB\\fP,\n.BR # \\fIRGB\\fP\nor a colour name (purple, navy, "
     "...).\n"},
};

// Ends with a single newline, because the first heading brings the blank line that sets it apart.
constexpr char kHelpStart[] =
    "Usage: vorrin3d-export [OPTION]... --text TEXT OUTPUT\n"
    "       vorrin3d-export [OPTION]... PICTURE OUTPUT\n"
    "       vorrin3d-export [OPTION]... --output-dir DIR --format EXT PICTURE...\n"
    "Draws a text or a picture as a relief of one coloured block per pixel, as Vorrin 3D\n"
    "shows it, and writes it to OUTPUT. Needs no display.\n";

// Leaves the DESCRIPTION section open: the headings of the parts follow as its subsections. Each
// macro must begin a line, so the pieces before it end in a newline. The \& after "..." is a
// character of no width that keeps roff from taking the dots for the end of a sentence.
constexpr char kManStart[] =
    ".TH VORRIN3D\\-EXPORT 1 \"December 2026\" \"Vorrin 3D " VORRIN_VERSION "\" \"User Commands\"\n"
    ".SH NAME\n"
    "vorrin3d\\-export \\- draw a text or a picture as a 3D relief into a picture file, without a "
    "display\n"
    ".SH SYNOPSIS\n"
    ".B vorrin3d\\-export\n"
    ".RI [ OPTION ]...\\&\n"
    ".B \\-\\-text\n"
    ".I TEXT OUTPUT\n"
    ".br\n"
    ".B vorrin3d\\-export\n"
    ".RI [ OPTION ]...\\&\n"
    ".I PICTURE OUTPUT\n"
    ".br\n"
    ".B vorrin3d\\-export\n"
    ".RI [ OPTION ]...\\&\n"
    ".BI \\-\\-output\\-dir \" DIR \" \\-\\-format \" EXT\"\n"
    ".IR PICTURE ...\n"
    ".SH DESCRIPTION\n"
    ".B vorrin3d\\-export\n"
    "draws a line of text or a picture file as a relief of one coloured block per pixel, as\n"
    ".BR vorrin3d (1)\n"
    "shows it, and writes what it sees to\n"
    ".IR OUTPUT :\n"
    "a still picture, or with\n"
    ".B \\-\\-turntable\n"
    "an animated GIF of the relief turning.\n"
    "It needs no display server: it draws off screen, through EGL on Mesa.\n"
    ".PP\n"
    "Every pixel whose colour differs from the picture's top-left pixel becomes a block.\n"
    "Every setting starts at the value the program starts with.\n"
    "A still or a turntable is framed: the relief is centred in the picture and fills it less a\n"
    "margin.\nWith\n"
    ".B \\-\\-view program\n"
    "it lies where the program puts it instead, so that a still written at the program's\n"
    "drawing-area size equals the picture the program saves in the same state.\n"
    ".PP\n"
    "Each option that takes a value can be written\n"
    ".B \\-\\-name\n"
    ".I VALUE\n"
    "or\n"
    ".BI \\-\\-name= VALUE\\fR.\n"
    ".B \\-\\-\n"
    "ends the options.\n";

// Its first .SH ends the subsections, so it has to come after the last part. In the examples \(dq
// stands for a double quote, since a plain one would group the macro's arguments instead of being
// printed.
constexpr char kManEnd[] =
    ".SH EXIT STATUS\n"
    "0 when the file was written, 1 after an error, 2 for a usage error. An error's message on\n"
    "standard error names the file and the cause in words: the JPEG library's own text, the\n"
    "system's for a file that cannot be read or written (\\(lqNo space left on device\\(rq,\n"
    "\\(lqFile name too long\\(rq, told before any work for the output). A JPEG file cut short is\n"
    "read as far as it goes, with the library's warning on standard error.\n"
    ".SH EXAMPLES\n"
    ".TP\n"
    ".B vorrin3d\\-export \\-\\-text Hello \\-\\-font \\(dqDejaVu Sans\\(dq \\-\\-point\\-size 48 "
    "\\-\\-bold hello.png\n"
    "The word in bold 48-point DejaVu Sans as a relief, framed in a picture the size of the\n"
    "program's first drawing area (598 x 302).\n"
    ".TP\n"
    ".B vorrin3d\\-export \\-\\-angles 2,\\-3,0 \\-\\-size 1920x1080 logo.gif banner.jpg\n"
    "A picture turned a little, filling a full-HD JPEG.\n"
    ".TP\n"
    ".B vorrin3d\\-export \\-\\-text Vorrin \\-\\-size 24 \\-\\-pivot centre \\-\\-turntable 36 "
    "spin.gif\n"
    "A looping GIF of 36 frames of the word turning in place about the vertical axis, at one\n"
    "scale that frames the whole turn.\n"
    ".TP\n"
    ".B vorrin3d\\-export \\-\\-text Vorrin \\-\\-point\\-size 36 \\-\\-base 2 plate.stl\n"
    "A name plate for a 3D printer: the letters on a 2 mm plate, one millimetre a pixel.\n"
    ".TP\n"
    ".B vorrin3d\\-export \\-\\-output\\-dir relief \\-\\-format png logos/*.png\n"
    "Every logo of the folder as a relief, in\n"
    ".BR relief/ ,\n"
    "several at once.\n"
    ".SH SEE ALSO\n"
    ".BR vorrin3d (1)\n";

// One entry of a list: what it names (options, an operand or extensions), the argument, and
// its descriptions.
struct TEntry {
    // Joined with commas in the label. For an operand the page uses just the first, so it has one.
    QStringList Names;
    // Empty for operands and outputs. Its form also decides which macro the page's tag uses.
    QString Argument;
    // Plain words parted by spaces, which are wrapped anew; a newline inside would be taken as
    // part of a word and upset the line's count.
    QString Help;
    // Goes into the page unchanged, so it must already be roff source, without a final newline.
    QString Man;
    // Makes the page's tag italic, as for a value the user supplies, rather than bold, as for
    // something typed literally.
    bool Operand = false;
};

// Collects one section's options by going through the whole documented table, so the options of a
// section need not stand together there.
std::vector<TEntry> OptionEntries(TOptionSection section) {
    std::vector<TEntry> entries;
    for (const TDocumentedOption& option : DocumentedOptions()) {
        if (option.Doc.Section != section)
            continue;
        // An option without help shares the entry of the last option listed from the same section,
        // so it must follow that one in the table. The first of a section has nothing to join and
        // gets an entry of its own, with an empty description.
        if (!option.Doc.Help && !entries.empty()) { // described with the option before
            entries.back().Names << option.Name;
            continue;
        }
        // Aliases come before the name, and so does the label show them.
        entries.push_back({option.Aliases + QStringList{option.Name},
                           QString::fromUtf8(option.Doc.Argument),
                           QString::fromUtf8(option.Doc.Help), QString::fromUtf8(option.Doc.Man)});
    }
    return entries;
}

// Makes a table's description into a sentence for the page: "a still picture" becomes "A still
// picture.". The description must not be empty, as its first character is replaced in place.
QString Sentence(const char* description) {
    QString text = QString::fromUtf8(description);
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

// The rows that write a still (or a model), one entry for rows of one writer and description.
std::vector<TEntry> OutputEntries(bool models) {
    std::vector<TEntry> entries;
    // The last row that passed the filter, not the last row of the table: rows of the other kind
    // in between do not split a group. Once it is set there is at least one entry, so back() is
    // valid.
    const TOutputRow* previous = nullptr;
    for (const TOutputRow& row : OutputTable()) {
        if (!(models ? row.Model != nullptr : row.Still != nullptr))
            continue;
        const QString name = QLatin1Char('.') + QLatin1String(row.Extension);
        // Writer and description must both agree, so one writer used for two differently described
        // kinds keeps two entries. Only neighbours among the listed rows are joined: two such rows
        // for .jpg and .jpeg would give the one label ".jpg, .jpeg", but a differing listed row
        // between them would leave two entries.
        if (previous && previous->Still == row.Still && previous->Model == row.Model &&
            qstrcmp(previous->Description, row.Description) == 0)
            entries.back().Names << name;
        else
            entries.push_back({{name}, QString(), QString::fromUtf8(row.Description),
                               Sentence(row.Description)});
        previous = &row;
    }
    return entries;
}

// Gives both texts the same entries for a part, so that they can differ in layout but not in what
// they list.
std::vector<TEntry> EntriesOf(const TPart& part) {
    switch (part.Piece) {
    case TPiece::Options:
        return OptionEntries(part.Section);
    case TPiece::Operand:
        return {{{QLatin1String(part.Name)}, QString(), QString::fromUtf8(part.Help),
                 QString::fromUtf8(part.Man), true}};
    case TPiece::StillOutputs:
        return OutputEntries(false);
    case TPiece::ModelOutputs:
        return OutputEntries(true);
    // Headings and prose, which both callers write out themselves before asking for entries.
    default:
        return {};
    }
}

// --help: the label at the second column, its description from the 23rd, wrapped.
constexpr int kDescriptionColumn = 22;
// In characters, the indent included, which leaves 70 for the description on a continued line.
constexpr int kLineWidth = 92;

// Fills each line with as many words as fit. The label is part of the first line, so a long label
// leaves less room there, while the following lines start again at the description column.
QString HelpEntry(const TEntry& entry) {
    QString label = QStringLiteral("  ") + entry.Names.join(QStringLiteral(", "));
    if (!entry.Argument.isEmpty())
        label += QLatin1Char(' ') + entry.Argument;
    // "  --size WxH" has 12 characters and gets 10 spaces, so its description starts after 22. A
    // label of 22 or more cannot be padded to the column; three spaces keep it apart from a
    // description that starts further right.
    label += label.size() < kDescriptionColumn ? QString(kDescriptionColumn - label.size(), ' ')
                                               : QStringLiteral("   ");
    QString text;
    QString line = label;
    // Tells a line holding only the label or the indent from one with words. Without it a word too
    // long for the line would be pushed on and leave an empty line behind; as it is, such a word
    // stands whole and runs over the width.
    bool lineHasWord = false;
    for (const QString& word : entry.Help.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: on a line of 80 characters a word of 11 still fits,
        // making 92, and one of 12 starts the next line.
        if (lineHasWord && line.size() + 1 + word.size() > kLineWidth) {
            text += line + QLatin1Char('\n');
            line = QString(kDescriptionColumn, ' ');
            lineHasWord = false;
        }
        line += (lineHasWord ? QStringLiteral(" ") : QString()) + word;
        lineHasWord = true;
    }
    // The last line is still pending when the words run out; with no words at all it is the label
    // alone.
    return text + line + QLatin1Char('\n');
}

// The manual page: an option as its tag, "-" written as the minus sign that man shows as typed.
QString ManName(const QString& name) {
    // Works on a copy, since replace() changes the string it is called on. "--max-memory" becomes
    // "\-\-max\-memory".
    return QString(name).replace(QLatin1Char('-'), QStringLiteral("\\-"));
}

// Chooses the man macro by what the entry holds. The two-letter macros switch fonts from one
// argument to the next and join the arguments without spaces, so the quoted separators both supply
// the spacing and keep the names at the odd, bold places.
QString ManTag(const TEntry& entry) {
    if (entry.Operand)
        return QStringLiteral(".I ") + entry.Names.first();
    QStringList names;
    for (const QString& name : entry.Names)
        names << ManName(name);
    // Two names A and B give .BR A ", " B, with the names bold and the comma roman.
    if (entry.Argument.isEmpty())
        return names.size() == 1 ? QStringLiteral(".B ") + names.first()
                                 : QStringLiteral(".BR ") + names.join(QStringLiteral(" \", \" "));
    // A choice such as "fit|program" is split into arguments of its own: after the name and a
    // quoted space come fit, | and program, so the words are bold and the bars roman. The name
    // list always has an odd number of arguments, which keeps this right for several names too.
    if (entry.Argument.contains(QLatin1Char('|')))
        return QStringLiteral(".BR %1 \" \" %2")
            .arg(names.join(QStringLiteral(" \", \" ")),
                 entry.Argument.split(QLatin1Char('|')).join(QStringLiteral(" | ")));
    // "WxH": the x is typed as it stands, the sides are named.
    QString argument = entry.Argument;
    // Inside the italic argument \fB makes the x bold and \fP goes back to the font before it,
    // here italic.
    if (argument == QLatin1String("WxH"))
        argument = QStringLiteral("W\\fBx\\fPH");
    // The space stands inside the quotes because the macro would otherwise set the value right
    // against the name; the quotes also hold a value of several words together as one argument.
    return QStringLiteral(".BI %1 \" %2\"").arg(names.join(QStringLiteral(" \", \" ")), argument);
}

// .TP takes the next line as the tag and what follows as the indented description, so the tag has
// to stay on one line.
QString ManEntry(const TEntry& entry) {
    return QStringLiteral(".TP\n") + ManTag(entry) + QLatin1Char('\n') + entry.Man +
           QLatin1Char('\n');
}
} // namespace

// Walks the parts once, in table order, and takes the help side of each.
QString ExportHelpText() {
    QString text = QLatin1String(kHelpStart);
    for (const TPart& part : kParts) {
        if (part.Piece == TPiece::Heading) {
            text += QLatin1Char('\n');
            // The last section has an empty heading, so its options are set off by the blank line
            // alone.
            if (*part.Help)
                text += QLatin1String(part.Help) + QLatin1Char('\n');
        } else if (part.Piece == TPiece::Prose) {
            if (part.Help)
                text += QString::fromUtf8(part.Help);
        } else {
            for (const TEntry& entry : EntriesOf(part))
                text += HelpEntry(entry);
        }
    }
    return text;
}

// Takes the man side of the same parts, between the fixed start and end of the page.
QString ExportManPage() {
    QString page = QLatin1String(kManStart);
    for (const TPart& part : kParts) {
        if (part.Piece == TPiece::Heading) {
            // The quotes make a title of several words one argument, so a title must not hold a
            // double quote. Headings are read as Latin-1, unlike the UTF-8 prose, and should
            // therefore keep to ASCII.
            page += QStringLiteral(".SS \"%1\"\n").arg(QLatin1String(part.Man));
        } else if (part.Piece == TPiece::Prose) {
            if (part.Man)
                page += QString::fromUtf8(part.Man);
        } else {
            for (const TEntry& entry : EntriesOf(part))
                page += ManEntry(entry);
        }
    }
    return page + QLatin1String(kManEnd);
}
