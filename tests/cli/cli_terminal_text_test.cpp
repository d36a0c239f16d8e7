// What the terminal front end prints of outside text: control characters
// made visible, passwords in URLs masked, and widths in terminal columns.

#include <gtest/gtest.h>

#include <string>

#include "cli/TerminalText.h"

namespace {

TEST(TerminalTextTest, ControlsAreShownAndPasswordsMasked) {
  const std::pair<std::string, std::string> cases[] = {
      {"Take Five", "Take Five"},
      {"\x1b]0;owned\x07title", "\\x1b]0;owned\\x07title"},  // OSC retitling, BEL
      {"ok\rFAKE\n\t\x7f", "ok\\x0dFAKE\\x0a\\x09\\x7f"},    // CR, LF, tab, DEL
      {"\xc2\x9b"
       "2J \xc2\x85",
       "\\u009b2J \\u0085"},  // C1 as UTF-8
      {"\x9b"
       "2J \xe2\x9b",
       "\\x9b2J \xe2\\x9b"},                                     // C1 as lone bytes
      {"\xc2\xa0\xe3\x81\x82\xff", "\xc2\xa0\xe3\x81\x82\xff"},  // other text as it is
      {"http://user:secret@host/a", "http://user:***@host/a"},
      {"ftp://u:p@h http://h/x@y http://a:b:c@d:8/",
       "ftp://u:***@h http://h/x@y http://a:***@d:8/"},
      {"http://user@host/ me@home", "http://user@host/ me@home"},
      {"https://u:p%40ss@h?q", "https://u:***@h?q"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(TerminalSafe(text), shown) << text;
  EXPECT_EQ(TerminalSafe("0004\nIs download continued? \x1b", LineFeeds::Keep),
            "0004\nIs download continued? \\x1b");
}

TEST(TerminalTextTest, ColumnsCountWideCharactersTwice) {
  const std::string kana = "\xe3\x81\x82";  // あ
  EXPECT_EQ(TerminalColumns("abc"), 3u);
  EXPECT_EQ(TerminalColumns(kana + "a\xff"), 4u);
  EXPECT_EQ(TerminalColumns("\xef\xbd\xb1"), 1u);  // half-width katakana
  EXPECT_EQ(TerminalPrefix(kana + kana + "a", 3), kana);
  EXPECT_EQ(TerminalPrefix(kana + kana + "a", 5), kana + kana + "a");
  EXPECT_EQ(TerminalPrefix("ab", 0), "");
}

}  // namespace
