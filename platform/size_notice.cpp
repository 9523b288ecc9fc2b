#include "platform/size_notice.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// Splits the text at blanks into lines of at most `width` characters; a
// word longer than that is cut.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (static_cast<int>(word.size()) > width) {
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (word.empty()) continue;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool FitsScreen(TerminalSize size) {
  return size.columns >= ScreenColumns && size.rows >= ScreenRows;
}

ScreenBuffer SizeNotice(TerminalSize size) {
  const int columns = std::clamp(size.columns, 1, ScreenColumns);
  const int rows = std::clamp(size.rows, 1, ScreenRows);
  const std::string text = "This window is " + std::to_string(size.columns) + " x " +
                           std::to_string(size.rows) + "; playreader needs " +
                           std::to_string(ScreenColumns) + " x " + std::to_string(ScreenRows) + ".";
  std::vector<std::string> lines = WrapWords(text, columns);
  if (static_cast<int>(lines.size()) > rows) lines.resize(rows);

  ScreenBuffer notice;
  notice.cursorShape = CursorShape::Hidden;
  const int top = 1 + (rows - static_cast<int>(lines.size())) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = 1 + (columns - static_cast<int>(lines[i].size())) / 2;
    for (std::size_t k = 0; k < lines[i].size(); ++k)
      notice.At(left + static_cast<int>(k), top + static_cast<int>(i)).ch =
          static_cast<std::uint8_t>(lines[i][k]);
  }
  return notice;
}

}  // namespace platform
