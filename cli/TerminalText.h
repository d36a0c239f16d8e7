#pragma once
// Text from outside (a list, a file name, a server, the command line) made
// fit for a terminal, and measured in the terminal's columns. A list must not
// be able to retitle, clear or move about the user's terminal, nor fake
// lines; a password in a URL is never shown.

#include <cstddef>
#include <string>
#include <string_view>

enum class LineFeeds { Escape, Keep };

// `text` with the password of every URL in it ("scheme://user:password@host")
// masked as "***", and every control character written out visibly: C0 and
// DEL as "\x1b", the C1 controls U+0080-U+009F as "\u009b" where they are
// UTF-8 and as "\x9b" where those bytes stand alone. With LineFeeds::Keep a
// line feed stays one (for the program's own multi-line messages). Other
// bytes are kept as they are, so that a file's name reads as on disk.
std::string TerminalSafe(std::string_view text, LineFeeds lineFeeds = LineFeeds::Escape);

// The columns that safe `text` takes: East Asian wide characters take two,
// every other character (and every byte that is not UTF-8) one. Errs on the
// wide side, so that a line measured to fit never wraps.
std::size_t TerminalColumns(std::string_view text);

// The longest prefix of safe `text` that takes at most `columns` columns and
// ends at a character boundary.
std::string_view TerminalPrefix(std::string_view text, std::size_t columns);
