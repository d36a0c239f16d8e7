// One transfer attempt against the local test server: results, status texts,
// shared fields, the request bytes, and what is left on disk.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/MessageCatalog.h"
#include "config/Settings.h"
#include "core/DownloadCore.h"
#include "core/HttpFetch.h"
#include "core/SiteOrigin.h"
#include "core/TransferEngine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestHttpServer.h"

namespace {

using namespace std::chrono_literals;
using Failure = TestHttpReply::Failure;

// Records the status texts as they are set and the message boxes asked for.
// Can clear the run flag the moment a given status appears.
class RecordingObserver : public DownloadObserver {
 public:
  explicit RecordingObserver(CDownloadCore& app) : m_app(app) {}

  void DrawCurrentFilePanel() override {}
  void DrawStatusPanel() override {
    const std::string status = m_app.GetStatusText();
    if (status == stopAtStatus) m_app.m_bRunning = false;
    std::lock_guard lock(m_mutex);
    m_statuses.push_back(status);
  }
  void DrawProgressPanel() override {}
  void DrawIndicatorPanel() override {}
  void OnItemAppended() override {}
  void OnHeadItemRemoved() override {}
  void SetTrayTip(const std::string&) override {}
  void RequestClose() override {}
  MessageAnswer ShowMessageBox(const std::string& text, MessageButtons) override {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(text);
    return MessageAnswer::Ok;
  }

  std::vector<std::string> Statuses() const {
    std::lock_guard lock(m_mutex);
    return m_statuses;
  }
  std::vector<std::string> Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }

  std::string stopAtStatus;  // set before the transfer starts

 private:
  CDownloadCore& m_app;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_statuses;
  std::vector<std::string> m_messages;
};

TestHttpReply Body(std::string body, int status = 200) {
  TestHttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

TestHttpReply Pattern(std::uint64_t size, Failure failure = Failure::None, std::uint64_t at = 0) {
  TestHttpReply reply;
  reply.patternBytes = size;
  reply.failure = failure;
  reply.failureOffset = at;
  return reply;
}

class HttpFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSettingInt("SITE", "PROXY_MODE", 0);
    WriteSetting("SITE", "URL", server.Url("/"));  // the stored credentials' server
    // What is left of a failed transfer without resuming; resuming has tests of its own.
    WriteSettingInt("GENERAL", "RESUME", 0);
    app.SetObserver(observer);
    app.m_bRunning = true;
    item.m_strUrl = server.Url("/music/a.mp3");
    item.m_strLocalPath = saveFolder / "a.mp3";
  }

  int Fetch() { return FetchItem(app, item, limits); }
  // An attempt through the engine the test keeps, as the worker makes them.
  int FetchWithEngine() { return FetchItem(app, item, engine, limits); }

  std::future<int> FetchInBackground() {
    return std::async(std::launch::async, [this] { return FetchItem(app, item, limits); });
  }

  // Names of the files in the save folder: the fetched file and any leftover.
  std::vector<std::string> SavedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saveFolder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::string OnlyRequest() const {
    const std::vector<std::string> requests = server.Requests();
    return requests.size() == 1 ? requests[0]
                                : "(" + std::to_string(requests.size()) + " requests)";
  }

  std::string HostLine() const {
    return "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
  }

  ScratchProgramFolder programFolder;
  ScratchFolder saveFolder;
  TestHttpServer server;
  CDownloadCore app;
  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(app);
  CDownloadItem item;
  CTransferEngine engine;
  // Short enough that a fault shows as a failure, not as a hung test.
  TransferLimits limits{.connectTimeout = 5s, .stallTimeout = 5s, .runFlagPoll = 100ms};
};

TEST_F(HttpFetchTest, StoresBodyOfExactlyTheMinimumSize) {
  server.SetReply(Pattern(10000));

  EXPECT_EQ(Fetch(), FETCH_OK);
  EXPECT_EQ(ReadFileText(item.m_strLocalPath), PatternBody(10000));
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(observer->Statuses(), (std::vector<std::string>{"WAIT", "OK"}));
  EXPECT_EQ(app.m_nBytesReceived, 10000);
  EXPECT_TRUE(app.m_bDataArrived);
  EXPECT_EQ(app.m_nPhase, PHASE_IDLE);
}

TEST_F(HttpFetchTest, LargeBodyArrivesIntactWhateverTheServersChunks) {
  const std::uint64_t size = 3 * 1024 * 1024 + 517;
  // All at once, and in two arrivals that part in the middle of a block.
  for (const TestHttpReply& reply : {Pattern(size), Pattern(size, Failure::PauseInBody, 1500)}) {
    std::filesystem::remove(item.m_strLocalPath);
    server.SetReply(reply);
    EXPECT_EQ(Fetch(), FETCH_OK);
    EXPECT_TRUE(ReadFileText(item.m_strLocalPath) == PatternBody(size));
    EXPECT_EQ(app.m_nBytesReceived, static_cast<std::int32_t>(size));
  }
}

TEST_F(HttpFetchTest, BodyOneByteShortOfTheMinimumIsDeleted) {
  server.SetReply(Pattern(9999));

  EXPECT_EQ(Fetch(), FETCH_TOO_SHORT);
  EXPECT_TRUE(SavedFiles().empty());
  EXPECT_EQ(app.GetStatusText(), "ERR");
  EXPECT_EQ(app.m_nPhase, PHASE_IDLE);
}

TEST_F(HttpFetchTest, StatusBelow300IsAcceptedAndRedirectsAreNotFollowed) {
  server.SetReply(Body(PatternBody(10000), 299));
  EXPECT_EQ(Fetch(), FETCH_OK);

  for (const int status : {301, 302, 404}) {
    SCOPED_TRACE(status);
    std::filesystem::remove(item.m_strLocalPath);
    const std::size_t before = server.RequestCount();
    TestHttpReply redirect = Body(PatternBody(10000), status);
    redirect.headers = {"Location: " + server.Url("/elsewhere.mp3")};
    server.SetReply(redirect);

    EXPECT_EQ(Fetch(), FETCH_HTTP_ERROR);
    EXPECT_EQ(server.RequestCount(), before + 1);
    EXPECT_TRUE(SavedFiles().empty());
    EXPECT_EQ(app.GetStatusText(), "ERR");
  }
}

TEST_F(HttpFetchTest, UnusableUrlsAreRefusedBeforeAnythingIsSent) {
  server.SetReply(Pattern(10000));
  const std::string port = std::to_string(server.Port());
  const std::vector<std::string> urls = {"music/a.mp3", "ftp://127.0.0.1:" + port + "/a.mp3",
                                         "http://", "http://127.0.0.1:99999/a.mp3"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    item.m_strUrl = url;
    EXPECT_EQ(Fetch(), FETCH_BAD_URL);
    EXPECT_EQ(app.GetStatusText(), "ERR");
  }
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_TRUE(SavedFiles().empty());
  // The URL is checked before the attempt counts as connecting.
  for (const std::string& status : observer->Statuses()) EXPECT_EQ(status, "ERR");
}

TEST_F(HttpFetchTest, RequestCarriesExactlyTheFixedHeaders) {
  server.SetReply(Pattern(10000));
  item.m_strUrl = server.Url("/music/a%20b.mp3?x=1&y=%7E");

  EXPECT_EQ(Fetch(), FETCH_OK);
  EXPECT_EQ(OnlyRequest(), "GET /music/a%20b.mp3?x=1&y=%7E HTTP/1.1\r\n" + HostLine() +
                               "Accept: text/*\r\nUser-Agent: Tunefetch\r\n\r\n");
}

TEST_F(HttpFetchTest, PathAndQueryGoOutVerbatim) {
  server.SetReply(Pattern(10000));
  // Dot segments, encoded slashes and letters stay; the fragment and the
  // user part of the URL never reach the server.
  item.m_strUrl = "http://someone:secret@127.0.0.1:" + std::to_string(server.Port()) +
                  "/a/./b/../c%2Fd%7e/%41.mp3?q=../x&r=%2e#part";

  EXPECT_EQ(Fetch(), FETCH_OK);
  EXPECT_EQ(OnlyRequest(), "GET /a/./b/../c%2Fd%7e/%41.mp3?q=../x&r=%2e HTTP/1.1\r\n" + HostLine() +
                               "Accept: text/*\r\nUser-Agent: Tunefetch\r\n\r\n");
}

TEST_F(HttpFetchTest, ListCredentialsWinOverTheSettings) {
  server.SetReply(Pattern(10000));
  WriteSetting("SITE", "USERID", "site-user");
  WriteSetting("SITE", "PASSWORD", "site-pass");
  item.m_strAuth = "bGlzdDpjcmVkcw==";

  EXPECT_EQ(Fetch(), FETCH_OK);
  EXPECT_EQ(OnlyRequest(), "GET /music/a.mp3 HTTP/1.1\r\n" + HostLine() +
                               "Accept: text/*\r\nUser-Agent: Tunefetch\r\n"
                               "Authorization: Basic bGlzdDpjcmVkcw==\r\n\r\n");
}

TEST_F(HttpFetchTest, UserIdWithEmptyPasswordSendsUserAndColon) {
  server.SetReply(Pattern(10000));
  WriteSetting("SITE", "USERID", "user");
  WriteSetting("SITE", "PASSWORD", "");

  EXPECT_EQ(Fetch(), FETCH_OK);
  EXPECT_NE(OnlyRequest().find("\r\nAuthorization: Basic dXNlcjo=\r\n"), std::string::npos);
}

TEST(SiteOriginTest, SameSchemeHostAndPortOnly) {
  struct Case {
    const char* site;
    const char* url;
    bool same;
  };
  const Case cases[] = {
      {"http://Example.com/music/", "http://example.com:80/a.mp3", true},
      {"http://user:pw@example.com:8080", "http://example.com:8080/x?y", true},
      {"http://example.com/", "http://example.com:8080/a.mp3", false},
      {"http://example.com/", "https://example.com/a.mp3", false},
      {"http://example.com/", "http://example.com.evil.test/a.mp3", false},
      {"http://example.com/", "http://evil.test/?http://example.com/", false},
      {"", "http://example.com/a.mp3", false},
      {"example.com/music/", "http://example.com/a.mp3", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSiteOrigin(c.site, c.url), c.same) << c.site << " " << c.url;
}

// The stored credentials go only to the server of SITE/URL, so a list whose
// base URL names another server cannot collect them; a 401 then says why.
TEST_F(HttpFetchTest, StoredCredentialsGoOnlyToTheSitesServer) {
  TestHttpServer other;
  TestHttpReply unauthorized = Body("who are you?", 401);
  unauthorized.reason = "Unauthorized";
  other.SetReply(unauthorized);
  server.SetReply(Pattern(10000));
  WriteSetting("SITE", "USERID", "user");
  WriteSetting("SITE", "PASSWORD", "secret");
  struct Case {
    const char* name;
    std::string site;
    TestHttpServer* target;
    int expected;
    bool sent;
    const char* reason;  // a part of the status's reason
  };
  const Case cases[] = {
      {"the site's server", server.Url("/music/"), &server, FETCH_OK, true, ""},
      {"another port", server.Url("/"), &other, FETCH_HTTP_ERROR, false,
       "goes only to the SITE/URL server"},
      {"no site", "", &server, FETCH_OK, false, ""},
      {"no site, and a 401", "", &other, FETCH_HTTP_ERROR, false,
       "goes to no server while SITE/URL is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.SetCurrentFileText(c.name);  // each case is a new item, with no reason yet
    std::filesystem::remove(item.m_strLocalPath);
    WriteSetting("SITE", "URL", c.site);
    item.m_strUrl = c.target->Url("/a.mp3");

    EXPECT_EQ(Fetch(), c.expected);
    ASSERT_FALSE(c.target->Requests().empty());
    EXPECT_EQ(c.target->Requests().back().find("Authorization:") != std::string::npos, c.sent);
    EXPECT_NE(app.GetStatusReason().find(c.reason), std::string::npos) << app.GetStatusReason();
    EXPECT_EQ(app.GetStatusReason().empty(), c.reason[0] == '\0');
  }
}

TEST_F(HttpFetchTest, CredentialsThatDoNotFitTheHeaderAreRefused) {
  server.SetReply(Pattern(10000));
  WriteSetting("SITE", "USERID", std::string(1000, 'u'));
  WriteSetting("SITE", "PASSWORD", std::string(533, 'p'));  // 1534 bytes with the colon
  EXPECT_EQ(Fetch(), FETCH_BAD_URL);

  // A line break in the list's value would end the header early.
  item.m_strAuth = "dXNlcjo=\r\nX-Injected: 1";
  EXPECT_EQ(Fetch(), FETCH_BAD_URL);
  EXPECT_EQ(server.RequestCount(), 0u);

  WriteSetting("SITE", "PASSWORD", std::string(532, 'p'));  // exactly 1533: fits
  item.m_strAuth.clear();
  EXPECT_EQ(Fetch(), FETCH_OK);
}

TEST_F(HttpFetchTest, BlockBeginningWithErrorRejectsTheBody) {
  struct Case {
    const char* name;
    std::size_t offset;  // where the word is put into a 20000-byte body
    const char* word;
    int expected;
    std::size_t parting = 0;  // when not 0, the body arrives in two parts that meet here
  };
  const Case cases[] = {
      {"first block", 0, "Error: no such file", FETCH_HTTP_ERROR},
      {"later block", 2048, "eRRoR", FETCH_HTTP_ERROR},
      {"last, short block", 19456, "ERROR", FETCH_HTTP_ERROR},
      {"inside a block", 1000, "error", FETCH_OK},
      {"four letters only", 1024, "erro.", FETCH_OK},
      {"block split between two arrivals", 2048, "error", FETCH_HTTP_ERROR, 2050},
      {"inside a block split between two arrivals", 2040, "error", FETCH_OK, 2042},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(item.m_strLocalPath);
    std::string body = PatternBody(20000);
    body.replace(c.offset, std::char_traits<char>::length(c.word), c.word);
    TestHttpReply reply = Body(body);
    if (c.parting != 0) {
      reply.failure = Failure::PauseInBody;
      reply.failureOffset = c.parting;
    }
    server.SetReply(reply);

    EXPECT_EQ(Fetch(), c.expected);
    EXPECT_EQ(SavedFiles().size(), c.expected == FETCH_OK ? 1u : 0u);
  }
}

TEST_F(HttpFetchTest, SkipWhileTheBodyArrivesLeavesNothing) {
  server.SetReply(Pattern(50000, Failure::StallInBody, 5000));
  std::future<int> result = FetchInBackground();
  ASSERT_TRUE(WaitUntil([&] { return app.m_nBytesReceived == 4096; }));

  app.Skip();
  ASSERT_EQ(result.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(result.get(), FETCH_STOPPED);
  EXPECT_EQ(app.GetStatusText(), "----");
  EXPECT_TRUE(SavedFiles().empty());
  EXPECT_EQ(app.m_nPhase, PHASE_IDLE);
}

TEST_F(HttpFetchTest, StopWhileTheServerSaysNothingReturnsAtOnce) {
  server.SetReply(Pattern(50000, Failure::StallBeforeHead));
  std::future<int> result = FetchInBackground();
  ASSERT_TRUE(WaitUntil([&] { return server.RequestCount() == 1; }));

  app.Stop();
  ASSERT_EQ(result.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(result.get(), FETCH_STOPPED);
  EXPECT_EQ(app.GetStatusText(), "----");
  EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(HttpFetchTest, SilentServerEndsTheAttemptAsNetworkError) {
  limits.stallTimeout = 300ms;
  for (const TestHttpReply& reply :
       {Pattern(50000, Failure::StallBeforeHead), Pattern(50000, Failure::StallInBody, 5000)}) {
    server.SetReply(reply);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(), FETCH_NETWORK_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(app.GetStatusText(), "ERR");
    EXPECT_TRUE(SavedFiles().empty());
  }
}

// Replies whose bytes after the head would fill the staging buffer before the
// head was taken as complete; each attempt must still end by itself.
TEST_F(HttpFetchTest, MalformedHeadFollowedByABodyEndsTheAttempt) {
  limits.stallTimeout = 300ms;
  std::string body;
  while (body.size() < 96 * 1024) body += "junk\n";
  const std::string head = "HTTP/1.1 200 OK\r\nServer: x\r\n\r";
  for (const std::string& raw : {head + std::string(100, '\0') + body, head + body,
                                 "HTTP/1.1 101 Switching Protocols\r\n\r\n" + body}) {
    TestHttpReply reply;
    reply.raw = raw;
    server.SetReply(reply);
    std::future<int> result = FetchInBackground();
    const bool ended = result.wait_for(10s) == std::future_status::ready;
    app.Stop();  // lets a hung attempt end, so that the test can report it
    EXPECT_TRUE(ended) << "hangs on " << raw.substr(0, 40);
    EXPECT_NE(result.get(), FETCH_OK);
    EXPECT_TRUE(SavedFiles().empty());
    app.m_bRunning = true;
  }
}

TEST_F(HttpFetchTest, ServerClosingMidBodyIsANetworkErrorAndLeavesNothing) {
  server.SetReply(Pattern(50000, Failure::CloseInBody, 20000));

  EXPECT_EQ(Fetch(), FETCH_NETWORK_ERROR);
  EXPECT_EQ(app.GetStatusText(), "ERR");
  EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(HttpFetchTest, RefusedConnectionIsANetworkError) {
  // A bound socket that does not listen refuses every connection.
  const LoopbackSocket bound = BindLoopback();
  ASSERT_GE(bound.fd, 0);
  item.m_strUrl = "http://127.0.0.1:" + std::to_string(bound.port) + "/a.mp3";

  EXPECT_EQ(Fetch(), FETCH_NETWORK_ERROR);
  close(bound.fd);
  EXPECT_EQ(app.GetStatusText(), "ERR");
  EXPECT_EQ(observer->Statuses(), (std::vector<std::string>{"WAIT", "ERR"}));
  EXPECT_EQ(app.m_nPhase, PHASE_IDLE);
}

// A listening socket whose accept queue is full: the kernel drops further
// connection requests, so connecting hangs as with an unreachable host.
class FullListener {
 public:
  FullListener() {
    listen(m_listenFd, 0);
    const sockaddr_in address = LoopbackAddress(m_port);
    connect(m_queuedFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~FullListener() {
    close(m_queuedFd);
    close(m_listenFd);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/a.mp3"; }

 private:
  const LoopbackSocket m_bound = BindLoopback();
  const int m_listenFd = m_bound.fd;
  const std::uint16_t m_port = m_bound.port;
  int m_queuedFd = socket(AF_INET, SOCK_STREAM, 0);
};

TEST_F(HttpFetchTest, ConnectionThatCannotBeMadeEndsAtTheConnectLimitOrAtStop) {
  FullListener listener;
  item.m_strUrl = listener.Url();
  limits.connectTimeout = 300ms;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(), FETCH_NETWORK_ERROR);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  limits.connectTimeout = 5s;
  std::future<int> result = FetchInBackground();
  ASSERT_TRUE(WaitUntil([&] { return app.m_nPhase == PHASE_CONNECTING; }));
  std::this_thread::sleep_for(200ms);
  app.Stop();
  ASSERT_EQ(result.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(result.get(), FETCH_STOPPED);
}

TEST_F(HttpFetchTest, UnwritableFolderIsAWriteErrorWithItsMessage) {
  server.SetReply(Pattern(10000));
  item.m_strLocalPath = saveFolder / "missing/a.mp3";

  EXPECT_EQ(Fetch(), FETCH_WRITE_ERROR);
  EXPECT_EQ(app.GetStatusText(), "File Writing Error");
  EXPECT_EQ(observer->Messages(), std::vector<std::string>{GetMessageText("0008")});
}

TEST_F(HttpFetchTest, WriteErrorAfterStopShowsNoMessage) {
  server.SetReply(Pattern(10000));
  item.m_strLocalPath = saveFolder / "missing/a.mp3";
  observer->stopAtStatus = "OK";  // the run flag clears just before the file is made

  EXPECT_EQ(Fetch(), FETCH_WRITE_ERROR);
  EXPECT_EQ(app.GetStatusText(), "File Writing Error");
  EXPECT_TRUE(observer->Messages().empty());
}

TEST_F(HttpFetchTest, ClearedRunFlagStopsBeforeConnecting) {
  server.SetReply(Pattern(10000));
  observer->stopAtStatus = "WAIT";

  EXPECT_EQ(Fetch(), FETCH_STOPPED);
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(app.GetStatusText(), "----");
}

TEST_F(HttpFetchTest, ExistingFileIsReplacedOnlyByACompleteBody) {
  WriteFileText(item.m_strLocalPath, "older");
  server.SetReply(Pattern(50000, Failure::CloseInBody, 20000));
  EXPECT_EQ(Fetch(), FETCH_NETWORK_ERROR);
  EXPECT_EQ(ReadFileText(item.m_strLocalPath), "older");

  server.SetReply(Pattern(12345));
  EXPECT_EQ(Fetch(), FETCH_OK);
  EXPECT_EQ(ReadFileText(item.m_strLocalPath), PatternBody(12345));
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"a.mp3"});
}

// Whatever a hostile save folder holds at the partial or the final name, the
// transfer writes only a file of its own inside the folder: a file elsewhere
// is never written, emptied or created, and nothing blocks.
TEST_F(HttpFetchTest, EntriesPlantedAtThePartialNameAreNeverWrittenThrough) {
  ScratchFolder elsewhere;
  const std::string victim = elsewhere / "victim";
  const std::string part = item.m_strLocalPath + ".part";
  struct Case {
    const char* name;
    std::function<void()> plant;
    int expected;
  };
  const Case cases[] = {
      {"link to a file", [&] { symlink(victim.c_str(), part.c_str()); }, FETCH_OK},
      {"dangling link", [&] { symlink((elsewhere / "new").c_str(), part.c_str()); }, FETCH_OK},
      {"hard link", [&] { link(victim.c_str(), part.c_str()); }, FETCH_OK},
      {"FIFO", [&] { mkfifo(part.c_str(), 0600); }, FETCH_OK},
      {"empty folder", [&] { mkdir(part.c_str(), 0700); }, FETCH_OK},
      {"link at the final name", [&] { symlink(victim.c_str(), item.m_strLocalPath.c_str()); },
       FETCH_OK},
      {"folder with a file in it",
       [&] {
         mkdir(part.c_str(), 0700);
         WriteFileText(part + "/kept", "x");
       },
       FETCH_WRITE_ERROR},
  };
  server.SetReply(Pattern(20000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(saveFolder.Path());
    std::filesystem::create_directory(saveFolder.Path());
    std::filesystem::remove_all(elsewhere / "new");
    WriteFileText(victim, "precious");
    c.plant();

    EXPECT_EQ(Fetch(), c.expected);
    EXPECT_TRUE(ReadFileText(victim) == "precious") << "the file elsewhere was written";
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "new"));
    if (c.expected == FETCH_OK) {
      EXPECT_EQ(SavedFiles(), std::vector<std::string>{"a.mp3"});
      EXPECT_TRUE(
          std::filesystem::is_regular_file(std::filesystem::symlink_status(item.m_strLocalPath)));
      EXPECT_TRUE(ReadFileText(item.m_strLocalPath) == PatternBody(20000));
    }
  }
}

// Through one engine, a connection serves a later item that goes to the same
// place (the same server directly, or the same proxy), never another one.
TEST_F(HttpFetchTest, EngineReusesAConnectionOnlyForTheSameServerAndProxy) {
  TestHttpServer other;
  TestHttpServer proxy;  // answers the absolute-URL requests a proxy is sent
  for (TestHttpServer* each : {&server, &other, &proxy}) each->SetReply(Pattern(20000));
  struct Case {
    TestHttpServer* target;
    bool viaProxy;
    std::size_t serverConnections, otherConnections, proxyConnections;
  };
  const Case cases[] = {
      {&server, false, 1, 0, 0}, {&server, false, 1, 0, 0},  // kept alive
      {&other, false, 1, 1, 0},                              // another port is another server
      {&server, false, 1, 1, 0},                             // the first one is still open
      {&server, true, 1, 1, 1},  {&server, true, 1, 1, 1},   // the proxy's own connection
      {&other, true, 1, 1, 1},    // leads to the proxy, whatever the server
      {&server, false, 1, 1, 1},  // and the direct one again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.target == &server ? "server" : "other") << (c.viaProxy ? " via proxy" : ""));
    WriteSettingInt("SITE", "PROXY_MODE", c.viaProxy ? 2 : 0);
    WriteSetting("SITE", "PROXY", "127.0.0.1:" + std::to_string(proxy.Port()));
    std::filesystem::remove(item.m_strLocalPath);
    item.m_strUrl = c.target->Url("/a.mp3");
    EXPECT_EQ(FetchWithEngine(), FETCH_OK);
    EXPECT_EQ(server.ConnectionCount(), c.serverConnections);
    EXPECT_EQ(other.ConnectionCount(), c.otherConnections);
    EXPECT_EQ(proxy.ConnectionCount(), c.proxyConnections);
  }
  EXPECT_EQ(proxy.RequestCount(), 3u);
}

// An engine beside others (files fetched at once) keeps one connection: the
// one to the last server goes before another is made, so the engines'
// connections together never pass their number.
TEST_F(HttpFetchTest, EngineKeepingOneConnectionClosesItBeforeGoingElsewhere) {
  TestHttpServer other;
  for (TestHttpServer* each : {&server, &other}) each->SetReply(Pattern(20000));
  CTransferEngine one(CTransferEngine::Connections::KeepOne);
  const std::pair<TestHttpServer*, std::size_t> cases[] = {
      {&server, 1}, {&server, 1}, {&other, 1}, {&server, 2}, {&other, 2}};
  for (const auto& [target, connections] : cases) {
    std::filesystem::remove(item.m_strLocalPath);
    item.m_strUrl = target->Url("/a.mp3");
    EXPECT_EQ(FetchItem(app, item, one, limits), FETCH_OK);
    EXPECT_EQ(target->ConnectionCount(), connections);
    TestHttpServer& left = target == &server ? other : server;
    EXPECT_TRUE(WaitUntil([&] { return left.OpenConnections() == 0; }));
  }
}

// A reply given up part-way must not leave bytes behind for the next request
// on a kept connection: each item gets exactly its own body.
TEST_F(HttpFetchTest, EngineStartsAfreshAfterABodyGivenUp) {
  std::string errorFirst = PatternBody(300000);
  errorFirst.replace(0, 5, "Error");
  std::string errorLater = PatternBody(300000);
  errorLater.replace(100 * 1024, 5, "ERROR");
  server.SetReplyFor("/ok.mp3", Pattern(300000));
  server.SetReplyFor("/first.mp3", Body(errorFirst));
  server.SetReplyFor("/later.mp3", Body(errorLater));
  server.SetReplyFor("/short.mp3", Pattern(9999));
  struct Case {
    const char* target;
    int expected;
  };
  const Case cases[] = {{"/ok.mp3", FETCH_OK}, {"/first.mp3", FETCH_HTTP_ERROR},
                        {"/ok.mp3", FETCH_OK}, {"/later.mp3", FETCH_HTTP_ERROR},
                        {"/ok.mp3", FETCH_OK}, {"/short.mp3", FETCH_TOO_SHORT},
                        {"/ok.mp3", FETCH_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::filesystem::remove(item.m_strLocalPath);
    item.m_strUrl = server.Url(c.target);
    EXPECT_EQ(FetchWithEngine(), c.expected);
    if (c.expected == FETCH_OK) {
      EXPECT_TRUE(ReadFileText(item.m_strLocalPath) == PatternBody(300000));
    } else {
      EXPECT_TRUE(SavedFiles().empty());
    }
  }
  EXPECT_EQ(server.RequestCount(), std::size(cases));
}

TEST_F(HttpFetchTest, StopDuringAFlowingLargeBodyEndsTheAttemptAndTheEngineGoesOn) {
  server.SetReplyFor("/large.mp3", Pattern(std::uint64_t{4} << 30));
  server.SetReplyFor("/a.mp3", Pattern(20000));
  for (void (CDownloadCore::*interrupt)() : {&CDownloadCore::Stop, &CDownloadCore::Skip}) {
    item.m_strUrl = server.Url("/large.mp3");
    std::future<int> result = std::async(std::launch::async, [this] { return FetchWithEngine(); });
    ASSERT_TRUE(WaitUntil([&] { return app.m_nBytesReceived > (8 << 20); }));
    (app.*interrupt)();
    ASSERT_EQ(result.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(result.get(), FETCH_STOPPED);
    EXPECT_TRUE(SavedFiles().empty());

    app.m_bRunning = true;
    item.m_strUrl = server.Url("/a.mp3");
    EXPECT_EQ(FetchWithEngine(), FETCH_OK);
    EXPECT_EQ(ReadFileText(item.m_strLocalPath), PatternBody(20000));
    std::filesystem::remove(item.m_strLocalPath);
  }
}

}  // namespace
