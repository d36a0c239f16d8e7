// tunefetch-cli as a user runs it: a copy of the program folder with its own
// settings file, a real list, the local test server and the player double;
// its output, exit statuses, Ctrl-C in every phase, and what a hostile list
// can put on the terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PlayerDouble.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A link to the built program in a folder of its own: the program folder,
    // and so the settings file, is the link's folder, not build/bin.
    std::filesystem::create_hard_link(std::string(TF_PROGRAM_DIR) + "/tunefetch-cli",
                                      program / "tunefetch-cli");
    WriteSettings();
  }

  // The program's settings; `general` adds lines to its GENERAL section.
  void WriteSettings(const std::string& general = {}) {
    WriteFileText(
        program / "tunefetch.ini",
        "[GENERAL]\nLANGUAGE=English\n" + general +
            "[SITE]\nPROXY_MODE=0\n[PLAY]\nAUTO_CLEAR=0\n[CACHE]\nSAVE_DIR=" + save.Path() + "/\n");
  }

  std::string List(const std::string& lines, const std::string& name = "list.mpq") {
    const std::string path = save / name;
    WriteFileText(path, "//!baseurl " + server.Url("/") + "\n" + lines);
    return path;
  }

  // Starts the program with standard output in a file; returns its pid.
  pid_t Start(const std::vector<std::string>& arguments) {
    return StartProgram(program / "tunefetch-cli", arguments, save / "out.txt");
  }
  int Run(const std::vector<std::string>& arguments) {
    return WaitForChildExit(Start(arguments), 20s);
  }
  std::string Output() const { return ReadFileText(save / "out.txt"); }

  // Runs the program on a pseudo-terminal 160 columns wide and returns all
  // it wrote there; sends SIGINT once `interruptAt` has been written.
  std::string RunOnTerminal(const std::vector<std::string>& arguments, int expectedStatus,
                            const std::string& interruptAt = {}) {
    std::vector<char*> argv{const_cast<char*>("tunefetch-cli")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string path = program / "tunefetch-cli";
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 160;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid == 0) {
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    std::string output;
    bool interrupted = false;
    for (const auto end = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < end;) {
      pollfd ready{terminal, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t count = read(terminal, buffer, sizeof buffer);
      if (count <= 0) break;  // the program has gone and closed its side
      output.append(buffer, static_cast<std::size_t>(count));
      if (!interruptAt.empty() && !interrupted && output.find(interruptAt) != std::string::npos) {
        interrupted = kill(pid, SIGINT) == 0;
      }
    }
    close(terminal);
    EXPECT_EQ(WaitForChildExit(pid, 5s), expectedStatus) << output;
    return output;
  }

  // True once process `pid` holds `path` open.
  static bool HoldsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
      if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
    return false;
  }

  ScratchFolder program;
  ScratchFolder save;
  TestHttpServer server;
};

TEST_F(CliTest, ListBecomesStoredFilesAndPlaylistEntries) {
  PlayerDouble player({.logPath = save / "player.log"});
  server.SetReply(PatternReply(20000));
  WriteFileText(save / "b.mp3", "present already");
  EXPECT_EQ(Run({"--quiet", List("a.mp3\nb.mp3\n")}), 0);
  EXPECT_EQ(Output(), "fetched " + (save / "a.mp3") + "\npresent " + (save / "b.mp3") + "\n");
  EXPECT_EQ(ReadFileText(save / "a.mp3"), PatternBody(20000));
  int added = 0;
  for (const std::string& line : player.LogLines())
    added += line.find("kind=100") != std::string::npos;
  EXPECT_EQ(added, 2);
}

TEST_F(CliTest, FilesFetchedAtOnceArePrintedInListOrder) {
  WriteSettings("CONNECTIONS=4\n");
  // The first file pauses mid-body, so the others finish before it.
  server.SetReplyFor("/a.mp3", PatternReply(20000, TestHttpReply::Failure::PauseInBody));
  server.SetReply(PatternReply(20000));
  EXPECT_EQ(Run({"--quiet", List("a.mp3\nb.mp3\nc.mp3\n")}), 0);
  EXPECT_EQ(Output(), "fetched " + (save / "a.mp3") + "\nfetched " + (save / "b.mp3") +
                          "\nfetched " + (save / "c.mp3") + "\n");
  EXPECT_EQ(server.PeakOpenConnections(), 3u);
}

TEST_F(CliTest, SaveFolderOptionIsUsedButNeverWritten) {
  ScratchFolder other;
  server.SetReply(PatternReply(20000));
  EXPECT_EQ(Run({"--save-dir", other.Path(), List("a.mp3\n")}), 0);
  EXPECT_TRUE(FileExists(other / "a.mp3"));
  EXPECT_EQ(ReadFileText(program / "tunefetch.ini").find(other.Path()), std::string::npos);
}

TEST_F(CliTest, ExitStatuses) {
  TestHttpReply missing;
  missing.status = 404;
  server.SetReplyFor("/gone.mp3", missing);
  server.SetReply(PatternReply(20000));
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{List("gone.mp3\na.mp3\n", "gone.mpq")}, 1},
      {{save / "no-such-list.mpq"}, 2},
      {{}, 2},
      {{"--frobnicate", List("a.mp3\n")}, 2},
      {{"--help"}, 0},
      {{"\"" + List("a.mp3\n", "my list.mpq") + "\""}, 0},  // quoted as a file manager passes it
      {{"/dev/zero"}, 2},                                   // a device is no list: it never ends
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.arguments), c.status) << (c.arguments.empty() ? "" : c.arguments[0]) << "\n"
                                          << Output();
  }
}

// A failed item gets one line that names it and says why; what the server
// wrote is shown with its control characters made visible.
TEST_F(CliTest, FailedItemIsReportedWithItsReason) {
  struct Case {
    std::string reason;  // the status line's phrase the server sends
    std::string shown;
  };
  const Case cases[] = {{"Not Found", "Not Found"}, {"Not\x1b[2JFound", "Not\\x1b[2JFound"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TestHttpReply missing;
    missing.status = 404;
    missing.reason = c.reason;
    server.SetReply(missing);
    EXPECT_EQ(Run({"--quiet", List("a.mp3\n")}), 1);
    EXPECT_NE(Output().find("tunefetch-cli: a (" + server.Url("/a.mp3") + "): HTTP 404 " + c.shown +
                            "\n"),
              std::string::npos)
        << Output();
  }
}

TEST_F(CliTest, InterruptStopsAtOnceAndLeavesNoPartFile) {
  WriteSettings("RESUME=0\n");  // so nothing of the file stays
  server.SetReply(PatternReply(1 << 20, TestHttpReply::Failure::StallInBody));
  for (int signal : {SIGINT, SIGTERM}) {
    const pid_t pid = Start({"--quiet", List("slow.mp3\n")});
    ASSERT_TRUE(WaitUntil([&] { return FileExists(save / "slow.mp3.part"); }));
    kill(pid, signal);
    EXPECT_EQ(WaitForChildExit(pid, 5s), 128 + signal);
    EXPECT_FALSE(FileExists(save / "slow.mp3.part"));
    EXPECT_FALSE(FileExists(save / "slow.mp3"));
  }
}

// A run killed in the middle of a file, or interrupted (the terminal's Stop),
// leaves what it had written; the next run of the list asks only for the
// rest and ends with the exact file.
TEST_F(CliTest, RunAfterAKillOrInterruptContinuesTheFile) {
  TestHttpReply reply = PatternReply(1 << 20, TestHttpReply::Failure::StallInBody, 600000);
  reply.headers.push_back("ETag: \"v1\"");
  reply.ranges = TestHttpReply::Ranges::Honour;  // a ranged reply is never cut off
  server.SetReply(reply);
  const std::string list = List("slow.mp3\n");
  const std::string part = save / "slow.mp3.part";
  struct Case {
    int signal;
    int status;  // of the interrupted run
  };
  for (const Case& c : {Case{SIGKILL, -1}, Case{SIGINT, 128 + SIGINT}}) {
    SCOPED_TRACE(c.signal);
    std::filesystem::remove(save / "slow.mp3");
    const std::size_t before = server.RequestCount();
    const pid_t pid = Start({"--quiet", list});
    ASSERT_TRUE(WaitUntil([&] {
      std::error_code error;
      return std::filesystem::file_size(part, error) >= 64 * 1024 && !error;
    }));
    kill(pid, c.signal);
    EXPECT_EQ(WaitForChildExit(pid, 5s), c.status);
    const std::uintmax_t kept = std::filesystem::file_size(part);

    EXPECT_EQ(Run({"--quiet", list}), 0) << Output();
    EXPECT_EQ(ReadFileText(save / "slow.mp3"), PatternBody(1 << 20));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size() - before, 2u);
    EXPECT_NE(requests.back().find("Range: bytes=" + std::to_string(kept - kept % 1024) + "-\r\n"),
              std::string::npos)
        << requests.back();
  }
}

// A list is read until it ends, which a pipe may never do: Ctrl-C and
// SIGTERM end the reading as they end a transfer, and endless refused lines
// are counted rather than printed.
TEST_F(CliTest, SignalsEndTheReadingOfAList) {
  const std::string fifo = save / "list.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    bool endlessWriter;  // or no writer at all
    int signal;
  };
  for (const Case& c : {Case{false, SIGINT}, Case{false, SIGTERM}, Case{true, SIGTERM}}) {
    const pid_t pid = Start({fifo});
    EXPECT_TRUE(WaitUntil([&] { return HoldsOpen(pid, fifo); })) << Output();
    pid_t writer = -1;
    if (c.endlessWriter) {
      writer = StartProgram("/bin/sh", {"-c", "exec yes '' > " + fifo}, save / "writer.txt");
      EXPECT_TRUE(
          WaitUntil([&] { return Output().find(":10: names no file") != std::string::npos; }));
    }
    kill(pid, c.signal);
    EXPECT_EQ(WaitForChildExit(pid, 5s), 128 + c.signal) << Output();
    if (c.endlessWriter) {
      WaitForChildExit(writer, 5s);
      const std::string output = Output();
      std::size_t reported = 0;
      for (std::size_t at = output.find("names no file"); at != std::string::npos;
           at = output.find("names no file", at + 1))
        ++reported;
      EXPECT_EQ(reported, 10u) << output.substr(0, 2000);
      EXPECT_NE(output.find("more lines not queued"), std::string::npos) << output.substr(0, 2000);
    }
  }
}

// Titles, paths, list names and URLs come from outside; none of them may
// put a control character on the terminal or show a password.
TEST_F(CliTest, HostileListCannotControlTheTerminal) {
  std::string baseUrl = server.Url("/");
  baseUrl.insert(baseUrl.find("//") + 2, "user:secret@");
  const std::string hostile = "\x1b]0;PWNED\x07\rFAKE\x7f";
  server.SetReplyFor("/slow.mp3", PatternReply(1 << 20, TestHttpReply::Failure::StallInBody, 1000));
  TestHttpReply missing;
  missing.status = 404;
  server.SetReplyFor("/gone.mp3", missing);
  server.SetReply(PatternReply(20000));
  const auto list = [&](const std::string& name, const std::string& lines) {
    WriteFileText(save / name, "//!baseurl " + baseUrl + "\n" + lines);
    return save / name;
  };
  std::string output = RunOnTerminal({list("stall.mpq", "slow.mp3|1048576|" + hostile + "\n")},
                                     128 + SIGINT, "PWNED");
  output += RunOnTerminal({list("l\x1b[2J\xc2\x9b"
                                "31m\x9b"
                                "2Jist.mpq",
                                "e\x1b[1Ax.mp3\n\ngone.mp3\n")},
                          1);

  EXPECT_TRUE(FileExists(save / "e\x1b[1Ax.mp3"));  // the file keeps its real name
  for (const std::string& shown :
       {std::string("\\x1b]0;PWNED\\x07\\x0dFAKE\\x7f"), std::string("fetched  e\\x1b[1Ax"),
        std::string("l\\x1b[2J\\u009b31m\\x9b2Jist.mpq:3: names no file"),
        std::string("first http://user:***@127.0.0.1"), std::string("file 1 of 1  "),
        std::string(" of 1.0 MiB")})
    EXPECT_NE(output.find(shown), std::string::npos) << shown << "\n" << output;
  EXPECT_EQ(output.find("secret"), std::string::npos) << output;
  // The program's own controls are line starts and "erase to the end of the
  // line"; the terminal adds CR before LF. Nothing else may be left.
  std::string rest = output;
  for (std::size_t at; (at = rest.find("\x1b[K")) != std::string::npos;) rest.erase(at, 3);
  for (const char forbidden : {'\x1b', '\x07', '\x7f', '\x9b'})
    EXPECT_EQ(rest.find(forbidden), std::string::npos) << static_cast<int>(forbidden) << "\n"
                                                       << output;
  EXPECT_EQ(rest.find("\rFAKE"), std::string::npos);
}

}  // namespace
