#include "tools/source/play_file_dumper.h"

#include <algorithm>
#include <string_view>

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/play_reader.h"
#include "format/read_status.h"
#include "format/topic_list.h"
#include "format/topic_text_walker.h"
#include "platform/cp437.h"
#include "platform/shown_name.h"
#include "tools/source/play_source_format.h"

namespace scrtool {
namespace {

constexpr std::uint8_t kNonBreakingBlank = 0xFF;  // invisible as a glyph: written as \xFF
constexpr std::size_t kListNumbersPerLine = 16;
// Topic list entries after the offered ones that build fills in by itself.
constexpr std::uint16_t kListFiller = 1;

void AppendGlyph(std::string& out, std::uint8_t b) {
  platform::AppendUtf8(out, platform::Cp437ToUnicode(b));
}

std::string NameSource(std::span<const std::uint8_t> name) {
  std::string out;
  for (std::size_t k = 0; k < name.size(); ++k) {
    std::uint8_t b = name[k];
    const bool atEnd = k == 0 || k + 1 == name.size();
    if (b == '\\') {
      out += "\\\\";
    } else if (b == format::kEndOfText || b == kNonBreakingBlank || (b == ' ' && atEnd)) {
      // A blank at either end would be dropped, a 0 has no glyph of its own.
      platform::AppendHexEscape(out, b);
    } else {
      AppendGlyph(out, b);
    }
  }
  return out;
}

// Writes byte i of `text` as itself, looking at the bytes after it where the
// markup could otherwise be misread: a code as its escape, a character as its
// glyph or, where it would begin or end markup, with a backslash.
void AppendTextByte(std::string& out, std::span<const std::uint8_t> text, std::size_t i,
                    bool inWords) {
  auto at = [&](std::size_t k) -> int { return k < text.size() ? text[k] : -1; };
  const std::uint8_t b = text[i];
  switch (b) {
    case '\\':
      out += "\\\\";
      return;
    case '[':  // "[[" would open a cross-reference, and so would a code 4 written after it
      out += (at(i + 1) == '[' || at(i + 1) == format::kCrossRefStart) ? "\\[" : "[";
      return;
    case ']':
      out += (inWords && at(i + 1) == ']') ? "\\]" : "]";
      return;
    case '|':
      out += inWords ? "\\|" : "|";
      return;
    case '{':
      out += (at(i + 1) >= '1' && at(i + 1) <= '3' && at(i + 2) == '}') ? "\\{" : "{";
      return;
    default:
      if (b < 0x20 || b == kNonBreakingBlank) {
        platform::AppendHexEscape(out, b);
      } else {
        AppendGlyph(out, b);
      }
  }
}

// The text as source lines: 13 ends a line, 12 at the start of a line is
// @page, 4 lo hi 5 words 5 is [[words|N]] when its words hold no codes (the
// form a source can give), and a last line without its line end has a
// trailing backslash. Every other byte, a code 4 that is not written as a
// cross-reference among them, is written as itself; the text is walked on
// from the byte after such a code 4, so that its topic bytes are written as
// what they are too.
std::string TextSource(std::span<const std::uint8_t> text) {
  std::string out;
  std::string line;
  bool lineStart = true;
  auto endLine = [&](bool continued) {
    if (!line.empty() && line[0] == '@') out += '@';
    out += line;
    if (continued) out += '\\';
    out += '\n';
    line.clear();
  };
  std::size_t from = 0;
  while (from < text.size()) {
    format::TopicTextWalker walk(text, from);
    format::TextEvent e;
    from = text.size();
    while (walk.Next(e)) {
      if (e.kind == format::TextEventKind::kNewLine) {
        endLine(false);
        lineStart = true;
        continue;
      }
      if (e.kind == format::TextEventKind::kNewPage && lineStart) {
        out += "@page\n";
        continue;
      }
      lineStart = false;
      if (e.kind == format::TextEventKind::kCrossRef) {
        const format::CrossRefWords words = format::FindCrossRefWords(text, e.offset + 3);
        if (words.opened && words.closed && words.end > words.begin && !words.holdsCodes) {
          const std::span<const std::uint8_t> shown =
              text.subspan(words.begin, words.end - words.begin);
          line += "[[";
          for (std::size_t k = 0; k < shown.size(); ++k) AppendTextByte(line, shown, k, true);
          line += "|" + std::to_string(e.target) + "]]";
          from = words.end + 1;
        } else {
          AppendTextByte(line, text, e.offset, false);
          from = e.offset + 1;
        }
        break;
      }
      if (e.kind == format::TextEventKind::kSwitch && e.byte != format::kCrossRefSwitch) {
        line += '{';
        line += static_cast<char>('0' + e.byte);
        line += '}';
        continue;
      }
      AppendTextByte(line, text, e.offset, false);
    }
    // An end code before the text's last byte, or a code 4 cut by the end.
    if (walk.Stop() == format::TextStop::kEndCode ||
        walk.Stop() == format::TextStop::kCrossRefCut) {
      lineStart = false;
      AppendTextByte(line, text, walk.StopOffset(), false);
      from = walk.StopOffset() + 1;
    }
  }
  if (!line.empty()) endLine(true);
  return out;
}

void AppendListLines(std::string& out, const std::vector<std::uint16_t>& entries) {
  for (std::size_t k = 0; k < entries.size(); k += kListNumbersPerLine) {
    out += "@list";
    for (std::size_t j = k; j < entries.size() && j < k + kListNumbersPerLine; ++j)
      out += " " + std::to_string(entries[j]);
    out += '\n';
  }
}

// Writes a play file's source part by part, each error of it as it is met.
class SourceDump {
 public:
  SourceDump(std::span<const std::uint8_t> file, std::string& out, std::vector<std::string>& errors)
      : file_(file), image_(file), reader_(image_.Reader()), out_(out), errors_(errors) {}

  // Whether the header could be read, with an error saying why not; the
  // rest needs it.
  bool Opened();
  const format::PlayFileHeader& Header() const { return image_.Header(); }
  // The play's facts: its @title; a record the reader ignores is an error
  // and a comment.
  void WriteFacts();
  // The window width and name size; whether the names can be written.
  bool WriteValues();
  void WriteList();
  void WriteTopics(bool namesReadable);

 private:
  bool WriteValue(const std::string& field, const std::string& directive, unsigned value,
                  unsigned low, unsigned high, const std::string& lost);
  std::vector<std::uint16_t> ListEntries(bool& listReadable);
  std::span<const std::uint8_t> Name(std::uint16_t t);
  // Whether topic t was written with its text; when not, nothing was written.
  bool WriteText(std::uint16_t t, std::span<const std::uint8_t> name);

  std::span<const std::uint8_t> file_;
  format::PlayFileView image_;
  format::PlayReader reader_;
  std::string& out_;
  std::vector<std::string>& errors_;
  bool namesPastEnd_ = false;
  bool indexPastEnd_ = false;
};

bool SourceDump::Opened() {
  if (image_.Status().code == format::kShortHeader) {
    errors_.push_back("the file has " + std::to_string(file_.size()) + " bytes, fewer than the " +
                      std::to_string(format::kHeaderSize) + " of a header");
    return false;
  }
  if (image_.Status().code == format::kNotAPlayFile) {
    errors_.push_back("not a play file: the first four bytes are not \"TPH2\"");
    return false;
  }
  return true;
}

// A header value as its directive; one below what a source can give is
// left out, with an error and a comment in its place.
bool SourceDump::WriteValue(const std::string& field, const std::string& directive, unsigned value,
                            unsigned low, unsigned high, const std::string& lost) {
  if (value >= low) {
    out_ += "@" + directive + " " + std::to_string(value) + "\n";
    return true;
  }
  errors_.push_back(field + " " + std::to_string(value) + " is below " + std::to_string(low) +
                    "; " + lost);
  out_ += "@-- " + field + " " + std::to_string(value) + " cannot be written (" +
          std::to_string(low) + " to " + std::to_string(high) + ")\n";
  return false;
}

void SourceDump::WriteFacts() {
  const format::FactsReading facts = reader_.Facts();
  if (!facts.fault.empty()) {
    errors_.push_back("the play's facts are left out: " + facts.fault);
    out_ += "@-- the play's facts cannot be read: " + facts.fault + "\n";
    return;
  }
  if (!facts.facts.title.empty()) {
    const std::string& title = facts.facts.title;
    out_ += "@title " +
            NameSource({reinterpret_cast<const std::uint8_t*>(title.data()), title.size()}) + "\n";
  }
}

bool SourceDump::WriteValues() {
  const format::PlayFileHeader& h = image_.Header();
  WriteValue("windowWidth", "width", h.windowWidth, kMinWindowWidth, kMaxWindowWidth,
             "it is left out");
  return WriteValue("nameSize", "namesize", h.nameSize, kMinNameSize, kMaxNameSize,
                    "the names are left out");
}

// The list: every entry up to the last offered one or the last that is not
// the filler, whichever comes later, so that build gives the same table.
std::vector<std::uint16_t> SourceDump::ListEntries(bool& listReadable) {
  const format::PlayFileHeader& h = image_.Header();
  const std::uint16_t n = h.topicCount;
  std::vector<std::uint16_t> entries;
  std::size_t keep = std::min<std::size_t>(h.listCount, n);
  listReadable = true;
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t k32 = 1; k32 <= n; ++k32) {
    const auto k = static_cast<std::uint16_t>(k32);
    std::optional<std::uint16_t> t = image_.ListEntry(k);
    if (!t) {
      errors_.push_back("the topic list lies past the end of the file from entry " +
                        std::to_string(k));
      listReadable = false;
      break;
    }
    entries.push_back(*t);
    if (*t != kListFiller) keep = std::max<std::size_t>(keep, k);
  }
  entries.resize(std::min(keep, entries.size()));
  return entries;
}

void SourceDump::WriteList() {
  const format::PlayFileHeader& h = image_.Header();
  const std::uint16_t n = h.topicCount;
  bool listReadable = true;
  const std::vector<std::uint16_t> entries = ListEntries(listReadable);
  std::vector<std::uint16_t> written;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (entries[k] < 1 || entries[k] > n) {
      errors_.push_back("topic list entry " + std::to_string(k + 1) + " is topic " +
                        std::to_string(entries[k]) + ", outside 1 to " + std::to_string(n) +
                        "; it is left out");
      continue;
    }
    written.push_back(entries[k]);
  }
  AppendListLines(out_, written);
  if (h.listCount > n) {
    errors_.push_back("listCount " + std::to_string(h.listCount) + " is above topicCount " +
                      std::to_string(n) + "; it is left out");
  } else if (h.listCount > written.size()) {
    if (listReadable) {
      errors_.push_back("listCount " + std::to_string(h.listCount) +
                        " offers entries that are left out");
    }
  } else if (h.listCount != written.size()) {
    out_ += "@offer " + std::to_string(h.listCount) + "\n";
  }
}

// Topic t's name; none when the name table ends before its slot.
std::span<const std::uint8_t> SourceDump::Name(std::uint16_t t) {
  const std::uint8_t nameSize = image_.Header().nameSize;
  std::optional<std::span<const std::uint8_t>> slot = image_.NameSlot(t);
  if (!slot) {
    if (!namesPastEnd_) {
      errors_.push_back("the name table lies past the end of the file from topic " +
                        std::to_string(t));
      namesPastEnd_ = true;
    }
    return {};
  }
  if ((*slot)[0] > nameSize - 1) {
    errors_.push_back("topic " + std::to_string(t) + ": name length " + std::to_string((*slot)[0]) +
                      " is above nameSize - 1; the name is cut to " + std::to_string(nameSize - 1));
  }
  return format::SlotName(*slot);
}

bool SourceDump::WriteText(std::uint16_t t, std::span<const std::uint8_t> name) {
  const std::string label = "topic " + std::to_string(t) + ": ";
  std::optional<format::TopicIndexEntry> entry = reader_.IndexEntry(t);
  if (!entry) {
    if (!indexPastEnd_) {
      errors_.push_back("the topic index lies past the end of the file from topic " +
                        std::to_string(t) + "; those topics are written without text");
      indexPastEnd_ = true;
    }
    return false;
  }
  if (!entry->HasText()) return false;
  // The text its block holds, however small the header's bufferSize; an
  // empty block in the file holds an empty text.
  std::vector<std::uint8_t> decoded;
  const platform::Status load = reader_.LoadWholeText(t, decoded);
  if (!load.Ok() && (load.code != format::kEmptyBlock || entry->offset > file_.size())) {
    errors_.push_back(label + "its block (offset " + std::to_string(entry->offset) + ", length " +
                      std::to_string(entry->length) + ") lies past the end of the file (" +
                      std::to_string(file_.size()) + " bytes)");
    out_ += "@-- topic " + std::to_string(t) + " has a text that could not be read\n";
    return false;
  }
  auto last = std::find(decoded.rbegin(), decoded.rend(), format::kEndOfText);
  std::span<const std::uint8_t> text(decoded);
  if (last == decoded.rend()) {
    errors_.push_back(label + "its text has no end code");
  } else {
    text = text.first(static_cast<std::size_t>(decoded.rend() - last) - 1);
  }
  out_ += "@topic " + std::to_string(t);
  if (!name.empty()) out_ += " " + NameSource(name);
  out_ += "\n" + TextSource(text);
  return true;
}

void SourceDump::WriteTopics(bool namesReadable) {
  const std::uint16_t n = image_.Header().topicCount;
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t t32 = 1; t32 <= n; ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    const std::span<const std::uint8_t> name =
        namesReadable ? Name(t) : std::span<const std::uint8_t>();
    if (WriteText(t, name)) continue;
    // Topic n is written even without name or text, so that build counts n topics.
    if (!name.empty() || t == n) {
      out_ += "@name " + std::to_string(t);
      if (!name.empty()) out_ += " " + NameSource(name);
      out_ += "\n";
    }
  }
}

}  // namespace

bool DumpPlayFile(std::span<const std::uint8_t> file, std::string& source,
                  std::vector<std::string>& errors) {
  const std::size_t errorsBefore = errors.size();
  SourceDump dump(file, source, errors);
  if (!dump.Opened()) return false;
  if (dump.Header().topicCount == 0)
    errors.push_back("topicCount is 0: a source needs at least one topic");
  dump.WriteFacts();
  const bool namesReadable = dump.WriteValues();
  dump.WriteList();
  dump.WriteTopics(namesReadable);
  return errors.size() == errorsBefore;
}

}  // namespace scrtool
