// Framework requests over the scripted transport: results, streaming, aborts, time-outs on a
// manual clock, the size probe and the common set-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "core/current.h"
#include "resources/resource_services.h"
#include "resources/fake_transport.h"
#include "resources/web_request.h"

namespace Tolvane {
namespace {

using Response = FakeTransport::Response;

class FakeHttpTest : public ::testing::Test {
 protected:
  // The client's default HTTP client and request set-up; each test gets its own.
  ResourceServices services_;
  // Must follow services_, so that the scope ends before the services it refers to are destroyed.
  CurrentScope<ResourceServices> servicesScope_{services_};

  void SetUp() override {
    console_.SetEchoToStderr(false);
    // Keeps the text of each log entry so that tests can check what was logged and what was left
    // out.
    console_.AddSink([this](const engine::ConsoleEntry& e) { lines_.push_back(e.text); });
    engine::Console::SetCurrent(&console_);
    fake_ = std::make_shared<FakeTransport>();
    // The client's time is now_, which moves just when a test changes it, so time limits can be
    // checked to the millisecond.
    client_ = HttpClient::Create(fake_, [this] { return now_; });
    // Makes this client the default, so the tests can build requests from a URL alone.
    HttpClient::SetDefault(client_);
  }
  void TearDown() override {
    // Drops the default client, whose clock refers to this fixture.
    HttpClient::ResetClassState();
    engine::Console::SetCurrent(nullptr);
  }
  // One pump hands over at most one scripted chunk, so the count sets how far a response gets.
  void Pump(int times = 1) {
    for (int i = 0; i < times; ++i) client_->Pump();
  }
  static Response Ok(std::string body, int64_t status = 200) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  // A network failure before any answer (afterBytes < 0) or after that many body bytes.
  static Response Failing(std::string text, std::string body = {}, int64_t afterBytes = -1) {
    Response r = Ok(std::move(body));
    r.failWith = std::move(text);
    r.failAfterBytes = afterBytes;
    return r;
  }

  engine::Console console_;
  std::vector<std::string> lines_;
  // Milliseconds, as the time-out tests show.
  int64_t now_ = 0;
  std::shared_ptr<FakeTransport> fake_;
  std::shared_ptr<HttpClient> client_;
};

// Collects what a streaming handler is given.
struct ChunkLog {
  // Must stay before handler, which is constructed over it; members are initialised in the order
  // of declaration.
  std::vector<uint8_t> buffer;
  StreamingDownloadHandler handler;
  std::string received;
  std::vector<int32_t> sizes;
  bool allInBuffer = true;

  explicit ChunkLog(size_t bufferSize) : buffer(bufferSize), handler(buffer) {
    // The hook captures this, so a ChunkLog must stay where it was built; a copy or a move would
    // leave the hook pointing at the old object.
    handler.ReceiveDataAction = [this](const uint8_t* data, int32_t length) {
      // Every delivery should start at the front of the owner's buffer, which shows that the
      // handler refills it and does not pass on memory of its own.
      allInBuffer = allInBuffer && data == buffer.data();
      sizes.push_back(length);
      // Copied out at once, because the next delivery overwrites the buffer.
      received.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      return true;
    };
  }
};

TEST_F(FakeHttpTest, StatusAndNetworkErrorsAreTold) {
  struct Case {
    const char* name;
    Response response;
    WebRequestResult result;
    int64_t code;
    std::string error;
    bool httpError;
    bool networkError;
  };
  const Response refused = Failing("Connection refused");
  // Of 100 bytes 60 arrive, hence the 40 in the text. The headers came first, so the code is 200
  // while the result is a connection error.
  const Response cut = Failing("transfer closed with 40 bytes remaining to read", std::string(100, 'x'), 60);
  const Response moved = Ok("", 304);
  const std::vector<Case> cases = {
      {"ok", Ok("hello"), WebRequestResult::Success, 200, "", false, false},
      {"not modified", moved, WebRequestResult::Success, 304, "", false, false},
      {"not found", Ok("Not Found", 404), WebRequestResult::ProtocolError, 404, "HTTP/1.1 404 Not Found", true, false},
      {"server error", Ok("oops", 500), WebRequestResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error",
       true, false},
      {"refused", refused, WebRequestResult::ConnectionError, 0, "Connection refused", false, true},
      {"cut short", cut, WebRequestResult::ConnectionError, 200, "transfer closed with 40 bytes remaining to read",
       false, true},
  };
  for (const auto& c : cases) {
    // Removes the previous case's answer for the same path before the new one is scripted.
    fake_->ClearScripts();
    fake_->Script("/file", c.response);
    WebRequest r("http://cdn.test/file");
    ASSERT_TRUE(r.Send());
    EXPECT_FALSE(r.IsDone()) << c.name << ": nothing happens before the frame pumps";
    Pump(3);
    ASSERT_TRUE(r.IsDone()) << c.name;
    EXPECT_EQ(r.Result(), c.result) << c.name;
    EXPECT_EQ(r.ResponseCode(), c.code) << c.name;
    EXPECT_EQ(r.Error(), c.error) << c.name;
    EXPECT_EQ(r.IsHttpError(), c.httpError) << c.name;
    EXPECT_EQ(r.IsNetworkError(), c.networkError) << c.name;
  }
  // The whole-body handler keeps error pages too (some services answer errors in the body).
  fake_->ClearScripts();
  fake_->Script("/file", Ok("{\"code\":7}", 500));
  WebRequest r("http://cdn.test/file");
  r.Send();
  Pump();
  EXPECT_EQ(r.Text(), "{\"code\":7}");
}

TEST_F(FakeHttpTest, ChunksAreBoundedByTheOwnersBufferAndSeeTheHeaders) {
  Response r = Ok("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN", 206);
  r.headers.Add("Content-Range", "bytes 10-59/60");
  // The 50 bytes arrive as 13, 1 and 30, and then the remaining 6.
  r.chunkSizes = {13, 1, 30};
  fake_->Script("/seg", r);
  ChunkLog log(7);
  WebRequest req("http://cdn.test/seg");
  std::vector<std::string> rangeAtChunk;
  // The init-capture copies the recording hook before the assignment replaces it, so the wrapper
  // can still call it. Reading the header inside the hook shows that the headers are there before
  // the first byte, and the lower-case name that the lookup ignores case.
  log.handler.ReceiveDataAction = [&, inner = log.handler.ReceiveDataAction](const uint8_t* d, int32_t n) {
    rangeAtChunk.push_back(req.GetResponseHeader("content-range").value_or("<none>"));
    return inner(d, n);
  };
  req.SetDownloadHandler(&log.handler);
  req.Send();
  Pump(5);
  ASSERT_TRUE(req.IsDone());
  EXPECT_EQ(req.Result(), WebRequestResult::Success);
  EXPECT_EQ(log.received, r.body);
  EXPECT_TRUE(log.allInBuffer);
  // The 7-byte buffer splits each network chunk by itself: 13 is 7 and 6, 1 stays 1, 30 is four
  // times 7 and 2, then 6. Bytes are not held back to fill the buffer from the next chunk.
  EXPECT_EQ(log.sizes, (std::vector<int32_t>{7, 6, 1, 7, 7, 7, 7, 2, 6}));
  ASSERT_FALSE(rangeAtChunk.empty());
  EXPECT_EQ(rangeAtChunk.front(), "bytes 10-59/60");
  EXPECT_EQ(req.DownloadedBytes(), r.body.size());
}

TEST_F(FakeHttpTest, ErrorPagesNeverReachAStreamingHandler) {
  fake_->Script("/patch", Ok("<html>Not Found</html>", 404));
  ChunkLog log(64);
  WebRequest req("http://cdn.test/patch");
  req.SetDownloadHandler(&log.handler);
  req.Send();
  Pump();
  EXPECT_EQ(req.Result(), WebRequestResult::ProtocolError);
  // A downloader that appends to a file would otherwise write the error page into it. The
  // whole-body handler in the test above does keep such pages.
  EXPECT_TRUE(log.received.empty());
}

TEST_F(FakeHttpTest, ReceiveHookFalseAbortsTheTransfer) {
  Response r = Ok(std::string(1000, 'p'));
  r.chunkSizes = {100};
  fake_->Script("/p", r);
  ChunkLog log(64);
  int calls = 0;
  // True on the first call, false on the second. The 100-byte chunk is delivered as 64 and 36, so
  // the stop falls within the first chunk and the 36 bytes are the last ones seen.
  log.handler.ReceiveDataAction = [&](const uint8_t*, int32_t) { return ++calls < 2; };
  bool completed = false;
  WebRequest req("http://cdn.test/p");
  req.SetDownloadHandler(&log.handler);
  req.OnCompleted([&](WebRequest&) { completed = true; });
  req.Send();
  Pump(20);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(req.IsDone());
  // Unlike an Abort by the owner, a stop asked for by the receive hook does run the completion
  // hook.
  EXPECT_TRUE(completed);
  EXPECT_EQ(req.Result(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(req.Error(), "Request aborted");
  EXPECT_EQ(fake_->ActiveCount(), 0u);
}

TEST_F(FakeHttpTest, TimeOutFollowsTheClientsClock) {
  Response hang;
  hang.hang = true;
  fake_->Script("/slow", hang);
  WebRequest req("http://cdn.test/slow");
  req.SetTimeout(15);
  bool completed = false;
  // Checks the text inside the hook, so the error must be set before completion is reported.
  req.OnCompleted([&](WebRequest& r) { completed = r.Error() == "Request timeout"; });
  // Starting away from zero shows that the limit counts from Send and not from the clock's origin.
  now_ = 1000;
  req.Send();
  now_ += 14999;
  Pump();
  EXPECT_FALSE(req.IsDone());
  // Sent at 1000 with 15 seconds allowed, the request is still alive at 15999 and ends at 16000,
  // so the limit itself already counts as passed.
  now_ += 1;
  Pump();
  ASSERT_TRUE(req.IsDone());
  EXPECT_EQ(req.Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(req.Error(), "Request timeout");
  EXPECT_TRUE(completed);
  EXPECT_EQ(fake_->ActiveCount(), 0u);
  EXPECT_EQ(client_->ActiveCount(), 0u);
}

TEST_F(FakeHttpTest, AbortAndDisposeMidFlightStopEveryCallback) {
  Response r = Ok(std::string(500, 'q'));
  r.chunkSizes = {50};
  fake_->Script("/big", r);

  ChunkLog log(64);
  bool completed = false;
  WebRequest req("http://cdn.test/big");
  req.SetDownloadHandler(&log.handler);
  req.OnCompleted([&](WebRequest&) { completed = true; });
  req.Send();
  Pump();
  // One pump has delivered one 50-byte chunk, so the abort comes with 450 bytes still to go.
  ASSERT_EQ(log.received.size(), 50u);
  req.Abort();
  EXPECT_TRUE(req.IsDone());
  EXPECT_EQ(req.Error(), "Request aborted");
  Pump(20);
  EXPECT_EQ(log.received.size(), 50u);
  EXPECT_FALSE(completed);
  EXPECT_EQ(fake_->ActiveCount(), 0u);

  // An owner that drops its request from inside the request's own hook.
  auto owned = std::make_unique<WebRequest>("http://cdn.test/big");
  ChunkLog selfDrop(64);
  int calls = 0;
  selfDrop.handler.ReceiveDataAction = [&](const uint8_t*, int32_t) {
    ++calls;
    // Destroys the request while its own delivery is still on the call stack. After the hook
    // returns true, nothing may touch the request again. The handler belongs to selfDrop and
    // survives.
    owned.reset();
    return true;
  };
  owned->SetDownloadHandler(&selfDrop.handler);
  owned->Send();
  Pump(20);
  // Nine more chunks were scripted, but none may reach the hook once the request is gone.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fake_->ActiveCount(), 0u);
}

TEST_F(FakeHttpTest, ClientGoingAwayEndsItsRequests) {
  Response hang;
  hang.hang = true;
  fake_->Script("/", hang);
  WebRequest req("http://cdn.test/x");
  req.Send();
  HttpClient::ResetClassState();
  // The default and this member both hold the client, so both have to let go before it is
  // destroyed.
  client_.reset();
  // The request outlives its client and is ended as aborted, so a caller waiting on IsDone does
  // not wait for ever.
  EXPECT_TRUE(req.IsDone());
  EXPECT_EQ(req.Error(), "Request aborted");
  EXPECT_FALSE(req.Send());
}

TEST_F(FakeHttpTest, BasicSetupSendsTheLocaleOnceSet) {
  // The script for "/" answers both /a and /b.
  fake_->Script("/", Ok("x"));
  WebRequest before("http://cdn.test/a");
  WebRequestUtil::BasicSetup(before);
  // Set up and sent before a locale exists; the second request goes through the same steps after
  // it is set.
  before.Send();
  WebRequestUtil::Locale() = "kr";
  WebRequest after("http://cdn.test/b");
  WebRequestUtil::BasicSetup(after);
  after.Send();
  Pump();
  ASSERT_EQ(fake_->Requests().size(), 2u);
  // Without a locale the header is left out altogether, not sent with an empty value.
  EXPECT_FALSE(fake_->Requests()[0].headers.Has("X-QV-Locale"));
  EXPECT_EQ(fake_->Requests()[1].headers.Get("X-QV-Locale"), "kr");
}

TEST_F(FakeHttpTest, HeaderInjectionIsRefused) {
  WebRequest req("http://cdn.test/a?token=s3cret");
  // A line break in the value would end this header and start a second one, X-Admin, on the wire.
  EXPECT_FALSE(req.SetRequestHeader("X-QV-Locale", "en\r\nX-Admin: 1"));
  EXPECT_FALSE(req.SetRequestHeader("Bad\nName", "v"));
  // A colon would end the name early, so the server would read header A with the value B:v.
  EXPECT_FALSE(req.SetRequestHeader("A:B", "v"));
  EXPECT_TRUE(req.SetRequestHeader("Accept-Encoding", ""));
  // The refused value is not stored either. The empty value accepted above is stored and reads
  // back as an empty string, not as absent.
  EXPECT_FALSE(req.GetRequestHeader("X-QV-Locale").has_value());
  EXPECT_EQ(req.GetRequestHeader("accept-encoding"), "");
  // One line for each of the three refusals; the accepted header logs nothing.
  ASSERT_EQ(lines_.size(), 3u);
  for (const auto& line : lines_) {
    EXPECT_EQ(line.rfind("[WebRequest] ", 0), 0u) << line;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << "the query stays out of the log: " << line;
  }
}

TEST_F(FakeHttpTest, PostCarriesBodyAndContentType) {
  fake_->Script("/trans", Ok("{\"code\":0}"));
  auto json = WebRequest::PostJson("http://svc.test/trans/p/1", "{\"p\":1}");
  json->Send();
  // A fixed boundary makes the body predictable, so it can be compared byte for byte.
  MultipartForm form("XyZ");
  form.AddField("a", "1");
  const std::vector<uint8_t> file = {'d', 'a', 't', 'a'};
  // The quotes in the name become %22, since a bare quote would end the filename value early. The
  // empty type turns into application/octet-stream.
  form.AddFile("file", "my \"log\".txt", "", file);
  auto upload = WebRequest::Post("http://svc.test/trans/up", form.Finish(), form.ContentType());
  upload->Send();
  Pump();
  ASSERT_EQ(fake_->Requests().size(), 2u);
  const auto& j = fake_->Requests()[0];
  EXPECT_EQ(j.method, "POST");
  EXPECT_EQ(std::string(j.body.begin(), j.body.end()), "{\"p\":1}");
  EXPECT_EQ(j.headers.Get("Content-Type"), "application/json");
  EXPECT_EQ(json->Text(), "{\"code\":0}");
  const auto& u = fake_->Requests()[1];
  EXPECT_EQ(u.headers.Get("Content-Type"), "multipart/form-data; boundary=XyZ");
  EXPECT_EQ(std::string(u.body.begin(), u.body.end()),
            "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
            "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"my %22log%22.txt\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\ndata\r\n--XyZ--\r\n");
}

TEST_F(FakeHttpTest, WholeBodyIsBoundedAgainstHostileServers) {
  fake_->Script("/huge", Ok(std::string(5000, 'h')));
  WebRequest req("http://cdn.test/huge");
  // The request takes ownership of this handler, unlike the raw pointers passed in the streaming
  // tests.
  req.SetDownloadHandler(std::make_unique<DownloadHandlerBuffer>(4096));
  req.Send();
  Pump();
  // 5000 bytes exceed the limit of 4096, and the request fails instead of returning a shortened
  // body as a success.
  EXPECT_EQ(req.Result(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(req.Error(), "Response body larger than 4096 bytes");
}

TEST_F(FakeHttpTest, BlockingFormReturnsWithTheResult) {
  Response r = Ok("config");
  r.chunkSizes = {2};
  r.delaySteps = 3;
  fake_->Script("/cc", r);
  WebRequest req("http://cdn.test/cc");
  req.SetTimeout(5);
  // Three delay steps and three chunks of 2 bytes need several rounds, which the call pumps by
  // itself. now_ stands still, so the 5-second limit cannot run out meanwhile.
  ASSERT_TRUE(req.SendBlocking());
  EXPECT_TRUE(req.IsDone());
  EXPECT_EQ(req.Text(), "config");
  EXPECT_EQ(fake_->Requests().at(0).timeoutSeconds, 5);
}

TEST_F(FakeHttpTest, SizeProbeReadsContentLengthOrNothing) {
  Response plain = Ok(std::string(100, 'z'));
  // 4294967396 is 2^32 + 100. Cut to 32 bits it would become 100, the true length of this body,
  // and the error would look right.
  plain.headers.Add("Content-Length", "4294967396");  // above 32 bits: kept as text
  Response noLength = Ok(std::string(100, 'z'));
  noLength.omitContentLength = true;
  Response missing = Ok("Not Found", 404);
  // No header is added here, yet the probe is expected to read "0": the transport supplies a
  // Content-Length unless omitContentLength is set. An empty file thus differs from an unknown
  // size.
  Response empty = Ok("");
  const Response refused = Failing("Connection refused");
  struct Case {
    const char* name;
    Response response;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {{"length", plain, "4294967396"},
                                   {"no header", noLength, std::nullopt},
                                   {"error status", missing, std::nullopt},
                                   {"empty file", empty, "0"},
                                   {"refused", refused, std::nullopt}};
  WebRequestUtil::Locale() = "en";
  for (const auto& c : cases) {
    fake_->ClearScripts();
    // Forgets the requests of earlier cases, so the count of one below belongs to this probe.
    fake_->ClearRequests();
    fake_->Script("/p.pkg", c.response);
    HeadRequestHandler probe("http://cdn.test/p.pkg?v=3");
    int frames = 0;
    // The probe has sent its request on construction and is polled once a frame. The cap of ten
    // frames turns a probe that does not finish into a failed check, not an endless loop.
    while (probe.MoveNext() && frames < 10) {
      Pump();
      ++frames;
    }
    EXPECT_FALSE(probe.MoveNext()) << c.name;
    EXPECT_TRUE(probe.Current().IsNone());
    EXPECT_EQ(probe.ContentLength(), c.want) << c.name;
    ASSERT_EQ(fake_->Requests().size(), 1u);
    const auto& sent = fake_->Requests()[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.headers.Get("Accept-Encoding"), "") << "empty value, not absent";
    EXPECT_EQ(sent.headers.Get("X-QV-Locale"), "en");
    EXPECT_EQ(sent.chunkHint, 16u);
  }
}

TEST_F(FakeHttpTest, SizeProbeGivesUpAfterTenSeconds) {
  Response hang;
  hang.hang = true;
  fake_->Script("/", hang);
  HeadRequestHandler probe("http://10.255.255.1/p.pkg");
  Pump();
  // The probe was sent at 0, so it is still waiting at 9999 and gives up at 10000.
  now_ += 9999;
  Pump();
  EXPECT_TRUE(probe.MoveNext());
  now_ += 1;
  Pump();
  EXPECT_FALSE(probe.MoveNext());
  // A time-out leaves the size empty, just as a refused connection does; the request's error text
  // tells the reason.
  EXPECT_FALSE(probe.ContentLength().has_value());
  EXPECT_EQ(probe.Request().Error(), "Request timeout");
}

}  // namespace
}  // namespace Tolvane
