#pragma once
// What the kernel says of a process: the processor time it has used and its memory.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace bench {

// The process whose command line names a file inside folder (the game, or under Wine the
// process that runs the Windows program), if one runs.
std::optional<pid_t> FindProcessIn(const std::string& folder);
// The Wine server of the prefix given: its working folder is named for the prefix's device
// and inode.
std::optional<pid_t> FindWineServer(const std::string& prefix);

// User plus system time, in seconds; nullopt once the process is gone.
std::optional<double> CpuSeconds(pid_t pid);
// VmHWM, the peak resident set, in kilobytes.
std::optional<long> PeakRssKb(pid_t pid);
// The proportional set now (Pss of smaps_rollup), in kilobytes: each page shared with other
// processes (the toolkit's libraries) counted as its share.
std::optional<long> PssKb(pid_t pid);

}  // namespace bench
