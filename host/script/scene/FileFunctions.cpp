// Paths and files: getFiles, getDirectories, the file name parts, pathConfig.appendPath,
// doesFileExist, doesDirectoryExist, makeDir, deleteFile, copyFile, renameFile, getFileSize,
// getFileModDate, the INI settings files (setINISetting, getINISetting, hasINISetting) and the
// file streams (createFile, openFile, readLine, eof, flush, close).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "host/script/Streams.h"
#include "host/script/TextLimits.h"
#include "host/script/scene/SceneFunctions.h"
#include "host/script/Wildcard.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// Gives the index just past the last separator of either kind. It is 0 when there is none, and
// path.size() when the path ends in one, so "maps/" has an empty file name.
size_t FileNameStart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

std::wstring FileName(const std::wstring& path) { return path.substr(FileNameStart(path)); }

// Gives the index of the dot that starts the extension, or path.size() when there is none, so
// substr from it is valid either way. A dot in a folder name does not count: in "v1.2/readme" the
// last dot is at 2, before the name at 5. The result is never below FileNameStart, which
// getFilenameFile relies on when it subtracts the two.
size_t ExtensionStart(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    return dot == std::wstring::npos || dot < FileNameStart(path) ? path.size() : dot;
}

// One backslash anywhere makes the path a backslash path; a path with no separator at all gets a
// slash.
wchar_t SeparatorOf(const std::wstring& path) { return path.find(L'\\') != std::wstring::npos ? L'\\' : L'/'; }

// The entries of the folder of pattern whose names match its last part, folders or files,
// sorted, each as the folder part of pattern followed by the name.
Value FolderEntries(const std::wstring& pattern, bool folders) {
    const std::wstring folder = pattern.substr(0, FileNameStart(pattern));
    const std::wstring namePattern = FileName(pattern);
    ValueList found;
    // A pattern without a folder part searches the current folder, yet its results stay bare names
    // because folder itself remains empty.
    const std::optional<std::string> onDisk = platform::ResolvePath(folder.empty() ? L"." : folder);
    if (!onDisk) return Value::Array({});
    std::vector<std::wstring> names;
    std::error_code ec;
    // The error_code forms keep a folder that cannot be read from throwing; the loop just ends
    // with the names found so far. Each increment sets ec anew, so an error left by is_directory
    // on one entry does not stop the walk.
    for (std::filesystem::directory_iterator it(*onDisk, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory follows symbolic links, so a link to a folder is listed among the folders.
        // Whatever is not a folder counts as a file.
        if (it->is_directory(ec) != folders) continue;
        const std::wstring name = platform::Utf8ToWide(it->path().filename().string());
        if (MatchesPattern(name, namePattern, true)) names.push_back(name);
    }
    // The directory iterator promises no order, so sorting makes the result repeatable. Names are
    // compared by character code, which puts "Z" before "a" although the matching ignores case.
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names)
        found.push_back(Value::String(folder + name + (folders ? std::wstring(1, SeparatorOf(pattern)) : L"")));
    return Value::Array(std::move(found));
}

// A file stream for path with an fopen-style mode ("r", "w", "a", ...), or undefined when the
// file cannot be opened so.
Value OpenFileStream(const std::wstring& path, const std::wstring& mode) {
    // The stream is handed to v at once, and the early exits below leave it to v instead of
    // deleting it.
    auto* stream = new Stream;
    Value v = Value::Shared(Value::Kind::Stream, stream);
    stream->path = path;
    // Without w or a in the mode the whole file is read into content here, and the reading
    // functions then move only readPos. With either letter, content is not filled and a FILE is
    // opened instead.
    if (mode.find_first_of(L"wa") == std::wstring::npos) {
        // Asking for one byte more than the limit lets the check below tell a file of exactly
        // kMaxTextLength bytes, which is accepted, from a longer one.
        std::optional<std::string> bytes = platform::ReadFileBytes(path, kMaxTextLength + 1);
        if (!bytes) return Value::Undefined();
        // A file has at least as many bytes as characters.
        if (bytes->size() > kMaxTextLength)
            Interpreter::Fail(L"File too large to read: " + path + L" (more than " + std::to_wstring(kMaxTextLength) + L" bytes)");
        stream->content = platform::Utf8ToWide(*bytes);
        // A leading byte order mark is dropped, or it would become part of the first line or value
        // read.
        if (!stream->content.empty() && stream->content[0] == 0xFEFF) stream->content.erase(0, 1);
    } else {
        const std::optional<std::string> target = platform::ResolvePathForCreation(path);
        const bool append = mode.find(L'a') != std::wstring::npos;
        // a keeps what the file holds and adds at its end, while w empties the file on opening.
        // When a mode has both letters, a decides.
        const int fd = target ? platform::OpenOutputFileOrDevice(*target, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC)) : -1;
        // From a successful fdopen on, the FILE owns the descriptor. When fdopen fails the
        // descriptor still belongs to this function, hence the close below.
        stream->file = fd >= 0 ? fdopen(fd, append ? "ab" : "wb") : nullptr;
        if (!stream->file) {
            if (fd >= 0) close(fd);
            return Value::Undefined();
        }
    }
    stream->text = L"FileStream";
    return v;
}

// An INI file's sections in order, each with its keys and values in order.
using IniSection = std::pair<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>>;

// Parses the file into sections, keeping their order and the spelling of names. A file that cannot
// be read gives an empty list, so setINISetting can start a new file from it. Only section headers
// and key=value lines below a header end up in the result.
std::vector<IniSection> ReadIni(const std::wstring& path) {
    std::vector<IniSection> sections;
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes) return sections;
    std::wstring text = platform::Utf8ToWide(*bytes);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        // The last line may lack a newline. Its end is then text.size(), start becomes one more
        // than that, and the loop stops.
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        // The size test comes first because front and back may not be called on an empty line.
        // Headers are tested before keys, so "[a=b]" is a section named "a=b".
        if (line.size() > 1 && line.front() == L'[' && line.back() == L']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (const size_t eq = line.find(L'='); eq != std::wstring::npos && !sections.empty()) {
            // The first equals sign divides the line, so "size=10=20" gives the key "size" and the
            // value "10=20".
            sections.back().second.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return sections;
}

// Gives the first section of that name, ignoring case; a later duplicate is not reached. The
// pointer goes into the vector and is invalid once the vector grows.
IniSection* FindSection(std::vector<IniSection>& sections, const std::wstring& name) {
    for (IniSection& s : sections)
        if (platform::EqualsNoCase(s.first, name)) return &s;
    return nullptr;
}

// As with FindSection, the first match wins and the pointer lasts only until keys are added to the
// section. setINISetting writes the new value through it.
std::wstring* FindKey(IniSection& section, const std::wstring& key) {
    for (auto& [k, v] : section.second)
        if (platform::EqualsNoCase(k, key)) return &v;
    return nullptr;
}

// Writes the whole file anew from the list, so whatever should remain in it must be in sections.
// The target is resolved before it is opened, and opening empties it.
bool WriteIni(const std::wstring& path, const std::vector<IniSection>& sections) {
    std::wstring text;
    for (const auto& [name, keys] : sections) {
        text += L"[" + name + L"]\n";
        for (const auto& [k, v] : keys) text += k + L"=" + v + L"\n";
    }
    const std::optional<std::string> target = platform::ResolvePathForCreation(path);
    if (!target) return false;
    const int fd = platform::OpenRegularFile(*target, O_WRONLY | O_CREAT | O_TRUNC);
    std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        return false;
    }
    const std::string bytes = platform::WideToUtf8(text);
    // A short write is only remembered here, because the file has to be closed in either case.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a failed write. Its result counts as well:
    // buffered bytes may reach the disk only now, and a full disk can show up here.
    return std::fclose(f) == 0 && written;
}

// The result must be tested before use. copyFile and renameFile turn a missing path into false,
// getFileSize and getFileModDate into undefined.
std::optional<std::filesystem::path> ExistingPath(const Value& v) {
    const std::optional<std::string> path = platform::ResolveFilePath(TextArg(v), true);
    if (!path) return std::nullopt;
    return std::filesystem::path(*path);
}

}  // namespace

// Each entry gives the script name, the least and the most positional arguments, the keywords
// taken and the code to run. The lambdas index a.positional without checking up to the least
// count, so counts and indexing have to change together.
void AddFileFunctions(BuiltinTable& t) {
    // copyFile from to: false when from is missing or to exists already.
    t.push_back({L"copyFile", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const std::optional<std::filesystem::path> from = ExistingPath(a.positional[0]);
                     bool existed = false;
                     const std::optional<std::string> to = platform::ResolvePathForCreation(TextArg(a.positional[1]), &existed);
                     std::error_code ec;
                     // The tests run from left to right, so the optionals are dereferenced only
                     // when both are set. copy_options::none makes copy_file itself report an
                     // error for an existing target too, a second guard after existed.
                     return Value::Bool(from && to && !existed &&
                                        std::filesystem::copy_file(*from, *to, std::filesystem::copy_options::none, ec));
                 }, true});
    t.push_back({L"renameFile", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     const std::optional<std::filesystem::path> from = ExistingPath(a.positional[0]);
                     bool existed = false;
                     const std::optional<std::string> to = platform::ResolvePathForCreation(TextArg(a.positional[1]), &existed);
                     std::error_code ec;
                     // This has to come before the rename, since std::filesystem::rename replaces
                     // an existing file without asking.
                     if (!from || !to || existed) return Value::Bool(false);
                     std::filesystem::rename(*from, *to, ec);
                     return Value::Bool(!ec);
                 }, true});
    // getFileSize: an Integer64, undefined for a missing file (so a sum of sizes cannot miss one).
    t.push_back({L"getFileSize", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::optional<std::filesystem::path> path = ExistingPath(a.positional[0]);
                     std::error_code ec;
                     // On failure file_size returns the largest uintmax_t, which would become -1
                     // as an Int64. The ec test in the next line keeps that value from the script.
                     const uintmax_t size = path ? std::filesystem::file_size(*path, ec) : 0;
                     return path && !ec ? Value::Int64(static_cast<int64_t>(size)) : Value::Undefined();
                 }});
    t.push_back({L"getFileModDate", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::optional<std::filesystem::path> path = ExistingPath(a.positional[0]);
                     struct stat info {};
                     if (!path || stat(path->c_str(), &info) != 0) return Value::Undefined();
                     std::tm local{};
                     // The time is given in the machine's local zone and in 12-hour form, so
                     // 14:05:09 reads 02:05:09 followed by the PM mark.
                     localtime_r(&info.st_mtime, &local);
                     wchar_t text[64];
                     std::wcsftime(text, 64, L"%m/%d/%Y %I:%M:%S %p", &local);
                     return Value::String(text);
                 }});
    t.push_back({L"doesDirectoryExist", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::optional<std::string> path = platform::ResolvePath(TextArg(a.positional[0]));
                     std::error_code ec;
                     return Value::Bool(path && std::filesystem::is_directory(*path, ec));
                 }});
    t.push_back({L"setINISetting", 4, 4, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& file = TextArg(a.positional[0]);
                     // The setting is changed by reading the whole file, altering the list and
                     // writing all of it back. A missing file reads as no sections and is thus
                     // created by the write.
                     std::vector<IniSection> sections = ReadIni(file);
                     IniSection* section = FindSection(sections, TextArg(a.positional[1]));
                     // A new section goes to the end of the file. The pointer taken from
                     // emplace_back stays good because sections does not grow again before
                     // WriteIni.
                     if (!section) section = &sections.emplace_back(TextArg(a.positional[1]), IniSection::second_type());
                     const std::wstring value = FormatForm(a.positional[3]);
                     // An existing key keeps its place and its spelling and only changes its
                     // value; a new key goes to the end of its section.
                     if (std::wstring* old = FindKey(*section, TextArg(a.positional[2])))
                         *old = value;
                     else
                         section->second.emplace_back(TextArg(a.positional[2]), value);
                     if (!WriteIni(file, sections)) Interpreter::Fail(L"Unable to write the settings file: " + file);
                     return Value::Bool(true);
                 }, true});
    // getINISetting file [section [key]]: the value ("" when missing), the keys of a section, or
    // the sections.
    t.push_back({L"getINISetting", 1, 3, L"", [](Interpreter&, const CallArguments& a) {
                     std::vector<IniSection> sections = ReadIni(TextArg(a.positional[0]));
                     ValueList names;
                     // The number of arguments selects the question: one lists the sections, two
                     // the keys of a section, three read a value. An unreadable file or an unknown
                     // section gives an empty array, not an error.
                     if (a.positional.size() == 1) {
                         for (const IniSection& s : sections) names.push_back(Value::String(s.first));
                         return Value::Array(std::move(names));
                     }
                     IniSection* section = FindSection(sections, TextArg(a.positional[1]));
                     if (a.positional.size() == 2) {
                         if (section)
                             for (const auto& [k, v] : section->second) names.push_back(Value::String(k));
                         return Value::Array(std::move(names));
                     }
                     // FindKey takes a reference, so the section has to be tested before it is
                     // called.
                     const std::wstring* value = section ? FindKey(*section, TextArg(a.positional[2])) : nullptr;
                     return Value::String(value ? *value : L"");
                 }});
    t.push_back({L"hasINISetting", 2, 3, L"", [](Interpreter&, const CallArguments& a) {
                     std::vector<IniSection> sections = ReadIni(TextArg(a.positional[0]));
                     IniSection* section = FindSection(sections, TextArg(a.positional[1]));
                     // With two arguments the question is only whether the section exists. Leaving
                     // here for a null section also makes the dereference below valid.
                     if (!section || a.positional.size() == 2) return Value::Bool(section != nullptr);
                     return Value::Bool(FindKey(*section, TextArg(a.positional[2])) != nullptr);
                 }});
    t.push_back({L"getFiles", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return FolderEntries(TextArg(a.positional[0]), false);
                 }});
    t.push_back({L"getDirectories", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return FolderEntries(TextArg(a.positional[0]), true);
                 }});
    t.push_back({L"filenameFromPath", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::String(FileName(TextArg(a.positional[0])));
                 }});
    t.push_back({L"getFilenamePath", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& path = TextArg(a.positional[0]);
                     // The separator stays on the result: "maps/wood.png" gives "maps/", and a
                     // bare name gives "".
                     return Value::String(path.substr(0, FileNameStart(path)));
                 }});
    t.push_back({L"getFilenameFile", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& path = TextArg(a.positional[0]);
                     const size_t start = FileNameStart(path);
                     // Only the last extension is cut off: in "maps/wood.old.png" the name starts
                     // at 5 and the extension at 13, so 8 characters remain, "wood.old".
                     return Value::String(path.substr(start, ExtensionStart(path) - start));
                 }});
    t.push_back({L"getFilenameType", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& path = TextArg(a.positional[0]);
                     // The dot belongs to the result, as in ".png". Without an extension the
                     // substr starts at path.size() and gives "".
                     return Value::String(path.substr(ExtensionStart(path)));
                 }});
    t.push_back({L"pathConfig.removePathLeaf", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     std::wstring path = TextArg(a.positional[0]);
                     while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
                     // Trailing separators are gone by now, so "/a/b/" has become "/a/b"; start is
                     // 3 and the result is "/a". For "/a" start is 1, and the separator is kept so
                     // that the root remains "/". A single name has no parent and gives "".
                     const size_t start = FileNameStart(path);
                     return Value::String(start == 0 ? std::wstring() : path.substr(0, start > 1 ? start - 1 : start));
                 }});
    t.push_back({L"pathConfig.stripPathToLeaf", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::String(FileName(TextArg(a.positional[0])));
                 }});
    t.push_back({L"pathConfig.isAbsolutePath", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::wstring& path = TextArg(a.positional[0]);
                     // Both separators count at the front whatever the platform. A drive letter
                     // needs something after its colon, so "C:" alone is not absolute. The empty
                     // test guards path[0].
                     return Value::Bool(!path.empty() && (path[0] == L'/' || path[0] == L'\\' ||
                                                          (path.size() > 2 && path[1] == L':' && std::iswalpha(path[0]))));
                 }});
    // pathConfig.convertPathToRelativeTo path folder: path as seen from folder ("..\\" where it climbs).
    t.push_back({L"pathConfig.convertPathToRelativeTo", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     // Splits at either separator and drops empty parts, so doubled or trailing
                     // separators make no difference. The slash added to p makes the loop store
                     // the last part too.
                     auto parts = [](const std::wstring& p) {
                         std::vector<std::wstring> out;
                         std::wstring part;
                         for (wchar_t c : p + L"/") {
                             if (c != L'/' && c != L'\\') {
                                 part += c;
                             } else if (!part.empty()) {
                                 out.push_back(part);
                                 part.clear();
                             }
                         }
                         return out;
                     };
                     const std::wstring& path = TextArg(a.positional[0]);
                     const std::vector<std::wstring> to = parts(path), from = parts(TextArg(a.positional[1]));
                     // Counts the leading parts both paths share, ignoring case. For
                     // "C:\proj\maps\wood.png" seen from "C:\proj\scenes" same is 2: the one part
                     // left in from gives one "..", and the two left in to follow, making
                     // "..\maps\wood.png".
                     size_t same = 0;
                     while (same < to.size() && same < from.size() && platform::EqualsNoCase(to[same], from[same])) ++same;
                     if (same == 0) return Value::String(path);  // nothing in common: left as it is
                     const wchar_t separator = SeparatorOf(path);
                     std::wstring relative;
                     for (size_t n = same; n < from.size(); ++n) relative += std::wstring(L"..") + separator;
                     for (size_t n = same; n < to.size(); ++n) relative += to[n] + (n + 1 < to.size() ? std::wstring(1, separator) : L"");
                     // Nothing is left over on either side when both name the same folder, and the
                     // result is then ".".
                     return Value::String(relative.empty() ? L"." : relative);
                 }});
    t.push_back({L"pathConfig.appendPath", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     std::wstring path = TextArg(a.positional[0]);
                     std::wstring more = TextArg(a.positional[1]);
                     while (!more.empty() && (more[0] == L'/' || more[0] == L'\\')) more.erase(0, 1);
                     // Exactly one separator is put at the joint: "C:\maps" and "\wood.png" give
                     // "C:\maps\wood.png". An empty path gets none, because a leading separator
                     // would turn a relative name into an absolute one.
                     if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += SeparatorOf(path);
                     return Value::String(path + more);
                 }});
    t.push_back({L"doesFileExist", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Bool(platform::DoesFileExist(TextArg(a.positional[0]), true));
                 }});
    // makeDir path [all:true]: the folders in between are made either way.
    t.push_back({L"makeDir", 1, 1, L"all:", [](Interpreter&, const CallArguments& a) {
                     std::error_code ec;
                     std::filesystem::create_directories(platform::WideToUtf8(TextArg(a.positional[0])), ec);
                     // ec is tested instead of the return value, since create_directories returns
                     // false without an error when the folder exists already. Such a call
                     // therefore gives true.
                     return Value::Bool(!ec);
                 }, true});
    t.push_back({L"deleteFile", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const std::optional<std::string> path = platform::ResolveFilePath(TextArg(a.positional[0]));
                     std::error_code ec;
                     // remove returns false when there was nothing to delete, so true means that
                     // something was really removed.
                     return Value::Bool(path && std::filesystem::remove(*path, ec));
                 }, true});
    t.push_back({L"createFile", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return OpenFileStream(TextArg(a.positional[0]), L"w");
                 }, true});
    t.push_back({L"openFile", 1, 1, L"mode:", [](Interpreter& in, const CallArguments& a) {
                     const Value* mode = a.Keyword(L"mode");
                     const std::wstring how = mode ? TextArg(*mode) : L"r";
                     // createFile and the other functions that change files on each call carry a
                     // trailing true in their entries. openFile writes only in some modes, so it
                     // has to ask FileWriting itself, before OpenFileStream can create or empty
                     // anything.
                     if (how.find_first_of(L"wa+") != std::wstring::npos && !in.FileWriting())
                         Interpreter::Fail(L"Not allowed here: openFile writes files");
                     return OpenFileStream(TextArg(a.positional[0]), how);
                 }});
    t.push_back({L"readLine", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     Stream* s = StreamOf(a.positional[0]);
                     // Reading at the end is a script error, so a reading loop has to ask eof
                     // before each line.
                     if (s->readPos >= s->content.size()) Interpreter::Fail(L"Read past end of stream");
                     size_t end = s->content.find(L'\n', s->readPos);
                     if (end == std::wstring::npos) end = s->content.size();
                     std::wstring lineText = s->content.substr(s->readPos, end - s->readPos);
                     // Lines ending in CR LF lose the CR here, so files from Windows and Unix read
                     // alike.
                     if (!lineText.empty() && lineText.back() == L'\r') lineText.pop_back();
                     // The cap keeps readPos within content when the last line has no newline. For
                     // "a\nb" readPos goes 0, 2, 3, and 3 is the size, so eof is then true. A
                     // final newline does not yield an extra empty line.
                     s->readPos = std::min(end + 1, s->content.size());
                     return Value::String(lineText);
                 }});
    // readDelimitedString stream chars: the text up to the first of chars, which is read past.
    t.push_back({L"readDelimitedString", 2, 2, L"", [](Interpreter&, const CallArguments& a) {
                     Stream* s = StreamOf(a.positional[0]);
                     const std::wstring& delimiters = TextArg(a.positional[1]);
                     // Each character of delimiters ends the text by itself. Two in a row give an
                     // empty string between them: "a,,b" read with "," gives "a", "" and "b". At
                     // the end of the content the result is "" and not an error.
                     size_t end = s->content.find_first_of(delimiters, s->readPos);
                     if (end == std::wstring::npos) end = s->content.size();
                     std::wstring text = s->content.substr(s->readPos, end - s->readPos);
                     s->readPos = std::min(end + 1, s->content.size());
                     return Value::String(std::move(text));
                 }});
    // readValue stream: the next number, string, #name, true or false of the stream. Only
    // literals are read: text from a file never runs as script.
    t.push_back({L"readValue", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     Stream* s = StreamOf(a.positional[0]);
                     const std::wstring& c = s->content;
                     // Blanks, line ends and commas before a value are skipped, so "1, 2" reads as
                     // two values. When nothing else is left this fails even though eof may still
                     // have been false.
                     size_t start = c.find_first_not_of(L" \t\r\n,", s->readPos);
                     if (start == std::wstring::npos) Interpreter::Fail(L"Read past end of stream");
                     size_t end = start;
                     if (c[start] == L'"') {
                         end = c.find(L'"', start + 1);
                         if (end == std::wstring::npos) Interpreter::Fail(L"readValue: unterminated string");
                         // The string runs to the next quote, with backslashes taken as ordinary
                         // characters. It may contain commas and line breaks, which is why it is
                         // handled before the word is cut at separators.
                         s->readPos = end + 1;
                         return Value::String(c.substr(start + 1, end - start - 1));
                     }
                     end = c.find_first_of(L" \t\r\n,", start);
                     if (end == std::wstring::npos) end = c.size();
                     const std::wstring word = c.substr(start, end - start);
                     // The separator after the word stays unread and is skipped by the next call.
                     // Since readPos moves before the word is interpreted, a word that turns out
                     // not to be a value has been passed already.
                     s->readPos = end;
                     if (word[0] == L'#' && word.size() > 1) return Value::Name(word.substr(1));
                     if (platform::EqualsNoCase(word, L"true")) return Value::Bool(true);
                     if (platform::EqualsNoCase(word, L"false")) return Value::Bool(false);
                     wchar_t* stop = nullptr;
                     const double number = std::wcstod(word.c_str(), &stop);
                     // The whole word must be a number. stop at the start means that nothing was
                     // parsed, and a character left at stop rejects words such as "12px".
                     if (stop == word.c_str() || *stop != L'\0') Interpreter::Fail(L"readValue: not a value: " + word);
                     // The spelling decides the type: "10" is an Int, while "10.0" and "1e3" are
                     // Floats. A whole number beyond int, such as 3000000000, becomes a Float as
                     // well; the range test must precede the cast, which is undefined for values
                     // that do not fit.
                     const bool whole = word.find_first_of(L".eE") == std::wstring::npos;
                     if (whole && number >= INT_MIN && number <= INT_MAX) return Value::Int(static_cast<int>(number));
                     return Value::Float(number);
                 }});
    t.push_back({L"eof", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     Stream* s = StreamOf(a.positional[0]);
                     return Value::Bool(s->readPos >= s->content.size());
                 }});
    t.push_back({L"flush", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     StreamOf(a.positional[0])->Flush();
                     return Value::OkValue();
                 }});
    t.push_back({L"close", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     StreamOf(a.positional[0])->Close();
                     return Value::OkValue();
                 }});
}

}  // namespace mxs
