/*
 * Gathers the memory limits that hold for the running process from the kernel's text files, each
 * with the bytes still left under it. ReadJobMemoryLimits reads the process's cgroup list and
 * mount table once, hands both texts to the cgroup walk for v2 and then for v1, and last adds the
 * address-space limit. The line and word splitters return views into those texts, so the strings
 * must outlive them. A limit that cannot be read or parsed is left out, so an empty result means
 * that none was found. Nothing is cached: each call reads the files again.
 */
#include "platform/JobMemoryLimits.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

namespace platform {
namespace {

// cgroup v1 says "no limit" with the largest page count it holds (about 2^63 bytes).
constexpr uint64_t kNoV1Limit = 1ull << 62;

// Runs of blanks give no empty words, so an index into the result is a field number.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t from = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > from) words.push_back(line.substr(from, at - from));
    }
    return words;
}

// A final newline adds no empty line, but a blank line inside the text gives an empty view:
// "a\n\nb" gives "a", "" and "b". Clamping end + 1 keeps remove_prefix within a last line that has
// no newline.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// Reads the leading decimal digits and ignores what follows, so "4096\n" gives 4096. Text without
// a leading digit, such as "max" or "unlimited", and values beyond 64 bits give nullopt, which
// callers take as no limit.
std::optional<uint64_t> Number(std::string_view text) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// Whether a comma-separated list ("rw,memory") names item.
bool ListHas(std::string_view list, std::string_view item) {
    // Whole items are compared, so "memory" is not found in "rw,memory2". The last item ends at
    // list.size(), which puts at one past it and ends the loop.
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find(',', at), list.size());
        if (list.substr(at, end - at) == item) return true;
        at = end + 1;
    }
    return false;
}

// mountinfo writes a space in a path as \040 (and a tab, newline and backslash alike).
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash with three octal digits after it is decoded: \040 is 0 * 64 + 4 * 8 + 0
        // = 32, a space. Any other backslash is kept as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const auto digit = [&](size_t k) { return text[i + k] >= '0' && text[i + k] <= '7'; };
            if (digit(1) && digit(2) && digit(3)) {
                out +=
                    char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct Mount {
    std::string root;        // the cgroup at the mount point ("/" for the hierarchy's root)
    std::string mountPoint;  // where it is mounted
};

// The mount of the cgroup hierarchy that holds cgroup: of type cgroup2, or of type cgroup with
// the memory controller among its options.
std::optional<Mount> FindCgroupMount(std::string_view mountInfo, bool v2,
                                     const std::string& cgroup) {
    for (std::string_view line : Lines(mountInfo)) {
        const std::vector<std::string_view> w = Words(line);
        // The number of optional fields before the "-" varies, so it is searched for from the
        // seventh word on. The type follows it, then the source, then the options at dash + 3.
        size_t dash = 6;
        while (dash < w.size() && w[dash] != "-") ++dash;
        if (dash + 1 >= w.size()) continue;
        const std::string_view type = w[dash + 1];
        if (v2 ? type != "cgroup2" : type != "cgroup") continue;
        if (!v2 && (dash + 3 >= w.size() || !ListHas(w[dash + 3], "memory"))) continue;
        Mount mount{Unescape(w[3]), Unescape(w[4])};
        // The added slash makes the prefix end at a whole path component: a mount of /a/b holds
        // /a/b/c but not /a/bc.
        const bool holds = mount.root == "/" || cgroup == mount.root ||
                           cgroup.compare(0, mount.root.size() + 1, mount.root + "/") == 0;
        if (holds) return mount;
    }
    return std::nullopt;
}

// The cgroup this process is in for the memory controller: the v2 line ("0::/path") or the v1
// line naming memory ("4:memory:/path").
std::optional<std::string> OwnCgroup(std::string_view cgroups, bool v2) {
    for (std::string_view line : Lines(cgroups)) {
        // Only the first two colons separate fields; the path may contain more.
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (v2 ? id == "0" && controllers.empty() : ListHas(controllers, "memory"))
            return std::string(path);
    }
    return std::nullopt;
}

// "/a/b" gives "/a", and "/a" gives "/". "/" is its own parent, so a walk upwards must stop there
// by itself.
std::string Parent(const std::string& cgroup) {
    const size_t slash = cgroup.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : cgroup.substr(0, slash);
}

// The limit of each level from the process's own cgroup up to the hierarchy's root as this
// process sees it; a level's use counts its descendants, the job among them.
void AddCgroupLimits(const std::string& prefix, std::string_view cgroups,
                     std::string_view mountInfo, bool v2, std::vector<MemoryLimit>& limits) {
    const std::optional<std::string> own = OwnCgroup(cgroups, v2);
    if (!own || own->empty() || (*own)[0] != '/') return;
    const std::optional<Mount> mount = FindCgroupMount(mountInfo, v2, *own);
    if (!mount) return;
    const char* limitFile = v2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = v2 ? "/memory.current" : "/memory.usage_in_bytes";
    // In v1 the total_ figure includes descendants, as the usage does. The trailing space keeps
    // the key from matching a longer name.
    const char* inactiveKey = v2 ? "inactive_file " : "total_inactive_file ";
    const std::string top = mount->root;
    for (std::string level = *own;; level = Parent(level)) {
        // The mount point stands for top, so top is cut from the level: with top /job, /job/step
        // is read in the mount point's /step and /job in the mount point itself. FindCgroupMount
        // ensures that the level starts with top.
        const std::string below = top == "/" ? level : level.substr(top.size());
        const std::string folder = prefix + mount->mountPoint + (below == "/" ? "" : below);
        const std::optional<std::string> limitText = ReadKernelFile(folder + limitFile);
        const std::optional<uint64_t> limit = limitText ? Number(*limitText) : std::nullopt;
        if (limit && (v2 || *limit < kNoV1Limit)) {
            const std::optional<std::string> usageText = ReadKernelFile(folder + usageFile);
            // If the usage cannot be read, the whole limit counts as used.
            const uint64_t usage = usageText ? Number(*usageText).value_or(*limit) : *limit;
            const std::optional<std::string> stat = ReadKernelFile(folder + "/memory.stat");
            const uint64_t inactive = stat ? KernelFileField(*stat, inactiveKey).value_or(0) : 0;
            // Inactive file pages can be reclaimed, so they do not count as used: limit 1000,
            // usage 900 and inactive 300 give 600 used and 400 left. Both std::min calls keep the
            // unsigned subtractions from wrapping.
            const uint64_t used = usage - std::min(usage, inactive);
            limits.push_back({{v2 ? MemoryLimitKind::CgroupV2 : MemoryLimitKind::CgroupV1, level},
                              *limit,
                              *limit - std::min(*limit, used)});
        }
        // Tested after the level is read, so the topmost one is included.
        if (level == top || level == "/") break;
    }
}

void AddAddressSpaceLimit(const std::string& prefix, std::vector<MemoryLimit>& limits) {
    const std::optional<std::string> text = ReadKernelFile(prefix + "/proc/self/limits");
    if (!text) return;
    for (std::string_view line : Lines(*text)) {
        constexpr std::string_view kKey = "Max address space";
        if (line.substr(0, kKey.size()) != kKey) continue;
        // The first word after the key is the soft limit, the one in force.
        const std::vector<std::string_view> w = Words(line.substr(kKey.size()));
        const std::optional<uint64_t> limit = w.empty() ? std::nullopt : Number(w[0]);
        if (!limit) return;  // unlimited
        const std::optional<std::string> status = ReadKernelFile(prefix + "/proc/self/status");
        // VmSize is given in kB, the limit in bytes. Without a readable status nothing counts as
        // mapped and the whole limit is left.
        const uint64_t mapped = status ? KernelFileField(*status, "VmSize:").value_or(0) * 1024 : 0;
        limits.push_back(
            {{MemoryLimitKind::AddressSpace, {}}, *limit, *limit - std::min(*limit, mapped)});
        return;
    }
}

}  // namespace

std::vector<MemoryLimit> ReadJobMemoryLimits(const std::string& root) {
    // An empty prefix keeps the paths from starting with "//".
    const std::string prefix = root == "/" ? std::string() : root;
    std::vector<MemoryLimit> limits;
    const std::optional<std::string> cgroups = ReadKernelFile(prefix + "/proc/self/cgroup");
    const std::optional<std::string> mountInfo = ReadKernelFile(prefix + "/proc/self/mountinfo");
    if (cgroups && mountInfo) {
        // Both hierarchies are tried, since a system can mount v1 and v2 side by side.
        AddCgroupLimits(prefix, *cgroups, *mountInfo, true, limits);
        AddCgroupLimits(prefix, *cgroups, *mountInfo, false, limits);
    }
    AddAddressSpaceLimit(prefix, limits);
    return limits;
}

std::string MemoryLimitName(const MemoryLimitSource& source) {
    switch (source.kind) {
        case MemoryLimitKind::Machine:
            return "the machine";
        case MemoryLimitKind::CgroupV2:
            return "cgroup v2 memory.max of " + source.cgroup;
        case MemoryLimitKind::CgroupV1:
            return "cgroup v1 memory.limit_in_bytes of " + source.cgroup;
        case MemoryLimitKind::AddressSpace:
            return "ulimit -v";
    }
    return {};
}

std::optional<std::string> ReadKernelFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(fd);
    // A read error discards the part already read, so callers never parse a truncated file.
    if (n < 0) return std::nullopt;
    return text;
}

std::optional<uint64_t> KernelFileField(std::string_view text, std::string_view key) {
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        // The key must begin a line; otherwise "inactive_file " would also be found inside
        // "total_inactive_file ".
        if (at != 0 && text[at - 1] != '\n') continue;
        size_t from = at + key.size();
        while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
        return Number(text.substr(from));
    }
    return std::nullopt;
}

}  // namespace platform
