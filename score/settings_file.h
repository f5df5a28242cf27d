#pragma once
// The settings file on disk: whole-file reads, and crash-safe whole-file replacement that
// several copies of the game can run at once (each under the file's lock, see score/file_lock.h).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace score {

// The settings file is a few hundred bytes. Reading a giant could exhaust memory, so nothing
// larger is read; and nothing larger is written, or the table could never be read again.
inline constexpr std::size_t kMaxSettingsBytes = 16u << 20;

// Which file a read saw, so that a save can tell whether someone replaced or edited it since:
// its device and inode (on Windows its volume and file index), size, modification time and
// change time. The change time is the system's own: an edit that puts the modification time
// back (touch -d) still moves it.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct FileBytes {
  enum Status {
    Missing,     // nothing at the path (nor a link to something)
    Read,        // a regular file, all of it in `bytes`
    Unreadable,  // something else, too large, a link not to follow, or a failed read
  } status = Missing;
  std::string bytes;
  FileStamp stamp;  // of the file read; `exists` false when Missing
};

// The bytes of a regular file, its links followed as FinalTarget follows them. Anything else at
// the path (a folder, a pipe, a device) is not read, so it can neither block nor flood us.
FileBytes ReadFileBytes(const std::filesystem::path& p);

// The file a path names once its links are followed, to the end: the path itself when it is no
// link, the path a dangling link points at; nullopt for a loop of links, a failed look-up, or
// (POSIX) a link owned by neither this user nor root. A link another user planted in a shared
// folder could otherwise send our writes into any file of ours; the kernel's own protection of
// such links does not apply to links a program reads and follows itself.
std::optional<std::filesystem::path> FinalTarget(const std::filesystem::path& p);

// Whether something other than a regular file is at `p` (a folder, a device, a pipe, a link):
// nothing may then be made beside it for its sake.
bool IsNoPlainFile(const std::filesystem::path& p);

// Replaces the file's contents so that a crash at any moment leaves either the old file or the
// new one: the new text goes to a temporary file of a name of its own beside `p` (see
// TemporaryPrefix), is flushed to the disk and is then renamed over `p`. `p` must be the final
// target of its links (a link would be replaced by a file). Returns false, with the old file as
// it was and no temporary left, when the system refuses any step, when `p` is no regular file
// (a folder, a device), when the old file or its folder may not be written (no write bit,
// read-only attribute: a rename, or root, would get past them), or when the contents exceed
// kMaxSettingsBytes. The new file keeps the old one's permission bits (and owner, as root);
// extended attributes and further hard links of the old file do not carry over.
bool ReplaceFileAtomically(const std::filesystem::path& p, std::string_view contents);

// As ReplaceFileAtomically, but only while the file is still the one `seen` describes (absent
// when it was missing), checked once more just before the rename: another program that edited
// it meanwhile, without the lock, would otherwise have its change overwritten.
enum class Replaced { Done, Refused, ChangedMeanwhile };
Replaced ReplaceFileIfUnchanged(const std::filesystem::path& p, std::string_view contents,
                                const FileStamp& seen);

// The start of the names of `p`'s temporary files: its file name and ".new-", then a random
// part of kTemporaryTail characters.
std::filesystem::path TemporaryPrefix(const std::filesystem::path& p);
inline constexpr std::size_t kTemporaryTail = 8;

// Removes the temporary files of `p` that a copy killed while writing left behind. Only the
// holder of the file's lock may call it: every live writer holds that lock while its temporary
// file exists.
void RemoveStaleTemporaries(const std::filesystem::path& p);

}  // namespace score
