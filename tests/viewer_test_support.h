// Shared by the page drawing, scene viewer and topic picker tests: small play
// files built from play sources, written into a temporary directory and
// opened, and the screen set up on the headless console.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_console.h"
#include "platform/memory_service.h"
#include "playfile/play_file.h"
#include "playfile/play_file_format.h"
#include "playfile/scene_viewer.h"
#include "playfile/viewer_keys.h"
#include "tui/command_keys.h"
#include "tui/pick_list.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace viewertest {

// ---- Building a play file from its source (temporary stand-in for the
// authoring tool's library; same contract as its BuildPlayFile). It encodes
// every text byte with the escape nibble, so the table is never needed.
inline bool BuildPlayFile(std::string_view source, std::string_view sourceName,
                          std::vector<std::uint8_t>& out, std::vector<std::string>& errors) {
  struct Topic {
    std::string name;
    bool hasText = false;
    std::string text;
  };
  struct PendingRef {
    int topic;
    std::size_t at;  // offset of the low target byte in that topic's text
    std::string target;
    int line;
  };
  out.clear();
  int width = 80;
  int nameSize = 0;  // 0: auto
  std::vector<int> list;
  int offer = -1;
  std::map<int, Topic> topics;
  std::vector<PendingRef> refs;
  int current = -1;
  int highest = 0;
  auto error = [&](int line, const std::string& message) {
    errors.push_back(std::string(sourceName) + ":" + std::to_string(line) + ": " + message);
  };
  auto trim = [](std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::istringstream in{std::string(source)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw[0] == '@' && !(raw.size() > 1 && raw[1] == '@')) {
      std::istringstream words(raw.substr(1));
      std::string directive;
      words >> directive;
      if (directive == "--") continue;
      if (directive == "width") {
        words >> width;
      } else if (directive == "namesize") {
        std::string v;
        words >> v;
        nameSize = v == "auto" ? 0 : std::stoi(v);
      } else if (directive == "list") {
        int t;
        while (words >> t) {
          list.push_back(t);
          highest = std::max(highest, t);
        }
      } else if (directive == "offer") {
        words >> offer;
      } else if (directive == "topic" || directive == "name") {
        int n = 0;
        words >> n;
        std::string rest;
        std::getline(words, rest);
        Topic& t = topics[n];
        t.name = trim(rest);
        t.hasText = directive == "topic";
        highest = std::max(highest, n);
        current = directive == "topic" ? n : -1;
      } else if (directive == "page") {
        if (current > 0) topics[current].text += '\x0C';
      } else {
        error(lineNo, "unknown directive " + directive);
      }
      continue;
    }
    if (current < 0) continue;
    std::string line = raw.size() > 1 && raw[0] == '@' ? raw.substr(1) : raw;
    std::string& text = topics[current].text;
    bool joinNext = false;
    if (!line.empty() && line.back() == '\\' && !(line.size() > 1 && line[line.size() - 2] == '\\')) {
      line.pop_back();
      joinNext = true;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        if (line[i + 1] == 'x' && i + 3 < line.size()) {
          text += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          text += line[++i];
        }
      } else if (c == '{' && i + 2 < line.size() && line[i + 2] == '}' && line[i + 1] >= '1' &&
                 line[i + 1] <= '3') {
        text += static_cast<char>(line[i + 1] - '0');
        i += 2;
      } else if (line.compare(i, 2, "[[") == 0) {
        const std::size_t close = line.find("]]", i + 2);
        if (close == std::string::npos) {
          error(lineNo, "unclosed cross-reference");
          break;
        }
        std::string inner = line.substr(i + 2, close - i - 2);
        std::string words = inner;
        std::string target = inner;
        if (auto bar = inner.find('|'); bar != std::string::npos) {
          words = inner.substr(0, bar);
          target = inner.substr(bar + 1);
        }
        text += '\x04';
        refs.push_back({current, text.size(), target, lineNo});
        text += std::string(2, '\0');
        text += '\x05';
        text += words;
        text += '\x05';
        i = close + 1;
      } else {
        text += c;
      }
    }
    if (!joinNext) text += '\r';
  }
  auto lower = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  for (const PendingRef& r : refs) {
    int target = -1;
    if (!r.target.empty() && std::all_of(r.target.begin(), r.target.end(), ::isdigit)) {
      target = std::stoi(r.target);
    } else {
      for (const auto& [n, t] : topics)
        if (lower(t.name) == lower(r.target)) target = n;
    }
    if (target < 0) {
      error(r.line, "no topic named " + r.target);
      continue;
    }
    topics[r.topic].text[r.at] = static_cast<char>(target & 0xFF);
    topics[r.topic].text[r.at + 1] = static_cast<char>(target >> 8);
  }
  if (!errors.empty()) return false;

  const int n = highest;
  if (nameSize == 0) {
    nameSize = 2;
    for (const auto& [num, t] : topics) nameSize = std::max<int>(nameSize, int(t.name.size()) + 1);
  }
  const std::size_t listAt = 28 + std::size_t(n) * std::size_t(nameSize + 6);
  std::size_t blocksAt = listAt + 2 * std::size_t(n);
  std::vector<std::uint8_t> f(blocksAt, 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    f[at] = std::uint8_t(v);
    f[at + 1] = std::uint8_t(v >> 8);
  };
  std::copy(playfile::kMagic, playfile::kMagic + 4, f.begin());
  put16(4, std::uint32_t(n));
  put16(8, std::uint32_t(offer >= 0 ? offer : int(list.size())));
  f[10] = std::uint8_t(nameSize);
  f[11] = std::uint8_t(width);
  for (int i = 0; i < 15; ++i) f[12 + i] = std::uint8_t('a' + i);
  std::size_t buffer = 1;
  for (int t = 1; t <= n; ++t) {
    const auto it = topics.find(t);
    const std::size_t slot = 28 + std::size_t(t - 1) * nameSize;
    const std::size_t index = 28 + std::size_t(n) * nameSize + std::size_t(t - 1) * 6;
    if (it != topics.end()) {
      const std::string& name = it->second.name;
      f[slot] = std::uint8_t(name.size());
      std::copy(name.begin(), name.end(), f.begin() + std::ptrdiff_t(slot + 1));
    }
    if (it == topics.end() || !it->second.hasText) {
      put16(index, 0xFFFF);
      put16(index + 2, 0xFFFF);
      continue;
    }
    std::string text = it->second.text;
    text += '\0';
    std::vector<std::uint8_t> nibbles;
    for (char ch : text) {
      const auto b = static_cast<std::uint8_t>(ch);
      nibbles.push_back(15);
      nibbles.push_back(b & 15);
      nibbles.push_back(b >> 4);
    }
    if (nibbles.size() % 2 != 0) nibbles.push_back(0);
    const std::size_t length = nibbles.size() / 2;
    const std::size_t offset = f.size();
    for (std::size_t i = 0; i < nibbles.size(); i += 2)
      f.push_back(std::uint8_t(nibbles[i] | (nibbles[i + 1] << 4)));
    put16(index, std::uint32_t(offset & 0xFFFF));
    put16(index + 2, std::uint32_t(offset >> 16));
    put16(index + 4, std::uint32_t(length));
    buffer = std::max({buffer, 2 * length, text.size() + 1});
  }
  put16(6, std::uint32_t(buffer));
  for (int k = 1; k <= n; ++k)
    put16(listAt + 2 * std::size_t(k - 1),
          std::uint32_t(k <= int(list.size()) ? list[std::size_t(k - 1)] : 1));
  out = std::move(f);
  return true;
}

// ---- Colours, with one legend letter each for attribute pictures.
inline constexpr playfile::ViewerColours kColours{
    0x1B,  // frame
    0x17,  // text
    0x1E,  // header
    0x70,  // selected cross-reference
    0x1F,  // cross-reference
    0x1C,  // emphasis 1
    0x1D,  // emphasis 2
    0x1A,  // emphasis 3
};
inline const platform::AttrLegend kLegend{
    {{0x1B, 'f'}, {0x17, 't'}, {0x1E, 'h'}, {0x70, 'S'}, {0x1F, 'w'}, {0x1C, '1'}, {0x1D, '2'}, {0x1A, '3'}}};

// Keys.
inline constexpr platform::KeyWord kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00,
                                   kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00,
                                   kF1 = 0x3B00, kAltF1 = 0x6800, kEsc = 0x1B, kEnter = 0x0D;

// A fixture with the screen, window, pick list and key services freshly set
// up, a temporary directory for play files, and the play files it opened
// closed again at the end.
class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetActiveConsole(&console);
    platform::Screen() = platform::ScreenBuffer{};
    tui::InitScreenService();
    tui::InitWindowService();
    tui::InitPickList();
    tui::ResetPickKeyTable();
    playfile::ResetViewerKeyTable();
    playfile::InitPlayFileService();
    tui::FrameChars = tui::kDefaultFrameChars;
    char pattern[] = "viewer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = std::filesystem::absolute(pattern);
  }
  void TearDown() override {
    for (playfile::PlayFile*& p : opened) playfile::ClosePlayFile(p);
    platform::SetMemoryLimit(SIZE_MAX);
    std::filesystem::remove_all(directory);
  }

  // The two rebindings that reading a play makes: Alt+F1 nothing, F1 back.
  static void RebindAsReadingAPlay() {
    ASSERT_TRUE(playfile::RebindViewerKey(0, 1, kAltF1, 0));
    ASSERT_TRUE(playfile::RebindViewerKey(playfile::kGoBack, 1, kF1, 0));
  }

  // Builds the source and opens it with the viewer window from (1, top) to
  // row `bottom`. Fails the test when either step fails.
  playfile::PlayFile* Open(std::string_view source, std::uint8_t top = 1, std::uint8_t bottom = 25,
                           std::uint8_t left = 1) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_TRUE(BuildPlayFile(source, "test.play", bytes, errors))
        << (errors.empty() ? "" : errors.front());
    return OpenBytes(bytes, top, bottom, left);
  }
  playfile::PlayFile* OpenBytes(const std::vector<std::uint8_t>& bytes, std::uint8_t top = 1,
                                std::uint8_t bottom = 25, std::uint8_t left = 1) {
    const std::string path = (directory / ("P" + std::to_string(opened.size()) + ".SCR")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    playfile::PlayFile* p = nullptr;
    EXPECT_EQ(playfile::OpenPlayFile(path, left, top, bottom, 80, kColours, p), 0);
    opened.push_back(p);
    return p;
  }

  platform::HeadlessConsole console;
  std::filesystem::path directory;
  std::vector<playfile::PlayFile*> opened;
};

inline const platform::ScreenBuffer& Shown(const platform::HeadlessConsole& c, int read) {
  return c.Presented().at(static_cast<std::size_t>(read));
}

}  // namespace viewertest
