#include "tui/search_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_tables.h"
#include "test_support.h"

namespace {

using platform::KeyWord;

std::string Row(const platform::ScreenBuffer& b, int row, int left, int width) {
  std::string s;
  for (int c = left; c < left + width; ++c) s += static_cast<char>(b.At(c, row).ch);
  return s;
}

class SearchPrompt : public testsupport::HeadlessScreenTest {
 protected:
  const tui::PromptPlace place{25, 3, 12, 0x1F};
  std::optional<std::string> Read(const std::vector<KeyWord>& keys,
                                  const tui::SearchHistory& history = {}) {
    console.AddKeys(keys);
    screen.WriteAt(std::string(80, '='), 25, 1, 0x07);
    return tui::ReadSearchText(screen, place, history);
  }
};

TEST_F(SearchPrompt, TypingEditsTheTextAndEnterGivesIt) {
  const KeyWord bs = platform::key_tables::kBackspaceKey;
  EXPECT_EQ(Read({'s', 'a', 'x', bs, 'l', 't', platform::kKeyEnter}), "salt");
  EXPECT_EQ(Row(AtRead(0), 25, 3, 12), "/           ");
  // Read i shows the screen before key i takes effect: at read 3 the backspace is still to come,
  // so the x is there.
  EXPECT_EQ(Row(AtRead(3), 25, 3, 12), "/sax        ");
  EXPECT_EQ(Row(AtRead(4), 25, 3, 12), "/sa         ");
  EXPECT_EQ(Row(AtRead(6), 25, 3, 12), "/salt       ");
  // Left column 3, plus the slash and four letters, puts the cursor at column 8.
  EXPECT_EQ(AtRead(6).cursorColumn, 3 + 5);
  EXPECT_EQ(AtRead(6).At(3, 25).attr, 0x1F);
  // The line is as it was once the prompt is gone.
  EXPECT_EQ(Row(screen.Buffer(), 25, 1, 80), std::string(80, '='));
}

TEST_F(SearchPrompt, EscCancelsCtrlUClearsAndALongTextShowsItsEnd) {
  EXPECT_EQ(Read({'a', 'b', platform::kKeyEsc}), std::nullopt);
  // Enter on cleared text gives an empty string, distinct from the nullopt of Esc.
  EXPECT_EQ(Read({'a', platform::CtrlKey('U'), platform::kKeyEnter}), "");
  const std::string longText = "abcdefghijklmnop";
  std::vector<KeyWord> keys(longText.begin(), longText.end());
  keys.push_back(platform::kKeyEnter);
  EXPECT_EQ(Read(keys), longText);
  // Of 12 columns the slash takes one and the cursor one, leaving the last ten of 16 letters, g to
  // p.
  EXPECT_EQ(Row(console.Presented().back(), 25, 3, 12),
            "/ghijklmnop ");  // the last column for the cursor
}

TEST_F(SearchPrompt, UpAndDownRecallEarlierSearches) {
  tui::SearchHistory history;
  history.Add("one");
  history.Add("two");
  history.Add("two");  // a repeat next to itself is kept once
  ASSERT_EQ(history.Entries().size(), 2u);
  using platform::kKeyDown;
  using platform::kKeyUp;
  EXPECT_EQ(Read({'x', kKeyUp, platform::kKeyEnter}, history), "two");
  // The third Up has no older entry to go to and stays on the oldest.
  EXPECT_EQ(Read({'x', kKeyUp, kKeyUp, kKeyUp, platform::kKeyEnter}, history), "one");
  // Down past the newest entry brings back the typed text.
  EXPECT_EQ(Read({'x', kKeyUp, kKeyDown, platform::kKeyEnter}, history), "x");
}

// Typed as a terminal sends them: a letter without a glyph is written as its
// base letters, a typographic dash as its plain form, and a character with
// neither ends the prompt, given back to be said.
TEST_F(SearchPrompt, ACharacterWithoutAGlyphIsWrittenAsItsFormOrEndsThePrompt) {
  char32_t withoutForm = 0;
  console.AddTypedText("\xc5\x92uvre \xe2\x80\x94 ZO\xc3\x8b");  // Œuvre — ZOË
  console.AddKeys({platform::kKeyEnter});
  EXPECT_EQ(tui::ReadSearchText(screen, place, {}, '/', &withoutForm), "OEuvre -- ZOE");
  EXPECT_EQ(withoutForm, 0u);
  console.AddTypedText("a\xd0\xb6");  // aж
  console.AddKeys({'b', platform::kKeyEnter});
  EXPECT_EQ(tui::ReadSearchText(screen, place, {}, '/', &withoutForm), std::nullopt);
  EXPECT_EQ(withoutForm, U'\x436');
  EXPECT_EQ(console.KeysLeft(), 2u);  // the prompt ended at the character
}

}  // namespace
