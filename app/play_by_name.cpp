/*
 * Works out what a play opened by name is called and where its next-scene step stops. A title
 * comes from the file name, from the title recorded in the play file or from UTF-8 text; each way
 * ends in code page 437, one byte a character, so that cutting bytes cuts whole characters.
 */
#include "app/play_by_name.h"

#include <algorithm>
#include <memory>

#include "format/cp437_letters.h"
#include "platform/cp437.h"
#include "platform/file_system.h"

namespace app {
namespace {

// Bytes from 0x80 up pass unchanged, so a UTF-8 name can still be decoded after it.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Cut(std::string s, std::size_t length) {
  if (s.size() > length) s.resize(length);
  return s;
}

}  // namespace

std::string CatalogueHeader(std::string_view title) {
  return " " + std::string(title) + "-Quillmoor ";
}

std::string TitleHeader(std::string_view title) { return " " + std::string(title) + " "; }

std::string FileNameInCapitals(std::string_view path) {
  std::string name(platform::BaseName(path));
  // Only the last extension goes: "act.one.scr" gives "ACT.ONE".
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.erase(dot);
  std::transform(name.begin(), name.end(), name.begin(), AsciiUpper);
  return name;
}

std::string TitleFromFileName(std::string_view path) {
  const std::string name = FileNameInCapitals(path);
  std::u32string codePoints;
  if (!platform::DecodeUtf8(name, codePoints)) {
    // Not UTF-8: its ASCII bytes as they are, the others unknown.
    codePoints.clear();
    for (char c : name) codePoints += static_cast<unsigned char>(c) < 0x80 ? char32_t(c) : U'?';
  }
  std::string title;
  for (char32_t c : codePoints) {
    const std::optional<std::uint8_t> byte = platform::UnicodeToCp437(c == U'_' ? U' ' : c);
    title += byte && *byte >= 0x20 ? static_cast<char>(*byte) : '?';
  }
  // Cut after the conversion: cutting the UTF-8 name could split a character.
  return Cut(std::move(title), kMaxTitleLength);
}

std::string TitleFromPlayFile(std::string_view recorded) {
  std::string title;
  for (const char c : recorded.substr(0, kMaxTitleLength)) {
    const auto byte = static_cast<std::uint8_t>(c);
    title += byte >= 0x20 ? static_cast<char>(format::Cp437ToUpper(byte)) : '?';
  }
  return title;
}

std::optional<std::string> TitleInCp437(std::string_view utf8) {
  std::optional<std::string> title = platform::Utf8ToCp437(utf8);
  if (!title) return std::nullopt;
  return Cut(std::move(*title), kMaxTitleLength);
}

std::uint16_t LastOfferedScene(const playfile::PlayFile& play, std::uint32_t below) {
  std::uint16_t last = 0;
  // k is 32 bits wide, so it can step past 65535 and end the loop where a 16-bit counter would
  // wrap to 0.
  for (std::uint32_t k = 1; k <= play.header.listCount && k <= play.header.topicCount; ++k) {
    const std::uint16_t t = playfile::ReadListEntry(play, static_cast<std::uint16_t>(k));
    // Skips an entry that cannot raise the result before its index entry is read; 0 goes too, as
    // `last` starts there. With `below` 10, entries 3, 12, 7, 5 that all have text give 3, then 7.
    if (t <= last || t >= below) continue;
    if (const std::optional<format::TopicIndexEntry> entry = playfile::ReadIndexEntry(play, t);
        entry && entry->HasText())
      last = t;
  }
  return last;
}

std::uint16_t LastOfferedScene(std::span<const std::uint8_t> file, std::uint32_t below) {
  const playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(file));
  return opened.playFile ? LastOfferedScene(*opened.playFile, below) : 0;
}

}  // namespace app
