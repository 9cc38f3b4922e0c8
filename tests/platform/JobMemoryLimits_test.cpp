/*
 * Builds fake proc and cgroup trees under a temporary root and checks which memory limit wins for
 * the running job. The reader takes the root as an argument, so the same code runs against a fake
 * tree and, in the last test, against the real system. Available memory and total memory are
 * decided separately, each with its own source, because the tightest limit for one need not be the
 * tightest for the other. Further tests cover the list of limits level by level, their display
 * names and the field parser.
 */
#include "platform/JobMemoryLimits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/SystemInfo.h"
#include "tests/support/TestFiles.h"

namespace {

using platform::MemoryLimitKind;
using platform::MemoryLimitSource;

constexpr uint64_t kMiB = 1ull << 20, kGiB = 1ull << 30;
// A kB here is 1024 bytes, so 16777216 kB is 16 GiB. MemFree is far below MemAvailable, so reading
// the wrong one of the two shows up at once.
const std::string kMachine16G =
    "MemTotal:       16777216 kB\nMemFree:         1000 kB\n"
    "MemAvailable:   12582912 kB\nBuffers: 0 kB\n";  // 12 GiB free
// The fourth field is the part of the hierarchy that is mounted, the fifth the mount point. The
// file system type follows the lone dash, after a varying number of optional fields such as
// shared:9.
const std::string kV2Mount =
    "35 24 0:30 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 "
    "rw,nsdelegate,memory_recursiveprot\n";
// A machine with both hierarchies, as many still run: memory on v1, v2 without controllers.
const std::string kHybridMounts =
    "36 27 0:32 / /sys/fs/cgroup ro,nosuid - tmpfs tmpfs ro,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:11 - cgroup cgroup rw,cpu,cpuacct\n"
    "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime shared:14 - cgroup cgroup rw,memory\n"
    "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime shared:10 - cgroup2 cgroup2 rw\n";
// This is 2^63 - 4096, the number cgroup v1 reports when no limit is set, where v2 writes the word
// max.
const std::string kNoLimitV1 = "9223372036854771712\n";

std::string Bytes(uint64_t n) {
    return std::to_string(n) + "\n";
}
// The other fields are there to be passed over: inactive_anon and active_file are 0, so taking one
// of them for inactive_file would change the expected figure.
std::string InactiveV2(uint64_t n) {
    return "anon 1000\nfile 2000\ninactive_anon 0\nactive_anon 0\ninactive_file " +
           std::to_string(n) + "\nactive_file 0\n";
}
// In v1 the total_ fields include the child cgroups. The plain inactive_file is 0 here, so a
// reader using it would find 1 GiB left in the hybrid case instead of 1536 MiB.
std::string InactiveV1(uint64_t n) {
    return "cache 0\ninactive_file 0\ntotal_cache 0\ntotal_inactive_file " + std::to_string(n) +
           "\n";
}

// The rows fill the members by position, so the order of the fields matters: available comes
// before total in both the figures and the sources.
struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // below the fake root
    uint64_t available, total;
    MemoryLimitSource availableFrom, totalFrom;
};

// A source left at its defaults stands for the machine itself, which a test below pins by its
// display name.
const MemoryLimitSource kTheMachine{};

// What is left is the limit less the use, with inactive file cache not counted as use. In the
// first v2 case 512 MiB in use less 128 MiB of cache is 384 MiB, which leaves 640 MiB of 1 GiB. In
// the hybrid case 2 GiB less 512 MiB is 1536 MiB used, which leaves 1536 MiB of 3 GiB. The 1 MiB
// figure under cpu,cpuacct is a decoy that must not be picked up.
std::vector<Case> Cases() {
    // Two cases split the sources. The task has 2048 - 100 = 1948 MiB left but its parent 4096 -
    // 3584 = 512 MiB, so the parent decides what is available and the task the total. With ulimit
    // -v, 3 GiB less 2.5 GiB mapped leaves 512 MiB, tighter than the cgroup's 1 GiB, while the
    // cgroup's 2 GiB is the smaller total. Use past the limit has to give 0, since an unsigned
    // subtraction would wrap to a huge figure.
    return {
        {"no cgroup files: the machine's figures",
         {{"proc/meminfo", kMachine16G}},
         12 * kGiB,
         16 * kGiB,
         kTheMachine,
         kTheMachine},
        {"cgroup v2 job limit, file cache counted free",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/job/memory.max", Bytes(kGiB)},
          {"sys/fs/cgroup/job/memory.current", Bytes(512 * kMiB)},
          {"sys/fs/cgroup/job/memory.stat", InactiveV2(128 * kMiB)}},
         kGiB - 384 * kMiB,
         kGiB,
         {MemoryLimitKind::CgroupV2, "/job"},
         {MemoryLimitKind::CgroupV2, "/job"}},
        {"cgroup v2 without a limit of its own: the ancestor's, as Slurm sets it on the job",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/system.slice/slurmstepd.scope/job_7/step_0/user/task_0\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/system.slice/slurmstepd.scope/job_7/step_0/user/task_0/memory.max",
           "max\n"},
          {"sys/fs/cgroup/system.slice/slurmstepd.scope/job_7/step_0/memory.max", "max\n"},
          {"sys/fs/cgroup/system.slice/slurmstepd.scope/job_7/memory.max", Bytes(2 * kGiB)},
          {"sys/fs/cgroup/system.slice/slurmstepd.scope/job_7/memory.current", Bytes(kGiB)},
          {"sys/fs/cgroup/system.slice/memory.max", "max\n"}},
         kGiB,
         2 * kGiB,
         {MemoryLimitKind::CgroupV2, "/system.slice/slurmstepd.scope/job_7"},
         {MemoryLimitKind::CgroupV2, "/system.slice/slurmstepd.scope/job_7"}},
        {"cgroup v2: the parent has less left than the child's own, smaller limit",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/farm/task\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/farm/task/memory.max", Bytes(2 * kGiB)},
          {"sys/fs/cgroup/farm/task/memory.current", Bytes(100 * kMiB)},
          {"sys/fs/cgroup/farm/memory.max", Bytes(4 * kGiB)},
          {"sys/fs/cgroup/farm/memory.current", Bytes(3584 * kMiB)}},
         512 * kMiB,
         2 * kGiB,
         {MemoryLimitKind::CgroupV2, "/farm"},
         {MemoryLimitKind::CgroupV2, "/farm/task"}},
        {"cgroup v2 use past the limit: nothing available",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/job/memory.max", Bytes(kGiB)},
          {"sys/fs/cgroup/job/memory.current", Bytes(kGiB + 4096)}},
         0,
         kGiB,
         {MemoryLimitKind::CgroupV2, "/job"},
         {MemoryLimitKind::CgroupV2, "/job"}},
        {"cgroup v2 limit above the machine's memory: the machine's figures",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/job/memory.max", Bytes(64 * kGiB)},
          {"sys/fs/cgroup/job/memory.current", Bytes(kGiB)}},
         12 * kGiB,
         16 * kGiB,
         kTheMachine,
         kTheMachine},
        {"hybrid: the v1 memory controller's limit, its unlimited ancestor left out",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup",
           "12:pids:/slurm/uid_0/job_9\n4:memory:/slurm/uid_0/job_9/step_batch\n"
           "3:cpu,cpuacct:/slurm\n1:name=systemd:/\n0::/\n"},
          {"proc/self/mountinfo", kHybridMounts},
          {"sys/fs/cgroup/memory/slurm/uid_0/job_9/step_batch/memory.limit_in_bytes", kNoLimitV1},
          {"sys/fs/cgroup/memory/slurm/uid_0/job_9/memory.limit_in_bytes", Bytes(3 * kGiB)},
          {"sys/fs/cgroup/memory/slurm/uid_0/job_9/memory.usage_in_bytes", Bytes(2 * kGiB)},
          {"sys/fs/cgroup/memory/slurm/uid_0/job_9/memory.stat", InactiveV1(512 * kMiB)},
          {"sys/fs/cgroup/memory/slurm/memory.limit_in_bytes", kNoLimitV1},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", kNoLimitV1},
          {"sys/fs/cgroup/cpu,cpuacct/slurm/memory.limit_in_bytes", Bytes(kMiB)}},
         1536 * kMiB,
         3 * kGiB,
         {MemoryLimitKind::CgroupV1, "/slurm/uid_0/job_9"},
         {MemoryLimitKind::CgroupV1, "/slurm/uid_0/job_9"}},
        {"a container's mount whose root is the job's own cgroup, a space in its mount point",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/kubepods/pod1/c1\n"},
          {"proc/self/mountinfo",
           "700 690 0:30 /kubepods/pod1/c1 /run/cg\\040root ro,nosuid - cgroup2 cgroup2 rw\n"},
          {"run/cg root/memory.max", Bytes(kGiB)},
          {"run/cg root/memory.current", Bytes(256 * kMiB)}},
         768 * kMiB,
         kGiB,
         {MemoryLimitKind::CgroupV2, "/kubepods/pod1/c1"},
         {MemoryLimitKind::CgroupV2, "/kubepods/pod1/c1"}},
        {"a mount of another part of the hierarchy is not the job's",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", "700 690 0:30 /other /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"sys/fs/cgroup/memory.max", Bytes(kGiB)},
          {"sys/fs/cgroup/memory.current", "0\n"}},
         12 * kGiB,
         16 * kGiB,
         kTheMachine,
         kTheMachine},
        {"ulimit -v less what is mapped",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/limits",
           "Limit                     Soft Limit           Hard Limit           Units     \n"
           "Max stack size            8388608              unlimited            bytes     \n"
           "Max address space         4294967296           unlimited            bytes     \n"},
          {"proc/self/status", "Name:\tkorvane\nVmPeak:\t 2097152 kB\nVmSize:\t 1048576 kB\n"}},
         3 * kGiB,
         4 * kGiB,
         {MemoryLimitKind::AddressSpace, ""},
         {MemoryLimitKind::AddressSpace, ""}},
        {"an unlimited address space and a cgroup: the cgroup's",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/job/memory.max", Bytes(8 * kGiB)},
          {"sys/fs/cgroup/job/memory.current", Bytes(kGiB)},
          {"proc/self/limits",
           "Max address space         unlimited            unlimited   bytes\n"},
          {"proc/self/status", "VmSize:\t 99999999 kB\n"}},
         7 * kGiB,
         8 * kGiB,
         {MemoryLimitKind::CgroupV2, "/job"},
         {MemoryLimitKind::CgroupV2, "/job"}},
        {"ulimit -v tighter for what is left, the cgroup for the total",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/job/memory.max", Bytes(2 * kGiB)},
          {"sys/fs/cgroup/job/memory.current", Bytes(kGiB)},
          {"proc/self/limits", "Max address space         3221225472     3221225472   bytes\n"},
          {"proc/self/status", "VmSize:\t 2621440 kB\n"}},
         512 * kMiB,
         2 * kGiB,
         {MemoryLimitKind::AddressSpace, ""},
         {MemoryLimitKind::CgroupV2, "/job"}},
        {"unreadable cgroup figures: a limit without its use counts as used up",
         {{"proc/meminfo", kMachine16G},
          {"proc/self/cgroup", "0::/job\n"},
          {"proc/self/mountinfo", kV2Mount},
          {"sys/fs/cgroup/job/memory.max", Bytes(kGiB)}},
         0,
         kGiB,
         {MemoryLimitKind::CgroupV2, "/job"},
         {MemoryLimitKind::CgroupV2, "/job"}},
    };
}

TEST(JobMemoryLimits, TheSmallestOfTheMachinesAndTheJobsLimits) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, so files of an earlier case cannot supply a limit that this
        // one leaves out.
        TempFolder root;
        for (const auto& [path, text] : c.files) root.Write(path, text);
        const platform::MemoryStatus status = platform::ReadMemoryStatus(root.Path());
        EXPECT_EQ(status.availablePhysical, c.available);
        EXPECT_EQ(status.totalPhysical, c.total);
        // Sources are compared by display name, which covers kind and cgroup together and makes a
        // failure readable.
        EXPECT_EQ(platform::MemoryLimitName(status.availableFrom),
                  platform::MemoryLimitName(c.availableFrom));
        EXPECT_EQ(platform::MemoryLimitName(status.totalFrom),
                  platform::MemoryLimitName(c.totalFrom));
    }
}

// Levels are listed from the process's own cgroup upwards. The middle one, /a, says max and is
// left out, so two remain.
TEST(JobMemoryLimits, EveryLevelWithALimitIsListed) {
    TempFolder root;
    root.Write("proc/self/cgroup", "0::/a/b\n");
    root.Write("proc/self/mountinfo", kV2Mount);
    root.Write("sys/fs/cgroup/a/b/memory.max", Bytes(kGiB));
    // Use is written for this level alone; the top has a limit but no use file and must be listed
    // all the same.
    root.Write("sys/fs/cgroup/a/b/memory.current", Bytes(kMiB));
    root.Write("sys/fs/cgroup/a/memory.max", "max\n");
    // The top as this process sees it: in a cgroup namespace, the container's own cgroup.
    root.Write("sys/fs/cgroup/memory.max", Bytes(kGiB));
    const auto limits = platform::ReadJobMemoryLimits(root.Path());
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_EQ(limits[0].source.cgroup, "/a/b");
    EXPECT_EQ(limits[0].available, kGiB - kMiB);
    // The top of the mount is named by a single slash, not by an empty string.
    EXPECT_EQ(limits[1].source.cgroup, "/");
}

TEST(JobMemoryLimits, NamesSayWhichLimitApplies) {
    EXPECT_EQ(platform::MemoryLimitName({}), "the machine");
    EXPECT_EQ(platform::MemoryLimitName({MemoryLimitKind::CgroupV2, "/slurm/job_7"}),
              "cgroup v2 memory.max of /slurm/job_7");
    EXPECT_EQ(platform::MemoryLimitName({MemoryLimitKind::CgroupV1, "/job"}),
              "cgroup v1 memory.limit_in_bytes of /job");
    // The address space limit belongs to no cgroup, so its name has no path part.
    EXPECT_EQ(platform::MemoryLimitName({MemoryLimitKind::AddressSpace, ""}), "ulimit -v");
}

TEST(JobMemoryLimits, KernelFileFieldsAtTheStartOfALine) {
    // The key also occurs inside total_inactive_file, before the right line, and after an x on the
    // last line. A plain text search would return 7, not 5.
    const std::string stat = "total_inactive_file 7\ninactive_file 5\nx inactive_file 9\n";
    EXPECT_EQ(platform::KernelFileField(stat, "inactive_file "), 5u);
    EXPECT_EQ(platform::KernelFileField(stat, "total_inactive_file "), 7u);
    // Tabs and spaces before the number are skipped, the unit is ignored and the line needs no
    // newline at its end.
    EXPECT_EQ(platform::KernelFileField("MemTotal:\t  42 kB", "MemTotal:"), 42u);
    // A key without digits after it gives no value, which keeps an unreadable figure apart from a
    // real 0.
    EXPECT_FALSE(platform::KernelFileField("MemTotal: kB\n", "MemTotal:"));
    EXPECT_FALSE(platform::KernelFileField("", "MemTotal:"));
}

// This machine's own figures: whatever limits it runs under, what is left is within the total.
TEST(JobMemoryLimits, ThisProcesssFigures) {
    const platform::MemoryStatus status = platform::ReadMemoryStatus("/");
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    // The check holds level by level, also where use has passed the limit, because what is left
    // then counts as 0. Without any job limit the loop has nothing to check.
    for (const platform::MemoryLimit& limit : platform::ReadJobMemoryLimits("/"))
        EXPECT_LE(limit.available, limit.limit) << platform::MemoryLimitName(limit.source);
}

}  // namespace
