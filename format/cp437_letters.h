// Letter case in code page 437, the character set of play files: the ASCII
// letters and the accented Latin letters (Ç ü é â ä à å ç ê ë è ï î ì Ä Å É
// æ Æ ô ö ò û ù ÿ Ö Ü á í ó ú ñ Ñ ß). A letter whose other case the code page
// lacks (â, ß) is its own other case.
#pragma once

#include <cstdint>

namespace format {

bool IsCp437Letter(std::uint8_t byte);
bool IsCp437Lower(std::uint8_t byte);
bool IsCp437Upper(std::uint8_t byte);
std::uint8_t Cp437ToUpper(std::uint8_t byte);
std::uint8_t Cp437ToLower(std::uint8_t byte);
// The letter without its diacritic, in upper case, of an accented letter
// whose base is one ASCII letter: ë and É give 'E'. Cp437ToUpper of any
// other byte: æ and ß, which are written with two letters, stay as they are.
std::uint8_t Cp437ToBase(std::uint8_t byte);

}  // namespace format
