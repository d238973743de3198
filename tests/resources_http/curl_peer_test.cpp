// Framework requests over libcurl against the local CDN peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cdn/cdn_peer.h"
#include "engine/console.h"
#include "core/current.h"
#include "resources/resource_services.h"
#include "resources/crc32.h"
#include "resources/curl_transport.h"
#include "resources/web_request.h"

namespace Tolvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The process id in the name keeps test processes that run side by side out of each other's trees.
// Removing the directory first clears what an earlier process with the same id may have left
// there.
fs::path FreshDir(const std::string& name) {
  // getenv gives null when the variable is unset, and the system's temporary directory then
  // becomes the parent.
  const char* base = std::getenv("GC_TEST_TMP");
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) /
                 ("http_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The same seed gives the same bytes on every run, because the standard fixes the output of
// mt19937. The cast keeps the low byte of each number, so the text holds zero bytes and line
// breaks like real binary data.
std::string RandomText(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  // Binary mode keeps newline bytes as they are. The stream is a temporary that closes at the end
  // of this statement, so the file is complete when the function returns.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Pumps like the frame loop would, waiting on the sockets in between, with a real-time guard.
template <class Pred>
bool PumpUntil(HttpClient& client, Pred done, std::chrono::seconds guard = 30s) {
  // The guard runs on the real steady clock, not on the client's clock, so a test that shifts
  // skewMs_ does not use it up.
  const auto end = std::chrono::steady_clock::now() + guard;
  // The condition is tested before the deadline and before any pumping, so a condition that
  // already holds returns true without touching the client.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    client.Wait(5);
    client.Pump();
  }
  return true;
}

class CurlPeerTest : public ::testing::Test {
 protected:
  // The client's default HTTP client and request set-up; each test gets its own.
  ResourceServices services_;
  // Declared after services_, so it is built after the services it refers to and destroyed before
  // them.
  CurrentScope<ResourceServices> servicesScope_{services_};

  // 3145745 bytes: 24 full buffers of 131072 and 17 bytes over, so the file does not end on a
  // buffer boundary.
  static constexpr size_t kFileSize = 3 * 1024 * 1024 + 17;

  // The files are in place before the peer starts, and the client comes last because it needs
  // nothing but the clock. A failed ASSERT here makes gtest skip the test body but still run
  // TearDown.
  void SetUp() override {
    console_.SetEchoToStderr(false);
    engine::Console::SetCurrent(&console_);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = FreshDir(info->name());
    file_ = RandomText(kFileSize, 99);
    WriteFile(root_ / "res" / "13.pkg", file_);
    WriteFile(root_ / "Patches.json", "{\"MaxVersion\":\"13\"}");
    cdn::CdnPeer::Options options;
    options.root = root_;
    peer_ = std::make_unique<cdn::CdnPeer>(options);
    ASSERT_TRUE(peer_->Start());
    // The clock reads skewMs_ through this, so a test can move the client's time forward without
    // sleeping. It also means the client must not be used after the fixture is gone.
    client_ = HttpClient::Create(std::make_shared<CurlTransport>(), [this] { return Now(); });
  }
  void TearDown() override {
    client_.reset();  // closes kept-alive connections before the peer waits for its workers
    // The peer goes before its root directory is removed below, so it is not left serving a tree
    // that is being deleted.
    peer_.reset();
    HttpClient::ResetClassState();
    // The current console points at a member of this fixture and would dangle once the fixture is
    // destroyed.
    engine::Console::SetCurrent(nullptr);
    fs::remove_all(root_);
  }
  // Milliseconds on the steady clock plus the test's own shift. Because the real part keeps
  // running, tests leave wide margins around a time limit instead of checking the exact
  // millisecond.
  int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           skewMs_;
  }

  // Streams `url` into `out` through a 128 KiB buffer; the first request carries the Range of
  // what `out` already holds.
  std::unique_ptr<WebRequest> Fetch(const std::string& url, std::string& out, std::vector<int32_t>* sizes = nullptr) {
    handler_ = std::make_unique<StreamingDownloadHandler>(buffer_);
    // The hook holds out by reference and sizes as a pointer, so both must live until the transfer
    // ends. Returning true lets the transfer go on; false would abort it.
    handler_->ReceiveDataAction = [&out, sizes](const uint8_t* d, int32_t n) {
      out.append(reinterpret_cast<const char*>(d), static_cast<size_t>(n));
      if (sizes) sizes->push_back(n);
      return true;
    };
    auto req = WebRequest::Get(url, client_);
    WebRequestUtil::BasicSetup(*req);
    // An open-ended range asks for everything from the first missing byte: with 1000003 bytes held
    // it is bytes=1000003-. With nothing held no Range is sent, and the answer is a plain 200.
    if (!out.empty()) req->SetRequestHeader("Range", "bytes=" + std::to_string(out.size()) + "-");
    // An empty value tells the server that no content coding is wanted, so lengths and range
    // offsets count the bytes of the file itself and not of a compressed form.
    req->SetRequestHeader("Accept-Encoding", "");
    req->SetDownloadHandler(handler_.get());
    req->Send();
    // EXPECT and not ASSERT, because gtest's fatal assertions can be used just in functions that
    // return void.
    EXPECT_TRUE(PumpUntil(*client_, [&] { return req->IsDone(); }));
    return req;
  }

  engine::Console console_;
  fs::path root_;
  std::string file_;
  std::unique_ptr<cdn::CdnPeer> peer_;
  std::shared_ptr<HttpClient> client_;
  // Milliseconds added to the client's clock; raising it makes a time-out fall due at once.
  int64_t skewMs_ = 0;
  // The handler delivers through this buffer, so its size is the upper limit for one call of the
  // receive hook.
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(131072);
  // The request is given a raw pointer, so the handler has to outlive the transfer. That is why it
  // lives in the fixture and not in a local variable of Fetch.
  std::unique_ptr<StreamingDownloadHandler> handler_;
};

TEST_F(CurlPeerTest, CutBodyResumesWithRange) {
  WebRequestUtil::Locale() = "en";
  // One body is cut after 1000003 bytes; the next request is answered in full. The number is no
  // multiple of the 131072-byte buffer (7 buffers and 82499 bytes), so a partly filled buffer must
  // be delivered too.
  peer_->CutBodies(1000003, 1);
  const std::string url = peer_->MirrorUrl(0) + "/res/13.pkg?v=7";
  std::string got;
  std::vector<int32_t> sizes;
  auto first = Fetch(url, got, &sizes);
  // The status line arrived before the cut, so the code is 200 although the transfer failed.
  // Callers have to look at the result, not just the code, to know that a body is complete.
  EXPECT_EQ(first->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(first->ResponseCode(), 200);
  EXPECT_FALSE(first->Error().empty());
  EXPECT_EQ(got.size(), 1000003u);
  // The header announces the whole file, and the shortfall against it is what shows that the body
  // was cut.
  EXPECT_EQ(first->GetResponseHeader("Content-Length"), std::to_string(kFileSize));

  // The same string goes in again, so Fetch asks for the rest and appends it to the first part.
  auto second = Fetch(url, got, &sizes);
  EXPECT_EQ(second->Result(), WebRequestResult::Success);
  EXPECT_EQ(second->ResponseCode(), 206);
  // The last position in Content-Range is inclusive: bytes 1000003-3145744/3145745.
  EXPECT_EQ(second->GetResponseHeader("Content-Range"),
            "bytes 1000003-" + std::to_string(kFileSize - 1) + "/" + std::to_string(kFileSize));
  EXPECT_EQ(got.size(), file_.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of random bytes.
  EXPECT_TRUE(got == file_);
  for (int32_t n : sizes) EXPECT_LE(n, 131072);

  const auto requests = peer_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].Header("Range").has_value());
  EXPECT_EQ(requests[1].Header("Range"), "bytes=1000003-");
  EXPECT_EQ(requests[1].Header("X-QV-Locale"), "en");
  EXPECT_EQ(requests[1].mirror, 0);
}

// What the peer's switches do, seen through the client.
TEST_F(CurlPeerTest, PeerFaultSwitches) {
  const std::string path = "/res/13.pkg";
  {  // Range ignored: the whole file with 200 and no Content-Range.
    peer_->SetIgnoreRange(true);
    // Ten bytes already held make Fetch send bytes=10-, which the peer is now told to ignore.
    std::string got = file_.substr(0, 10);
    auto r = Fetch(peer_->BaseUrl() + path, got);
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_FALSE(r->GetResponseHeader("Content-Range").has_value());
    // The full body lands behind the ten bytes, 3145755 in total. A resuming caller must therefore
    // check for 206 or Content-Range before it appends to what it has.
    EXPECT_EQ(got.size(), 10 + file_.size());
    // Clears the switch so that it does not leak into the blocks that follow, which share this
    // peer.
    peer_->ResetBehaviour();
  }
  {  // One corrupt mirror: its bytes fail the checksum, the others' do not.
    peer_->SetCorruptMirror(1);
    std::string good;
    std::string bad;
    Fetch(peer_->MirrorUrl(2) + path, good);
    Fetch(peer_->MirrorUrl(1) + path, bad);
    EXPECT_EQ(CRC32::GetCRC32(std::span(reinterpret_cast<const uint8_t*>(good.data()), good.size())),
              CRC32::GetCRC32(std::span(reinterpret_cast<const uint8_t*>(file_.data()), file_.size())));
    // Equal lengths are required first, so that the checks below compare content and not a cut
    // body.
    ASSERT_EQ(bad.size(), file_.size());
    EXPECT_NE(bad, file_);
    // Just the first byte differs, which neither a length check nor a look at the status would
    // notice.
    EXPECT_EQ(bad.substr(1), file_.substr(1));
    peer_->ResetBehaviour();
  }
  {  // Scripted answers take turns: two 500s, then the file.
    // The count limits the script to two answers, after which the path falls back to the file on
    // disk.
    peer_->Script(path, cdn::Answer{500, "down", {}, "text/plain"}, 2);
    std::vector<int64_t> codes;
    for (int i = 0; i < 3; ++i) {
      auto r = WebRequest::Get(peer_->BaseUrl() + path, client_);
      r->Send();
      ASSERT_TRUE(PumpUntil(*client_, [&] { return r->IsDone(); }));
      codes.push_back(r->ResponseCode());
      // For an HTTP error the text is the status line. No handler was set, so on success the body
      // is found in Data().
      if (i < 2) EXPECT_EQ(r->Error(), "HTTP/1.1 500 Internal Server Error");
      else EXPECT_EQ(r->Data().size(), file_.size());
    }
    EXPECT_EQ(codes, (std::vector<int64_t>{500, 500, 200}));
    peer_->ResetBehaviour();
  }
  {  // Weak ETag, then 304 for a matching If-None-Match.
    auto r = WebRequest::Get(peer_->BaseUrl() + "/Patches.json", client_);
    r->Send();
    ASSERT_TRUE(PumpUntil(*client_, [&] { return r->IsDone(); }));
    const auto etag = r->GetResponseHeader("ETag");
    ASSERT_TRUE(etag.has_value());
    // The ETag starts with the file size in hexadecimal: {"MaxVersion":"13"} is 19 bytes, which is
    // 0x13. The match with the version number is a coincidence.
    EXPECT_EQ(etag->rfind("W/\"13-", 0), 0u) << *etag;  // 0x13 bytes
    auto again = WebRequest::Get(peer_->BaseUrl() + "/Patches.json", client_);
    again->SetRequestHeader("If-None-Match", *etag);
    again->Send();
    ASSERT_TRUE(PumpUntil(*client_, [&] { return again->IsDone(); }));
    EXPECT_EQ(again->ResponseCode(), 304);
    // 304 counts as success with an empty body, so a caller must check the code before it treats
    // the data as the new file.
    EXPECT_EQ(again->Result(), WebRequestResult::Success);
    EXPECT_TRUE(again->Data().empty());
  }
  {  // Nothing outside the root is served.
    // Placed beside the root, where one step up from the root would find it.
    WriteFile(root_.parent_path() / "secret.txt", "secret");
    // %2e%2e is a percent-encoded "..". From /res it takes two of them to leave the root, one to
    // get out of res and one more.
    for (const std::string p : {"/%2e%2e/secret.txt", "/res/%2e%2e/%2e%2e/secret.txt", "/mirror/0/%2e%2e/%2e%2e/secret.txt"}) {
      auto r = WebRequest::Get(peer_->BaseUrl() + p, client_);
      r->Send();
      ASSERT_TRUE(PumpUntil(*client_, [&] { return r->IsDone(); }));
      EXPECT_EQ(r->ResponseCode(), 404) << p;
    }
    // The file lies outside root_, so TearDown would not remove it.
    fs::remove(root_.parent_path() / "secret.txt");
  }
}

TEST_F(CurlPeerTest, StatusVersusNetworkError) {
  auto missing = WebRequest::Get(peer_->BaseUrl() + "/res/99.pkg", client_);
  missing->Send();
  ASSERT_TRUE(PumpUntil(*client_, [&] { return missing->IsDone(); }));
  EXPECT_EQ(missing->Result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(missing->ResponseCode(), 404);
  EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");

  // The address is built while the peer runs and is used after it has stopped, when nothing
  // listens on that port.
  const std::string deadUrl = peer_->BaseUrl() + "/res/13.pkg";
  // The client is dropped first for the same reason as in TearDown: its kept-alive connection
  // would hold up the peer's stop.
  client_.reset();
  peer_->Stop();
  client_ = HttpClient::Create(std::make_shared<CurlTransport>());
  auto refused = WebRequest::Get(deadUrl, client_);
  refused->Send();
  ASSERT_TRUE(PumpUntil(*client_, [&] { return refused->IsDone(); }));
  EXPECT_EQ(refused->Result(), WebRequestResult::ConnectionError);
  // No answer came at all, so there is no status; the 404 above had one and was a protocol error,
  // not a network error.
  EXPECT_EQ(refused->ResponseCode(), 0);
  EXPECT_TRUE(refused->IsNetworkError());
  EXPECT_FALSE(refused->Error().empty());
}

TEST_F(CurlPeerTest, SizeProbeAbandonsTheTransfer) {
  HeadRequestHandler probe(peer_->BaseUrl() + "/res/13.pkg?v=1", client_);
  // MoveNext returns true while the probe is still waiting, so the loop ends when it turns false.
  ASSERT_TRUE(PumpUntil(*client_, [&] { return !probe.MoveNext(); }));
  EXPECT_TRUE(probe.ReceivedContentLength());
  EXPECT_EQ(probe.ContentLength(), std::to_string(kFileSize));
  // The probe can be finished before its request is, so the request is pumped to its own end
  // before its result is read.
  ASSERT_TRUE(PumpUntil(*client_, [&] { return probe.Request().IsDone(); }));
  // Giving up the body on purpose ends the request with this result, so it says nothing about
  // whether the length was found.
  EXPECT_EQ(probe.Request().Result(), WebRequestResult::DataProcessingError);
  EXPECT_LT(probe.Request().DownloadedBytes(), kFileSize);
  EXPECT_EQ(client_->ActiveCount(), 0u);
}

// The peer's HTTP library hides fields without a value, so this looks at the bytes on the wire.
TEST(CurlWireTest, EmptyHeaderValueIsSentNotDropped) {
  ResourceServices services;
  CurrentScope<ResourceServices> scope(services);
  // A plain socket stands in for the peer, so the test can read the request exactly as it was
  // sent.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Zero-initialised, so the port is 0 and the kernel picks a free one; getsockname below reads
  // back which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string request;
  // Serves one connection. The thread writes request by reference, so the test must not read it
  // before the join.
  std::thread server([&] {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;
    char buf[4096];
    // One recv may return just part of the request, so it reads on until the blank line that ends
    // the headers. A GET has no body to wait for.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    // The announced length matches the forty bytes that follow, so the probe's "40" comes from a
    // well-formed answer.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + std::string(40, 'b');
    ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(c);
  });
  WebRequestUtil::Locale() = "cn";
  {
    auto client = HttpClient::Create(std::make_shared<CurlTransport>());
    HeadRequestHandler probe("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/9.pkg", client);
    EXPECT_TRUE(PumpUntil(*client, [&] { return !probe.MoveNext(); }));
    EXPECT_EQ(probe.ContentLength(), "40");
  }
  // After the join the thread no longer writes request, and the checks below can read it without a
  // race.
  server.join();
  ::close(listener);
  // The line ends right after the colon, so the header is present with an empty value.
  EXPECT_NE(request.find("\r\nAccept-Encoding:\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nX-QV-Locale: cn\r\n"), std::string::npos) << request;
  // rfind from position 0 matches just at the start, so this checks the request line. The probe
  // sends a GET, not a HEAD.
  EXPECT_EQ(request.rfind("GET /9.pkg HTTP/1.1\r\n", 0), 0u) << request;
}

TEST_F(CurlPeerTest, SlowAnswerTimesOutOnTheClientsClock) {
  peer_->SetDelay(60s);  // the peer stops the wait when it stops
  auto r = WebRequest::Get(peer_->BaseUrl() + "/Patches.json", client_);
  r->SetTimeout(15);
  r->Send();
  // Waits until the peer has seen the request, so the time-out strikes while an answer is awaited
  // and not while the connection is being made.
  ASSERT_TRUE(PumpUntil(*client_, [&] { return peer_->RequestCount() == 1; }));
  client_->Pump();
  EXPECT_FALSE(r->IsDone());
  // Jumps the client's clock by the full 15 seconds, so the next Pump finds the limit passed
  // without a real wait.
  skewMs_ += 15000;
  client_->Pump();
  ASSERT_TRUE(r->IsDone());
  EXPECT_EQ(r->Result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(r->Error(), "Request timeout");
  EXPECT_EQ(client_->transport().ActiveCount(), 0u);
}

TEST_F(CurlPeerTest, AbortMidFlight) {
  // Slows the body down so that most of it is still to come when the test aborts.
  peer_->SetThrottle(256 * 1024);
  std::string got;
  handler_ = std::make_unique<StreamingDownloadHandler>(buffer_);
  handler_->ReceiveDataAction = [&](const uint8_t* d, int32_t n) {
    got.append(reinterpret_cast<const char*>(d), static_cast<size_t>(n));
    return true;
  };
  bool completed = false;
  auto r = WebRequest::Get(peer_->BaseUrl() + "/res/13.pkg", client_);
  r->SetDownloadHandler(handler_.get());
  r->OnCompleted([&](WebRequest&) { completed = true; });
  r->Send();
  ASSERT_TRUE(PumpUntil(*client_, [&] { return !got.empty(); }));
  r->Abort();
  // Taken right after the abort as the mark that later deliveries would exceed.
  const size_t atAbort = got.size();
  EXPECT_TRUE(r->IsDone());
  EXPECT_EQ(r->Error(), "Request aborted");
  EXPECT_EQ(client_->transport().ActiveCount(), 0u);
  // Further rounds give data that is already under way a chance to reach the hook, which it must
  // not do.
  for (int i = 0; i < 20; ++i) {
    client_->Wait(5);
    client_->Pump();
  }
  EXPECT_EQ(got.size(), atAbort);
  EXPECT_LT(got.size(), file_.size());
  // An abort by the owner does not run the completion hook, so code that aborts has to do its own
  // follow-up.
  EXPECT_FALSE(completed);
}

TEST_F(CurlPeerTest, PostAndBlockingForms) {
  // Scripted without a count, and it answers both posts of this test.
  peer_->Script("/upload", cdn::Answer{200, "stored", {}, "text/plain"});
  MultipartForm form;
  form.AddField("role", "7");
  // Random bytes show that the file part passes through unchanged, whatever it contains.
  const std::string log = RandomText(3000, 5);
  form.AddFile("file", "client.log", "", std::span(reinterpret_cast<const uint8_t*>(log.data()), log.size()));
  auto up = WebRequest::Post(peer_->BaseUrl() + "/upload", form.Finish(), form.ContentType(), client_);
  // Runs the request to its end by itself, so no PumpUntil is needed here.
  ASSERT_TRUE(up->SendBlocking());
  EXPECT_EQ(up->Result(), WebRequestResult::Success);
  EXPECT_EQ(up->Text(), "stored");
  const auto rec = peer_->Requests().at(0);
  EXPECT_EQ(rec.method, "POST");
  ASSERT_EQ(rec.formParts.size(), 2u);
  // The parts are picked by name, so the test does not depend on the order in which the peer lists
  // them.
  const auto& file = rec.formParts[0].name == "file" ? rec.formParts[0] : rec.formParts[1];
  const auto& field = rec.formParts[0].name == "file" ? rec.formParts[1] : rec.formParts[0];
  EXPECT_EQ(field.content, "7");
  EXPECT_EQ(file.fileName, "client.log");
  EXPECT_EQ(file.content, log);

  auto json = WebRequest::PostJson(peer_->BaseUrl() + "/upload", "{\"p\":3}", client_);
  json->Send();
  ASSERT_TRUE(PumpUntil(*client_, [&] { return json->IsDone(); }));
  EXPECT_EQ(peer_->Requests().at(1).body, "{\"p\":3}");
  EXPECT_EQ(peer_->Requests().at(1).Header("Content-Type"), "application/json");
}

// Every framework request checks the server's certificate: an untrusted one, or a trusted one for
// another name, ends in a network error.
TEST(CurlTlsTest, CertificatesAreValidated) {
  ResourceServices services;
  CurrentScope<ResourceServices> scope(services);
  const fs::path dir = FreshDir("tls");
  const cdn::Certificate forLoopback = cdn::MakeSelfSignedCertificate({"IP:127.0.0.1"});
  const cdn::Certificate forOther = cdn::MakeSelfSignedCertificate({"DNS:cdn.other.invalid"});
  WriteFile(dir / "root" / "f.txt", "tls body");
  // The certificate files lie beside the served root, not in it.
  WriteFile(dir / "loopback.pem", forLoopback.certPem);
  WriteFile(dir / "other.pem", forOther.certPem);

  struct Case {
    const char* name;
    cdn::Certificate served;
    std::string trusted;  // empty: the system's roots
    WebRequestResult want;
  };
  // The first two cases serve the same certificate and differ in the roots the client uses; the
  // third accepts the issuer but the name does not fit. So each failure has one cause.
  const std::vector<Case> cases = {
      {"self-signed, system roots", forLoopback, "", WebRequestResult::ConnectionError},
      {"trusted, matching address", forLoopback, (dir / "loopback.pem").string(), WebRequestResult::Success},
      {"trusted, other host name", forOther, (dir / "other.pem").string(), WebRequestResult::ConnectionError},
  };
  for (const auto& c : cases) {
    cdn::CdnPeer::Options options;
    options.root = dir / "root";
    options.tls = c.served;
    // The certificate is part of the options given at construction, so each case needs a peer of
    // its own.
    cdn::CdnPeer peer(options);
    ASSERT_TRUE(peer.Start()) << c.name;
    {
      // Declared in an inner block so that the client closes its connections before the peer is
      // destroyed.
      auto client = HttpClient::Create(std::make_shared<CurlTransport>(CurlTransport::Options{c.trusted}));
      WebRequest r(peer.BaseUrl() + "/f.txt", "GET", client);
      WebRequestUtil::BasicSetup(r);
      r.Send();
      ASSERT_TRUE(PumpUntil(*client, [&] { return r.IsDone(); })) << c.name;
      EXPECT_EQ(r.Result(), c.want) << c.name << ": " << r.Error();
      if (c.want == WebRequestResult::Success) EXPECT_EQ(r.Text(), "tls body");
      else EXPECT_TRUE(r.IsNetworkError()) << c.name;
    }
  }
  fs::remove_all(dir);
}

// A port another peer holds is refused with the reason, not shared (the kernel would split the
// requests between the two trees); so are ports outside 0 to 65535 and a missing root.
TEST(CdnPeerStartTest, PortsInUseBadPortsAndMissingRootsAreRefusedWithTheReason) {
  const fs::path dir = FreshDir("start");
  WriteFile(dir / "root" / "f.txt", "first");
  cdn::CdnPeer::Options firstOptions;
  firstOptions.root = dir / "root";
  cdn::CdnPeer first(firstOptions);
  ASSERT_TRUE(first.Start()) << first.StartError();
  const std::string held = std::to_string(first.Port());

  struct Case {
    const char* name;
    fs::path root;
    int port;
    std::string error;
  };
  // Built after the first peer has started, because two entries use its port. The error is
  // searched for as a part of the message, so a short piece is enough.
  const Case cases[] = {
      {"port in use", dir / "root", first.Port(), "cannot listen on 127.0.0.1:" + held + ": Address already in use"},
      {"port above 65535", dir / "root", 99999, "cannot listen on 127.0.0.1:99999: ports are 0 to 65535"},
      {"negative port", dir / "root", -1, "ports are 0 to 65535"},
      {"missing root", dir / "nowhere", 0, "the root " + (dir / "nowhere").string() + " is missing"},
      {"root that is a file", dir / "root" / "f.txt", 0, "is missing"},
  };
  for (const Case& c : cases) {
    cdn::CdnPeer::Options options;
    options.root = c.root;
    options.port = c.port;
    cdn::CdnPeer second(options);
    EXPECT_FALSE(second.Start()) << c.name;
    EXPECT_NE(second.StartError().find(c.error), std::string::npos) << c.name << ": " << second.StartError();
  }
  // The refused attempts must leave the peer that holds the port running.
  EXPECT_TRUE(first.Running());
  first.Stop();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Tolvane
