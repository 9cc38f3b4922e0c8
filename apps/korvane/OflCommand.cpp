/*
 * Writes an object file list after proving that every line reads back as the file it stands for.
 * RunOfl checks the output name, the scale and each input file, sorts the files by full path, then
 * opens the session whose importers decide which extensions count. Line writes each entry and
 * WhyUnlisted parses it again with the list reader's own parser. The text is gathered in memory,
 * so the first refusal ends the run with the old list untouched.
 */
#include "OflCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "GlobalOptions.h"
#include "ImporterExtensions.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "sequence/NaturalOrder.h"
#include "sequence/ObjectFileList.h"
#include "sequence/PathText.h"

using korvane::kMaxPathLength;
using korvane::NaturalLess;
using korvane::ParseObjectFileList;
using korvane::SplitPath;
using korvane::ToBackslashes;

namespace fs = std::filesystem;

namespace {

struct OflArgs {
    std::vector<std::string> files;
    std::string out;
    int turns = 0;
    float scale = 1.0f;
    bool fields = false;  // --turns or --scale given: every line carries both fields
};

// One input file in three spellings: given is what messages show, path is what the relative entry
// is made from, and wide is what sorting and the importer checks use.
struct ListedFile {
    std::string given;
    fs::path path;  // absolute, normalised
    std::wstring wide;
};

// The shortest text that reads back as the same float.
std::string ScaleText(float scale) {
    // The shortest form of a float fits well within 32 characters, so the error code of to_chars
    // is not looked at. 0.1f gives "0.1", not the digits of its nearest double.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, scale).ptr;
    return std::string(buf, end);
}

// The relation to the list's folder is worked out from the text of the two paths alone. With the
// list in /a, /a/b/w2.obj becomes "b/w2.obj"; /c/w.obj would need "../c/w.obj", so its absolute
// path is written instead.
std::string Line(const ListedFile& file, const fs::path& listFolder, const OflArgs& args) {
    const fs::path relative = file.path.lexically_relative(listFolder);
    // Files at or below the list's folder are named relative to it, so the list moves with them.
    std::string entry =
        relative.empty() || *relative.begin() == ".." ? file.path.string() : relative.string();
    if (entry[0] == '#' || entry[0] == ' ' || entry[0] == '\t')
        entry = "./" + entry;  // not a comment, not trimmed
    // Each quarter turn is one sign character: -2 turns at scale 0.5 give "a.obj|--|0.5", and no
    // turns give "a.obj||0.5".
    if (!args.fields) return entry;
    return entry + "|" + std::string(std::abs(args.turns), args.turns < 0 ? '-' : '+') + "|" +
           ScaleText(args.scale);
}

// Why the list line cannot name the file as the list reader reads it; empty when it can.
std::string WhyUnlisted(const ListedFile& file, const std::string& line, const fs::path& listFolder,
                        const std::vector<std::wstring>& supported, const OflArgs& args) {
    // The whole absolute path is searched, folders included, even when the entry will be relative.
    // A '|' would start the turns field and a line end would cut the entry in two.
    for (const char c : {'|', '\\', '\n', '\r'})
        if (file.path.string().find(c) != std::string::npos)
            return std::string("a list line cannot hold the character ") +
                   (c == '\n'   ? "LF"
                    : c == '\r' ? "CR"
                                : std::string("\"") + c + "\"") +
                   " of its name";
    // The extension keeps its dot, so ".obj" is compared as "obj". The size test comes first
    // because substr(1) throws on an empty string.
    const std::wstring extension = SplitPath(file.wide).extension;
    if (std::none_of(supported.begin(), supported.end(), [&](const std::wstring& e) {
            return extension.size() > 1 && platform::EqualsNoCase(extension.substr(1), e);
        }))
        return "no loaded importer reads " +
               (extension.empty() ? std::string("files without an extension")
                                  : "\"" + platform::WideToUtf8(extension) + "\" files");
    if (file.wide.size() > kMaxPathLength)
        return "its path is longer than " + std::to_string(kMaxPathLength) + " characters";
    // Whatever the tests above did not foresee is caught by this round trip: the line must parse
    // to exactly one entry with the same path, turns and scale. The scale can be compared exactly
    // because ScaleText loses nothing. Without the fields, the reader's defaults are compared with
    // 0 turns and scale 1.
    std::wstring expected = file.wide;
    ToBackslashes(expected);
    const auto read =
        ParseObjectFileList(line, platform::Utf8ToWide(listFolder.string()), supported);
    if (read.size() != 1 || read[0].path != expected || read[0].quarterTurns != args.turns ||
        read[0].scale != args.scale)
        return "a list line cannot name it";
    return {};
}

int RunOfl(const OflArgs& args, const GlobalOptions& globals) {
    const fs::path out(args.out);
    if (!platform::EqualsNoCase(platform::Utf8ToWide(out.extension().string()), L".ofl"))
        return Fail(kExitUsage, "-o: the name of a list file ends in \".ofl\"");
    // A NaN is not less than 0, so the finite test is what refuses it.
    if (!std::isfinite(args.scale) || args.scale < 0)
        return Fail(kExitUsage, "--scale: a list holds a finite scale of 0 or more");

    std::vector<ListedFile> files;
    for (const std::string& given : args.files) {
        // stat follows symbolic links, so a link to a regular file is accepted and listed under
        // the link's own name.
        struct stat info {};
        if (::stat(given.c_str(), &info) != 0)
            return Fail(kExitFailure, given + ": " + std::strerror(errno));
        if (S_ISDIR(info.st_mode)) return Fail(kExitFailure, given + ": " + std::strerror(EISDIR));
        if (!S_ISREG(info.st_mode)) return Fail(kExitFailure, given + ": not a regular file");
        const fs::path path = fs::absolute(given).lexically_normal();
        files.push_back({given, path, platform::Utf8ToWide(path.string())});
    }
    // Names that NaturalLess ranks as equal keep their command-line order. A file given twice is
    // listed twice.
    std::stable_sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
        return NaturalLess(a.wide, b.wide);
    });

    const auto session = globals.OpenSession();
    std::vector<std::wstring> supported;
    for (const ImporterExtension& e : ImporterExtensions()) supported.push_back(e.extension);
    if (supported.empty())
        return Fail(kExitFailure,
                    "no importers loaded (plug-in folder: " + session->PluginDir() + ")");

    // Made absolute and normalised in the same way as the files' paths, since the two are compared
    // component by component as text.
    const fs::path listFolder = fs::absolute(out).lexically_normal().parent_path();
    std::string text;
    for (const ListedFile& file : files) {
        const std::string line = Line(file, listFolder, args);
        const std::string why = WhyUnlisted(file, line, listFolder, supported, args);
        if (!why.empty()) return Fail(kExitFailure, file.given + ": " + why);
        text += line + "\n";
    }
    if (std::string why; !platform::ReplaceFileContents(args.out, text, &why))
        return Fail(kExitFailure, args.out + ": " + why);
    if (!globals.quiet)
        std::printf("%s: %zu file%s\n", args.out.c_str(), files.size(),
                    files.size() == 1 ? "" : "s");
    return kExitOk;
}

}  // namespace

void AddOflCommand(CLI::App& app, const GlobalOptions& globals) {
    auto args = std::make_shared<OflArgs>();
    CLI::App* cmd = app.add_subcommand(
        "ofl", "Write an object file list of files in natural order (wave2 before wave10)");
    cmd->add_option("FILE", args->files, "The mesh files to list")->required();
    cmd->add_option("-o,--out", args->out, "The list file to write (.ofl); replaced in one step")
        ->required();
    CLI::Option* turns =
        cmd->add_option("--turns", args->turns, "Quarter turns about X for every file (-3 to 3)")
            ->check(CLI::Range(-3, 3));
    CLI::Option* scale =
        cmd->add_option("--scale", args->scale, "Scale for every file (0 or more)");
    // The callback holds a share of args, which keeps the option targets alive after this function
    // returns. globals is held by reference and must outlive the parse. The exit code leaves
    // through CLI::RuntimeError.
    cmd->callback([args, turns, scale, &globals] {
        // Counting the options tells "--scale 1" from no option at all: the first writes both
        // fields, the second writes neither.
        args->fields = turns->count() > 0 || scale->count() > 0;
        throw CLI::RuntimeError(RunOfl(*args, globals));
    });
}
