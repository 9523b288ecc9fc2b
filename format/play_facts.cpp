/*
 * Reads the optional record of facts that follows the tables. ReadPlayFacts checks the flag, the
 * magic and that the record's last byte can be read, and only then lets the parser walk the facts.
 * The parser counts from the first fact, and its Read turns that into a file offset. A fault found
 * on the walk discards what was already gathered.
 */
#include "format/play_facts.h"

#include <array>
#include <cstring>
#include <vector>

#include "format/byte_cursor.h"
#include "format/play_file_format.h"

namespace format {
namespace {

// The facts' bytes, read one fact at a time from the file: only the head of
// a fact and a known fact's own bytes are read.
class FactsParser {
 public:
  FactsParser(const BlockSource& source, std::uint64_t start, std::uint64_t size)
      : source_(source), start_(start), size_(size) {}

  // The facts, or the fault that makes the record ignored.
  std::string Parse(PlayFacts& facts) {
    std::uint64_t at = 0;
    // `at` never passes size_, so the subtractions below cannot wrap. With size_ 10 and a title of
    // 7 bytes, the head moves `at` to 3, 7 is not above 10 - 3, and `at` ends at 10. One or two
    // bytes left over are a fault, being too few for a head.
    while (at < size_) {
      if (size_ - at < kFactHeadSize) return "a fact's head passes the end of the facts";
      std::array<std::uint8_t, kFactHeadSize> head{};
      if (!Read(at, head)) return "the file ends inside the play's facts";
      ByteCursor in(head);
      const std::uint8_t key = *in.U8();
      const std::uint16_t length = *in.U16Le();
      at += kFactHeadSize;
      if (length > size_ - at)
        return "the fact of key " + std::to_string(key) + " passes the end of the facts";
      if (key == kFactTitle) {
        // A title already filled in marks the key as seen, which works because an empty title is
        // refused.
        if (!facts.title.empty()) return "the title is recorded twice";
        if (length == 0) return "the title is empty";
        std::vector<std::uint8_t> title(length);
        if (!Read(at, title)) return "the file ends inside the play's facts";
        facts.title.assign(title.begin(), title.end());
      }
      at += length;
    }
    return {};
  }

  // True when the facts' last byte lies in the file.
  bool EndsInTheFile() const {
    std::array<std::uint8_t, 1> last{};
    // Without facts there is no last byte, and size_ - 1 would wrap.
    return size_ == 0 || Read(size_ - 1, last);
  }

 private:
  bool Read(std::uint64_t at, std::span<std::uint8_t> into) const {
    const std::uint64_t offset = start_ + at;
    // The sum is made in 64 bits, so it cannot wrap. The second test keeps the cast below from
    // cutting the offset short.
    if (offset + into.size() > kLongestPlayFile || offset > 0xFFFFFFFFu) return false;
    return source_.Read(static_cast<std::uint32_t>(offset), into).Ok();
  }

  const BlockSource& source_;
  std::uint64_t start_;  // of the first fact
  std::uint64_t size_;
};

}  // namespace

FactsReading ReadPlayFacts(const BlockSource& source, const PlayFileHeader& header) {
  FactsReading reading;
  if ((header.flags & kFlagPlayFacts) == 0) return reading;
  reading.recorded = true;
  const std::uint32_t at = TablesEnd(header);
  std::array<std::uint8_t, kFactsHeadSize> head{};
  if (!source.Read(at, head).Ok()) {
    reading.fault = "the file ends before the play's facts";
    return reading;
  }
  if (std::memcmp(head.data(), kFactsMagic, sizeof kFactsMagic) != 0) {
    reading.fault = "the bytes after the tables are not \"FACT\"";
    return reading;
  }
  ByteCursor in(head);
  in.Seek(sizeof kFactsMagic);
  const std::uint32_t size = *in.U32Le();
  FactsParser parser(source, std::uint64_t{at} + kFactsHeadSize, size);
  if (!parser.EndsInTheFile()) {
    reading.fault = "the play's facts pass the end of the file";
    return reading;
  }
  reading.fault = parser.Parse(reading.facts);
  // Parse may have stored a title before it met a later fault.
  if (!reading.fault.empty())
    reading.facts = {};
  else
    reading.size = std::uint64_t{kFactsHeadSize} + size;
  return reading;
}

}  // namespace format
