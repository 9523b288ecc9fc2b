// What stands in for the DOS file services: attributes of a name, reading a
// file at explicit offsets, the free space of the current directory's file
// system, and replacing a small file safely.
//
// Error codes are those the program knows from DOS: 2 not found, 3 path not
// found, 4 too many open files, 5 access denied (also anything but a regular
// file: a directory, FIFO, socket or device), 150 a read-only file system
// (write-protected), 152 a device that is not ready or an I/O error; any other
// cause by its errno. Each failure also leaves its reason in plain words
// (LastFileFailureReason). kShortRead (100), a read that ended early, is
// never returned here: ReadFileAt reports how many bytes came instead.
//
// Letter case: a name is looked for as written first, then as a name in the
// same directory that differs only in letter case (the program's file names
// have fixed spellings; on this system a file may be named in any case).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kShortRead = 100;
inline constexpr std::uint16_t kWriteProtected = 150;
inline constexpr std::uint16_t kDriveNotReady = 152;

// Maps an errno value onto the codes above.
std::uint16_t FileErrorCode(int errnoValue);

// The name under which `name` exists: as written, or else the entry of its
// directory whose name differs only in letter case (of several, the first in
// byte order). Nothing when neither exists.
std::optional<std::string> ResolveNameCase(std::string_view name);

// True when the operating system reports attributes for the name (a directory
// counts), after the letter-case rule. An empty name does not exist. Opens nothing.
bool FileAttributesExist(std::string_view name);

// The reason, in plain words, of the last call of this service that failed:
// "is a FIFO, not a regular file", "is read-only", or the system's text for
// the errno ("File too large"). Calls that succeed leave it as it was.
const std::string& LastFileFailureReason();

// A file opened for reading.
struct ReadFile;

// Opens an existing regular file for reading (letter-case rule applied,
// symbolic links followed). Nothing else is opened and nothing blocks: a
// FIFO, socket, device or directory gives kAccessDenied. 0 or an error code.
std::uint16_t OpenReadFile(std::string_view name, ReadFile*& out);
// Reads up to `size` bytes at `offset`; `got` says how many came. 0 or an error
// code (a read that ends early is not an error here: compare `got`).
std::uint16_t ReadFileAt(ReadFile* file, std::uint32_t offset, void* buffer, std::uint32_t size,
                         std::uint32_t& got);
// Closes the file and sets the handle to null. 0 or an error code.
std::uint16_t CloseReadFile(ReadFile*& file);

// A read-only file whose contents are `bytes`: read with ReadFileAt and closed
// with CloseReadFile exactly like one opened by name, with no descriptor and
// no name. The bytes stay the caller's and must outlive the file. 0 or an
// error code (no memory for the handle).
std::uint16_t OpenMemoryReadFile(std::span<const std::uint8_t> bytes, ReadFile*& out);

// Free bytes for an unprivileged writer on the file system of the current
// directory, capped at 32 bits. Nothing when the query fails.
std::optional<std::uint32_t> FreeSpaceOfCurrentDirectory();

// Replacing a file safely: the bytes go to a new file `.NAME.XXXXXX` beside
// the old one, which is renamed over it only after the write and the flush
// succeeded. The old file is the one found by the letter-case rule, with
// symbolic links followed: the file a link leads to is replaced (in its own
// directory) and the link stays. On any failure the old file stays whole and
// the new one is removed; so it is when a signal ends the program (see
// RemovePendingReplacementFile).
struct ReplacementFile;
// Creates the new file, after removing leftover new files of the same name
// that no save holds (a save under way keeps a lock on its new file; a
// leftover is from a process killed while it saved). Refused with
// kAccessDenied, before anything is written, when the old file is not a
// regular file or has no write permission bit at all (read-only for every
// user, the superuser too). 0 or an error code.
std::uint16_t BeginReplaceFile(std::string_view name, ReplacementFile*& out);
// 0 or an error code. After a failed write every later write and the finish
// fail with the same code, so a partly written file can never replace the old one.
std::uint16_t WriteReplacementByte(ReplacementFile* file, std::uint8_t byte);
// Writes all of `bytes` as WriteReplacementByte would write them one by one,
// under the same rule on failure; no bytes write nothing and give the earlier
// failure, if any. 0 or an error code.
std::uint16_t WriteReplacementBytes(ReplacementFile* file, std::span<const std::uint8_t> bytes);
// Flushes the bytes to the disk and closes the new file: 0 or the error code
// of writing them out (the first failed write's, if any). A second call only
// gives that result again.
std::uint16_t FinishReplacementFile(ReplacementFile* file);
// Puts the new file in place of the old one (finishing it first, if that was
// not done). 0 or an error code; the handle is null afterwards either way.
std::uint16_t CommitReplaceFile(ReplacementFile*& file);
// Gives up: the new file is removed, the old one untouched.
void AbandonReplaceFile(ReplacementFile*& file);
// Async-signal-safe (unlink only): removes the new file of a replacement
// that is under way, for a handler of a signal that ends the process.
void RemovePendingReplacementFile();

// Fault injection for tests: the next calls of the named step fail with the
// errno given (0 turns the fault off). FreeSpace overrides the query result.
struct FileFaults {
  int beginReplaceErrno = 0;
  int writeErrno = 0;
  int finishErrno = 0;                                    // flushing or closing the new file
  int commitErrno = 0;                                    // putting it in place of the old one
  std::optional<std::optional<std::uint32_t>> freeSpace;  // set: the query answers this
};
FileFaults& FileFaultsForTesting();

}  // namespace platform
