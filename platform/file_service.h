// What stands in for the DOS file services: attributes of a name, reading a
// file at explicit offsets, the free space of the current directory's file
// system, and replacing a small file safely.
//
// Error codes are those the program knows from DOS: 2 not found, 3 path not
// found, 4 too many open files, 5 access denied (also a directory opened as a
// file), 100 a short read, 150 a read-only file system (write-protected),
// 152 a device that is not ready or an I/O error; any other cause by its errno.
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

// The name under which `name` exists: as written, or else the one entry of its
// directory whose name differs only in letter case. Nothing when neither exists.
std::optional<std::string> ResolveNameCase(std::string_view name);

// True when the operating system reports attributes for the name (a directory
// counts), after the letter-case rule. An empty name does not exist. Opens nothing.
bool FileAttributesExist(std::string_view name);

// A file opened for reading.
struct ReadFile;

// Opens an existing file for reading (letter-case rule applied). 0 or an error code.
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

// Replacing a file safely: the bytes go to a new file in the same directory,
// which is renamed over the old one (the one found by the letter-case rule, if
// any) only after the write and the flush succeeded. On any failure the old
// file stays whole and the new one is removed.
struct ReplacementFile;
// Creates the new file. 0 or an error code.
std::uint16_t BeginReplaceFile(std::string_view name, ReplacementFile*& out);
// 0 or an error code. After a failed write every later write and the commit
// fail with the same code, so a partly written file can never replace the old one.
std::uint16_t WriteReplacementByte(ReplacementFile* file, std::uint8_t byte);
// Flushes, closes and renames over the old file. 0 or an error code; the
// handle is null afterwards either way.
std::uint16_t CommitReplaceFile(ReplacementFile*& file);
// Gives up: the new file is removed, the old one untouched.
void AbandonReplaceFile(ReplacementFile*& file);

// Fault injection for tests: the next calls of the named step fail with the
// errno given (0 turns the fault off). FreeSpace overrides the query result.
struct FileFaults {
  int beginReplaceErrno = 0;
  int writeErrno = 0;
  int commitErrno = 0;
  std::optional<std::optional<std::uint32_t>> freeSpace;  // set: the query answers this
};
FileFaults& FileFaultsForTesting();

}  // namespace platform
