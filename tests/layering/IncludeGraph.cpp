// Resolves every #include of the .h and .cpp files under a source root to its file, Qt module or
// system library, and checks the result against a file of layer rules: which folders may include
// which, and where the external headers of each library may appear. Prints one line per fault
// and exits 1 if there is any; also names every loop between the root's top-level folders.
//
//   IncludeGraph --rules layers.txt [--qt-module Widgets=/usr/include/.../qt6/QtWidgets]... SRC
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- The rules ----------------------------------------------------------------------------------

struct External {
    std::string name;                  // as the messages show it: "Qt Widgets", "GL"
    std::vector<std::string> headers;  // "qt:Widgets", a prefix ending in '/', or an exact name
    std::set<std::string> layers;      // the layers that may include them
};

// ReadRules hands this back only when every layer named in an allowed set or in an external rule
// is itself a key of layers. The keys are folders relative to the root with '/' between the parts,
// such as "codecs/bmp", because LayerOf compares them with generic paths.
struct Rules {
    std::map<std::string, std::set<std::string>> layers;  // folder -> layers it may include
    std::vector<External> externals;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Blank text gives an empty string, by which ReadRules drops empty and comment-only lines. The
// '\r' in the set lets a rules file with CRLF line ends read like any other.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The format: '#' starts a comment; each other line is
//   layer FOLDER: LAYER...
//   external NAME: HEADER... -> LAYER...
std::optional<Rules> ReadRules(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path.string() << ": cannot be read\n";
        return std::nullopt;
    }
    Rules rules;
    std::vector<std::pair<int, std::string>> named;  // every layer a rule names, by line
    int number = 0;
    bool ok = true;
    // Reports and goes on, so that one run shows the faults of the whole file; ok decides the
    // result at the end. It captures number by reference, so setting number chooses the line that
    // the message names.
    auto fail = [&](const std::string& why) {
        std::cerr << path.string() << ":" << number << ": " << why << "\n";
        ok = false;
    };
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        const auto space = line.find_first_of(" \t");
        // The first blank must come before the first colon. "layer ui: core" has them at 5 and 8
        // and passes; "layer: core" has the colon at 5 and the blank at 6 and is refused.
        if (colon == std::string::npos || space == std::string::npos || space > colon) {
            fail("expected 'layer FOLDER: LAYER...' or 'external NAME: HEADER... -> LAYER...'");
            continue;
        }
        const std::string keyword = line.substr(0, space);
        // Only the first colon splits the line, so a name can hold blanks but no colon: "external
        // Qt Widgets: qt:Widgets -> ui" gives the name "Qt Widgets" and leaves " qt:Widgets -> ui"
        // as the rest.
        const std::string name = Trim(line.substr(space, colon - space));
        const std::string rest = line.substr(colon + 1);
        if (keyword == "layer" && !name.empty()) {
            if (rules.layers.count(name))
                fail("layer " + name + " is given twice");
            // operator[] makes the entry at once, so a folder with nothing after its colon is
            // still a declared layer, with an empty list.
            auto& allowed = rules.layers[name];
            for (const auto& layer : Words(rest)) {
                allowed.insert(layer);
                named.emplace_back(number, layer);
            }
        } else if (keyword == "external" && !name.empty()) {
            const auto arrow = rest.find("->");
            if (arrow == std::string::npos) {
                fail("an external rule needs '->' before its layers");
                continue;
            }
            // With nothing after the arrow, layers stays empty, and then no layer may include
            // these headers.
            External external{name, Words(rest.substr(0, arrow)), {}};
            for (const auto& layer : Words(rest.substr(arrow + 2))) {
                external.layers.insert(layer);
                named.emplace_back(number, layer);
            }
            if (external.headers.empty())
                fail("external " + name + " names no header");
            rules.externals.push_back(std::move(external));
        } else {
            fail("expected 'layer FOLDER: LAYER...' or 'external NAME: HEADER... -> LAYER...'");
        }
    }
    // This waits until the last line is read, so that a rule may name a layer declared further
    // down. Setting number back makes fail name the line of the rule.
    for (const auto& [line, layer] : named) {
        if (!rules.layers.count(layer)) {
            number = line;
            fail("no layer " + layer + " is declared");
        }
    }
    if (ok && rules.layers.empty()) {
        number = 0;
        fail("declares no layer");
    }
    if (!ok)
        return std::nullopt;
    return rules;
}

// The layer of a path relative to the root: the longest layer folder that holds it.
const std::string* LayerOf(const Rules& rules, const std::string& relative) {
    // The result points at a key of rules.layers, so it lives as long as rules does. Null means
    // that no layer holds the path.
    const std::string* best = nullptr;
    for (const auto& [folder, allowed] : rules.layers) {
        // The size test comes first and keeps the index of the last test in range. The '/' test
        // keeps "codecs2/a.h" out of the layer "codecs". With the layers "codecs" and
        // "codecs/bmp", "codecs/bmp/BmpReader.h" is inside both and goes to the second, as 10
        // characters beat 6.
        const bool inside =
            relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0 &&
            relative[folder.size()] == '/';
        if (inside && (!best || folder.size() > best->size()))
            best = &folder;
    }
    return best;
}

// ---- Reading the includes -----------------------------------------------------------------------

struct Include {
    int line;
    char open;         // '<', '"', or 0 for an include through a macro
    std::string name;  // the header as written, or the directive's text for a macro
};

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for the bytes of UTF-8 text.
bool IsIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The #include directives of a source text. Comments, string and character literals (raw strings
// too) are skipped, so that text that only looks like a directive is not taken for one.
std::vector<Include> ReadIncludes(const std::string& text) {
    // One pass over the text: the branch that fits the character at i handles what starts there
    // and moves i past it. lineStart decides whether a '#' opens a directive: a newline sets it,
    // blanks, comments and continued lines leave it alone, and anything else clears it.
    std::vector<Include> includes;
    const size_t n = text.size();
    size_t i = 0;
    int line = 1;
    bool lineStart = true;  // nothing but blanks and comments since the line began
    // For block comments and raw strings, which are skipped in one jump and so never pass their
    // newlines through the '\n' branch.
    auto newlinesIn = [&](size_t from, size_t to) {
        line += static_cast<int>(std::count(text.begin() + from, text.begin() + to, '\n'));
    };
    while (i < n) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '\\' && next == '\n') {
            // A continued line: the directive, if any, goes on.
            ++line;
            i += 2;
        } else if (c == '/' && next == '/') {
            // Stops at the newline and not behind it, so that the '\n' branch counts it and sets
            // lineStart.
            i = text.find('\n', i);
            if (i == std::string::npos)
                i = n;
        } else if (c == '/' && next == '*') {
            const auto end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            newlinesIn(i, stop);
            i = stop;
        } else if (c == '#' && lineStart) {
            lineStart = false;
            size_t j = i + 1;
            while (j < n && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            size_t word = j;
            while (word < n && IsIdentifier(text[word]))
                ++word;
            // The whole word has to be "include": "#  include" passes, "#include_next" does not.
            if (text.compare(j, word - j, "include") != 0 || word - j != 7) {
                i = j;  // another directive: its text is scanned as code
                continue;
            }
            j = word;
            while (j < n && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            const char open = j < n ? text[j] : '\0';
            if (open == '<' || open == '"') {
                const char close = open == '<' ? '>' : '"';
                // Looks for the closing character or a newline, whichever comes first, so that a
                // name never runs into the next line. An unclosed "#include <map" falls through to
                // the macro case below.
                const auto end = text.find_first_of(std::string(1, close) + "\n", j + 1);
                if (end != std::string::npos && text[end] == close) {
                    includes.push_back({line, open, text.substr(j + 1, end - j - 1)});
                    i = end + 1;
                    continue;
                }
            }
            auto end = text.find('\n', j);
            if (end == std::string::npos)
                end = n;
            // What gets here is a macro or an unclosed name. The open character of 0 makes main
            // report it without trying to resolve it.
            includes.push_back({line, '\0', Trim(text.substr(j, end - j))});
            i = end;
        } else if (c == '"') {
            lineStart = false;
            // Walks back over the identifier that touches the quote. The whole of it is compared
            // below, so an identifier that merely ends in R does not start a raw string.
            size_t prefix = i;
            while (prefix > 0 && IsIdentifier(text[prefix - 1]))
                --prefix;
            const std::string encoding = text.substr(prefix, i - prefix);
            if (encoding == "R" || encoding == "LR" || encoding == "uR" || encoding == "UR" ||
                encoding == "u8R") {
                const auto open = text.find('(', i + 1);
                if (open == std::string::npos) {
                    i = n;
                    continue;
                }
                // The text between the quote and the '(' has to come back at the end: R"x(a"b)x"
                // closes at )x", so the quote after the a is passed over.
                const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
                const auto end = text.find(close, open + 1);
                const size_t stop = end == std::string::npos ? n : end + close.size();
                newlinesIn(i, stop);
                i = stop;
                continue;
            }
            ++i;
            // A backslash takes the next character with it, so \" does not end the string. That
            // step can carry i beyond n, hence the tests of i < n before each read.
            while (i < n && text[i] != '"' && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            if (i < n && text[i] == '"')
                ++i;
        } else if (c == '\'') {
            lineStart = false;
            size_t token = i;
            // Finds the start of the token that the quote touches. For the second quote of
            // 1'000'000 it walks back over 000, the first quote and the 1; the digit there marks a
            // number. u'a' begins with a letter, and a plain 'a' has nothing in front, so both are
            // read as literals.
            while (token > 0 && (IsIdentifier(text[token - 1]) || text[token - 1] == '\''))
                --token;
            ++i;
            if (token < i - 1 && std::isdigit(static_cast<unsigned char>(text[token])))
                continue;  // a digit separator, as in 1'000
            // A newline ends the literal even if it is unclosed. The apostrophe in "#error don't"
            // therefore costs the rest of its own line, and the includes below it are still found.
            while (i < n && text[i] != '\'' && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            if (i < n && text[i] == '\'')
                ++i;
        } else {
            lineStart = false;
            ++i;
        }
    }
    return includes;
}

// ---- Resolving ----------------------------------------------------------------------------------

struct QtModule {
    std::string name;  // "Widgets"
    fs::path folder;   // .../qt6/QtWidgets
};

// For Outside, relative holds the normalized path of the file found, which the message shows.
// System and Unresolved leave both strings empty.
struct Target {
    enum Kind { Project, Qt, System, Outside, Unresolved } kind;
    std::string relative;  // Project: the file, relative to the root
    std::string module;    // Qt: the module's name
};

bool IsFile(const fs::path& path) {
    // This overload returns false where the path cannot be looked at; the one without an error
    // code would throw and end the run.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A path inside the root as seen from it ("codecs/bmp/BmpReader.h"), or nothing.
std::optional<std::string> Inside(const fs::path& root, const fs::path& path) {
    // Works on the text of the paths alone and follows no symbolic link, so root must already be
    // absolute and normal. With the root /p/src, /p/src/ui/../core/A.h gives "core/A.h", while
    // /p/src/../lib/B.h gives "../lib/B.h" and so nothing.
    const auto relative = path.lexically_normal().lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative.generic_string();
}

Target Resolve(const fs::path& root, const std::vector<QtModule>& modules, const fs::path& from,
               const Include& include) {
    // The first candidate that exists decides. A quoted name is tried beside the including file
    // and then from the root, a name in angle brackets from the root only. Joining an absolute
    // name replaces the folder in front, so such a header can turn out to be Outside, as can one
    // reached through "..".
    std::vector<fs::path> projectCandidates;
    if (include.open == '"')
        projectCandidates.push_back(from.parent_path() / include.name);
    projectCandidates.push_back(root / include.name);
    for (const auto& candidate : projectCandidates) {
        if (!IsFile(candidate))
            continue;
        if (const auto relative = Inside(root, candidate))
            return {Target::Project, *relative, {}};
        return {Target::Outside, candidate.lexically_normal().generic_string(), {}};
    }
    // Quoted names are not looked for in the Qt modules or taken for system headers: they have to
    // be files found above.
    if (include.open == '"')
        return {Target::Unresolved, {}, {}};

    // <QWidget> and <QtWidgets> in the module's folder, <QtWidgets/QWidget> in the module named
    // by the first part.
    const auto slash = include.name.find('/');
    // Modules are tried in the order of the command line and the first that has the header wins.
    // For "QtWidgets/QWidget" the part before the slash must equal the last part of the module's
    // folder, and QWidget must be a file in it.
    for (const auto& module : modules) {
        if (slash == std::string::npos) {
            if (IsFile(module.folder / include.name))
                return {Target::Qt, {}, module.name};
        } else if (include.name.substr(0, slash) == module.folder.filename().string() &&
                   IsFile(module.folder / include.name.substr(slash + 1))) {
            return {Target::Qt, {}, module.name};
        }
    }
    // A Qt header found in no module given would otherwise pass for a system header unchecked.
    static const std::regex qtHeader("Qt[A-Za-z0-9]+/.*|Q[A-Z][A-Za-z0-9]*");
    // The whole name has to fit the pattern: "QWidget" and "QtGui/QImage" do, "vector" does not.
    if (std::regex_match(include.name, qtHeader))
        return {Target::Unresolved, {}, {}};
    // Reached by elimination: no system folder is searched for the header.
    return {Target::System, {}, {}};
}

const External* ExternalOf(const Rules& rules, const Include& include, const Target& target) {
    // The first rule with a fitting header wins, so the order of the rules file matters where two
    // of them overlap. A Qt header is matched by its module, so "qt:Widgets" covers both <QWidget>
    // and <QtWidgets/QWidget>. For the others "GL/" covers "GL/gl.h", and a name without the final
    // '/' covers itself. Null means that no rule mentions the header, and main lets it pass. Words
    // yields no empty string, so back() has a character to read.
    for (const auto& external : rules.externals) {
        for (const auto& header : external.headers) {
            const bool matches =
                target.kind == Target::Qt
                    ? header == "qt:" + target.module
                : header.rfind("qt:", 0) == 0 ? false
                : header.back() == '/'        ? include.name.rfind(header, 0) == 0
                                              : include.name == header;
            if (matches)
                return &external;
        }
    }
    return nullptr;
}

std::string Written(const Include& include) {
    if (include.open == '<')
        return "<" + include.name + ">";
    if (include.open == '"')
        return "\"" + include.name + "\"";
    return include.name;
}

// ---- Loops between top-level folders ------------------------------------------------------------

std::string TopFolder(const std::string& relative) {
    // Files directly in the root share the node ".", which can take part in a loop like a folder.
    const auto slash = relative.find('/');
    return slash == std::string::npos ? "." : relative.substr(0, slash);
}

using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;  // to -> example

// Each group of folders that reach one another, and one shortest loop through the first of them.
std::vector<std::string> Loops(const FolderGraph& graph) {
    // A folder that is included but includes no other has no entry of its own in graph, so the
    // edges' ends are collected too, and later lookups by node use find.
    std::set<std::string> nodes;
    for (const auto& [from, edges] : graph) {
        nodes.insert(from);
        for (const auto& edge : edges)
            nodes.insert(edge.first);
    }
    auto reachable = [&](const std::string& start) {
        // The start counts as reached from itself, which puts every folder in its own group below.
        std::set<std::string> seen{start};
        std::vector<std::string> stack{start};
        while (!stack.empty()) {
            const auto node = stack.back();
            stack.pop_back();
            if (const auto edges = graph.find(node); edges != graph.end()) {
                for (const auto& edge : edges->second) {
                    if (seen.insert(edge.first).second)
                        stack.push_back(edge.first);
                }
            }
        }
        return seen;
    };
    std::map<std::string, std::set<std::string>> reaches;
    for (const auto& node : nodes)
        reaches[node] = reachable(node);

    std::vector<std::string> loops;
    std::set<std::string> placed;
    for (const auto& node : nodes) {
        if (placed.count(node))
            continue;
        std::vector<std::string> group;
        // Two folders belong together when each reaches the other. With a -> b, b -> a and b -> c,
        // a reaches all three, but c does not reach a, so the group is a and b. The set is sorted,
        // so the group is too.
        for (const auto& other : reaches[node]) {
            if (reaches[other].count(node))
                group.push_back(other);
        }
        placed.insert(group.begin(), group.end());
        if (group.size() < 2)
            continue;
        // Breadth first from the group's first folder back to it.
        const std::string& start = group.front();
        // Maps each folder found to the one it was found from. The start has no entry at first;
        // gaining one closes the loop and ends the search. The members of a group all reach one
        // another, so that is bound to happen, and the at() calls below depend on it.
        std::map<std::string, std::string> previous;
        std::vector<std::string> queue;
        for (const auto& edge : graph.at(start)) {
            if (std::count(group.begin(), group.end(), edge.first) && !previous.count(edge.first)) {
                previous[edge.first] = start;
                queue.push_back(edge.first);
            }
        }
        // The queue grows while it is walked, so it is indexed: push_back could invalidate an
        // iterator.
        for (size_t k = 0; k < queue.size() && !previous.count(start); ++k) {
            if (const auto edges = graph.find(queue[k]); edges != graph.end()) {
                for (const auto& edge : edges->second) {
                    if (std::count(group.begin(), group.end(), edge.first) &&
                        !previous.count(edge.first)) {
                        previous[edge.first] = queue[k];
                        queue.push_back(edge.first);
                    }
                }
            }
        }
        // Follows previous backwards from the start. For a -> b -> c -> a this collects a, c, b,
        // a, and the reversal puts the folders in the order of the includes.
        std::vector<std::string> path{start};
        for (auto at = previous.at(start); at != start; at = previous.at(at))
            path.push_back(at);
        path.push_back(start);
        std::reverse(path.begin(), path.end());

        std::string line = "loop between top-level folders";
        for (size_t k = 0; k < group.size(); ++k)
            line += (k ? ", " : " ") + group[k];
        line += ": ";
        std::string examples;
        for (size_t k = 0; k < path.size(); ++k) {
            line += (k ? " -> " : "") + path[k];
            if (k + 1 < path.size())
                examples += (k ? ", " : "") + graph.at(path[k]).at(path[k + 1]);
        }
        loops.push_back(line + " (" + examples + ")");
    }
    return loops;
}

int Usage() {
    std::cerr << "usage: IncludeGraph --rules FILE [--qt-module NAME=FOLDER]... SOURCE_ROOT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> rulesPath;
    std::optional<fs::path> rootArgument;
    std::vector<QtModule> modules;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--rules" && k + 1 < argc) {
            rulesPath = argv[++k];
        } else if (argument == "--qt-module" && k + 1 < argc) {
            const std::string value = argv[++k];
            // The first '=' splits the value, so the folder itself may contain one.
            const auto equals = value.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
                return Usage();
            QtModule module{value.substr(0, equals), fs::path(value.substr(equals + 1))};
            if (!fs::is_directory(module.folder)) {
                std::cerr << "Qt module " << module.name << ": " << module.folder.string()
                          << " is no folder\n";
                return 2;
            }
            modules.push_back(std::move(module));
        } else if (!argument.empty() && argument[0] != '-' && !rootArgument) {
            rootArgument = argument;
        } else {
            // Also reached by an option that lacks its value because it comes last, and by a
            // second source root.
            return Usage();
        }
    }
    if (!rulesPath || !rootArgument)
        return Usage();
    const auto rules = ReadRules(*rulesPath);
    if (!rules)
        return 2;
    if (!fs::is_directory(*rootArgument)) {
        std::cerr << rootArgument->string() << " is no folder\n";
        return 2;
    }
    // Inside compares paths as text, and the files below are found by walking this one, so both
    // have the same absolute, normal form.
    const fs::path root = fs::absolute(*rootArgument).lexically_normal();

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back(entry.path().lexically_normal());
    }
    // The order of a directory walk is unspecified. Sorting keeps the output the same from run to
    // run and settles which include becomes the example for a pair of folders.
    std::sort(files.begin(), files.end());

    std::vector<std::string> faults;
    std::map<std::string, int> unplaced;  // folder -> files in it that no layer holds
    FolderGraph folders;
    size_t includeCount = 0;
    for (const auto& file : files) {
        const std::string relative = *Inside(root, file);
        const std::string where = "src/" + relative;
        // Without a layer, the file's includes are still resolved and still count for the folder
        // loops, but no layer or external rule is applied to them.
        const std::string* layer = LayerOf(*rules, relative);
        if (!layer)
            ++unplaced[fs::path(relative).parent_path().generic_string()];

        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        for (const auto& include : ReadIncludes(text)) {
            ++includeCount;
            const std::string at = where + ":" + std::to_string(include.line);
            if (include.open == '\0') {
                faults.push_back(at + ": cannot resolve #include " + include.name);
                continue;
            }
            const Target target = Resolve(root, modules, file, include);
            if (target.kind == Target::Unresolved) {
                faults.push_back(at + ": cannot resolve " + Written(include));
                continue;
            }
            if (target.kind == Target::Outside) {
                faults.push_back(at + ": includes " + target.relative + ", outside src/");
                continue;
            }
            if (target.kind == Target::Project) {
                const auto fromTop = TopFolder(relative);
                const auto toTop = TopFolder(target.relative);
                if (fromTop != toTop)
                    folders[fromTop].emplace(toTop, at);  // the first include stands for all
                const std::string* targetLayer = LayerOf(*rules, target.relative);
                // layer came from LayerOf and so is a key of layers: at() cannot throw here.
                if (layer && targetLayer && !rules->layers.at(*layer).count(*targetLayer)) {
                    faults.push_back(at + ": includes src/" + target.relative + " (layer " +
                                     *layer + " may not include layer " + *targetLayer + ")");
                }
                continue;
            }
            const External* external = ExternalOf(*rules, include, target);
            if (layer && external && !external->layers.count(*layer)) {
                faults.push_back(at + ": includes " + Written(include) + " (layer " + *layer +
                                 " may not include " + external->name + ")");
            }
        }
    }
    // An empty folder name stands for the root itself and is shown as plain "src".
    for (const auto& [folder, count] : unplaced) {
        faults.push_back("src" + (folder.empty() ? "" : "/" + folder) + ": no layer holds its " + std::to_string(count) +
                         (count == 1 ? " file" : " files"));
    }
    for (const auto& loop : Loops(folders))
        faults.push_back(loop);

    for (const auto& fault : faults)
        std::cout << fault << "\n";
    // The totals go to stderr, so that stdout holds nothing but the faults.
    std::cerr << files.size() << " files, " << includeCount << " includes, " << faults.size()
              << (faults.size() == 1 ? " fault\n" : " faults\n");
    // Exit code 2 is kept for bad arguments, rules or folders, where nothing was checked.
    return faults.empty() ? 0 : 1;
}
