#pragma once
// The memory limits a job runs under besides the machine's: the memory cgroup of the process and
// of each of its ancestors (cgroup v2 or v1, as Slurm, Kubernetes and batch systems set them) and
// the address-space limit (ulimit -v). A job past them is killed while the machine has memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MemoryLimitKind { Machine, CgroupV2, CgroupV1, AddressSpace };

// Where a memory figure comes from: the machine, or one limit of the job.
struct MemoryLimitSource {
    MemoryLimitKind kind = MemoryLimitKind::Machine;
    std::string cgroup;  // the cgroup whose limit it is ("/slurm/uid_0/job_7"); cgroup kinds only
    bool operator==(const MemoryLimitSource&) const = default;
};

struct MemoryLimit {
    MemoryLimitSource source;
    uint64_t limit = 0;      // bytes the job may use under it
    uint64_t available = 0;  // bytes still free under it, reclaimable file cache counted free
};

// Every limit found for this process, root being "/" (a test gives a folder that holds
// proc/self/{cgroup,mountinfo,limits,status} and the cgroup mounts the mountinfo names). A cgroup
// level without a limit, and an unlimited address space, give none.
std::vector<MemoryLimit> ReadJobMemoryLimits(const std::string& root);

// For a person: "the machine", "cgroup v2 memory.max of /slurm/job_7", "ulimit -v".
std::string MemoryLimitName(const MemoryLimitSource& source);

// The text of a small kernel file (proc, sysfs, cgroupfs); nullopt when it cannot be read.
std::optional<std::string> ReadKernelFile(const std::string& path);

// The number after key at the start of a line ("MemTotal:" of meminfo, "inactive_file " of
// memory.stat); nullopt when no line starts with key.
std::optional<uint64_t> KernelFileField(std::string_view text, std::string_view key);

}  // namespace platform
