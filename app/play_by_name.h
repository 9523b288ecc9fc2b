// A play file opened by its name rather than chosen in the main menu: the
// titles and headers it is shown under and the last scene of its next-scene
// step, for the reader's command line and for scrtool's preview alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "playfile/play_file.h"

namespace app {

// The longest title a play is shown under.
inline constexpr std::size_t kMaxTitleLength = 40;

// The topic list's header of a catalogue play: " TITLE-Quillmoor ".
std::string CatalogueHeader(std::string_view title);
// The topic list's header of a play opened by name: " TITLE ".
std::string TitleHeader(std::string_view title);

// The path's last part without its extension, its ASCII letters in
// capitals: "drafts/Draft.scr" and "Draft" alike give "DRAFT"; a name that is
// all extension (".scr") keeps it.
std::string FileNameInCapitals(std::string_view path);

// The title of a play opened by name without a title of its own:
// FileNameInCapitals with each '_' as a blank, in code page 437 (a character
// without a code page 437 form, or a byte of a name that is not UTF-8, as
// '?'), cut to kMaxTitleLength characters.
std::string TitleFromFileName(std::string_view path);

// The title a play file records (format/play_facts.h) as a play opened by
// name is shown under, by the rules of TitleFromFileName: its letters in
// capitals (Cp437ToUpper), a control code as '?', cut to kMaxTitleLength
// characters.
std::string TitleFromPlayFile(std::string_view recorded);

// A title given in UTF-8 as code page 437 bytes, cut to kMaxTitleLength
// characters; nothing when it is not UTF-8 or a character has no code page
// 437 form.
std::optional<std::string> TitleInCp437(std::string_view utf8);

// The highest topic number below `below` that one of the entries the topic
// list offers (its first listCount) names and that has a text; 0 when there
// is none. Entries and index entries that cannot be read count as none.
std::uint16_t LastOfferedScene(const playfile::PlayFile& play, std::uint32_t below);
// The same for a whole play file held in memory; 0 when it does not open as
// a play file.
std::uint16_t LastOfferedScene(std::span<const std::uint8_t> file, std::uint32_t below);

}  // namespace app
