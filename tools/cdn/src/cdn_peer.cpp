/*
 * Answers HTTP requests from a directory tree, with scripted answers tried ahead of the files and
 * faults applied on top. Start() resolves the root, builds a plain or TLS server, binds it and
 * runs its loop on a thread; the library's workers then call Impl::Handle. Handle records the
 * request, asks the hook, then the scripts, then the files, and copies the switches under the
 * mutex, so setters may run meanwhile. Stop() raises a flag that ends running delays, then joins
 * the thread, after which Start() may be called again.
 */
#include "cdn/cdn_peer.h"

#include <httplib.h>
#include <netdb.h>
#include <openssl/pem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

namespace cdn {
namespace {

namespace fs = std::filesystem;

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool IEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Hex(uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // Digits come out lowest first and are reversed at the end: 1000 gives "8e3", then "3e8". The
  // do-while makes 0 come out as "0", not as an empty string.
  do {
    out += kDigits[v & 15u];
    v >>= 4;
  } while (v != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

std::string ContentTypeOf(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (IEquals(ext, ".json")) return "application/json";
  if (IEquals(ext, ".txt")) return "text/plain";
  if (IEquals(ext, ".html")) return "text/html";
  return "application/octet-stream";
}

// Splits "/mirror/<k>/<rest>" into k and "/<rest>".
int SplitMirror(std::string_view path, std::string_view& rest) {
  // Set first, so that each -1 below leaves the whole path in `rest` and it is looked up like any
  // other.
  rest = path;
  constexpr std::string_view kPrefix = "/mirror/";
  if (!path.starts_with(kPrefix)) return -1;
  std::string_view tail = path.substr(kPrefix.size());
  const size_t slash = tail.find('/');
  // Asks for one to six digits and a slash after them, which keeps k within an int.
  // "/mirror/2/a/b.bin" gives 2 and "/a/b.bin"; "/mirror/2" has no second slash and gives -1.
  if (slash == 0 || slash == std::string_view::npos || slash > 6) return -1;
  int k = 0;
  for (char c : tail.substr(0, slash)) {
    if (c < '0' || c > '9') return -1;
    k = k * 10 + (c - '0');
  }
  rest = tail.substr(slash);
  return k;
}

// `start` and `end` count only for Part. As `end` is inclusive, a Part holds at least one byte.
struct ByteRange {
  enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
  uint64_t start = 0;
  uint64_t end = 0;  // inclusive
};

// A header that does not parse yields Whole, so it is ignored rather than refused. For a file of
// 1000 bytes, "bytes=200-299" is 200 to 299, "bytes=900-" and "bytes=-100" are both 900 to 999,
// and "bytes=1000-" is Unsatisfiable.
ByteRange ParseRange(std::string_view value, uint64_t size) {
  ByteRange r;
  if (value.size() < 6 || !IEquals(value.substr(0, 6), "bytes=")) return r;
  std::string_view rangeSet = value.substr(6);
  if (rangeSet.find(',') != std::string_view::npos) return r;  // several ranges: the whole file
  const size_t dash = rangeSet.find('-');
  if (dash == std::string_view::npos) return r;
  auto number = [](std::string_view s, uint64_t& out) {
    // Nineteen digits always fit in 64 bits, twenty may wrap around. Longer numbers count as
    // malformed.
    if (s.empty() || s.size() > 19) return false;
    out = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
  };
  uint64_t a = 0;
  uint64_t b = 0;
  const std::string_view first = rangeSet.substr(0, dash);
  const std::string_view second = rangeSet.substr(dash + 1);
  if (first.empty()) {
    if (!number(second, b) || b == 0) return r;
    // Must come before `size - 1`, which would wrap for an empty file.
    if (size == 0) return {ByteRange::Unsatisfiable, 0, 0};
    r.kind = ByteRange::Part;
    // A suffix longer than the file means all of it: "-100" of 50 bytes is 0 to 49, still a Part
    // and so a 206.
    r.start = b >= size ? 0 : size - b;
    r.end = size - 1;
    return r;
  }
  if (!number(first, a)) return r;
  // An open end becomes the largest number and is clipped to the last byte below.
  if (second.empty()) b = UINT64_MAX;
  else if (!number(second, b) || b < a) return r;
  // Also catches the empty file, as any `a` is >= 0, so `size - 1` below cannot wrap.
  if (a >= size) return {ByteRange::Unsatisfiable, 0, 0};
  r.kind = ByteRange::Part;
  r.start = a;
  r.end = std::min(b, size - 1);
  return r;
}

// Compares whole path components, so /srv/data2 is not under /srv/data as a string prefix test
// would have it. Both paths must be canonical already; the root counts as under itself.
bool IsUnder(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

// Names match without regard to case, and the first match wins when a field was sent more than
// once.
std::optional<std::string> RequestRecord::Header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (IEquals(k, name)) return v;
  return std::nullopt;
}

namespace {

// The library says only that a bind failed: a second bind to the same address gives the reason.
std::string BindError(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICHOST keeps this from asking a name server: a host name ends in the "not an address"
  // text.
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    return std::string("not an address (") + gai_strerror(rc) + ")";
  // Stays as the answer when the second bind succeeds, for example because the port was freed in
  // between.
  std::string why = "bind failed";
  const int fd = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (fd < 0) {
    why = std::generic_category().message(errno);
  } else {
    // The same option as on the server's socket; without it, this bind could fail for a reason the
    // server did not have.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // listen() is tried too, because with address reuse a conflict may show only there. errno is
    // read before close() can change it.
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1) != 0)
      why = std::generic_category().message(errno);
    close(fd);
  }
  freeaddrinfo(found);
  return why;
}

}  // namespace

// The members above `mutex` are written by Start() and Stop() without a lock, so those two must
// not run at the same time. Workers read `canonicalRoot` freely, since it is set before their
// server starts.
struct CdnPeer::Impl {
  Options options;
  fs::path canonicalRoot;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = -1;
  int listenFd = -1;  // the server's own socket, once made
  std::string startError;

  // Mutable because const readers such as Requests() lock it too.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;  // stop and request arrivals
  bool stopping = false;

  // Switches, guarded by `mutex`.
  int64_t cutBytes = -1;
  // Answers still to cut: above 0 counts down, 0 is none, below 0 is no limit.
  int32_t cutCount = 0;
  bool ignoreRange = false;
  std::chrono::milliseconds delay{0};
  int64_t throttle = 0;
  int corruptMirror = -1;
  bool etags = true;
  // `remaining` counts down to 0, and a spent entry stays in the list but is skipped. A negative
  // value never runs out.
  struct Scripted {
    std::string path;
    Answer answer;
    int32_t remaining;
  };
  std::vector<Scripted> scripts;
  std::function<std::optional<Answer>(const RequestRecord&)> handler;
  // Grows with every request, bodies included, until ClearRequests().
  std::vector<RequestRecord> requests;

  // False when the peer stops meanwhile.
  bool Sleep(std::chrono::milliseconds d) {
    if (d.count() <= 0) return true;
    std::unique_lock lock(mutex);
    // wait_for returns the predicate, so true means the peer is stopping. The predicate also
    // absorbs wake-ups from arriving requests, which share this condition variable.
    return !changed.wait_for(lock, d, [this] { return stopping; });
  }

  // Maps a request path to a regular file below the root, or nullopt. The text is checked segment
  // by segment first, then the real location on disk, since text alone does not show where a
  // symbolic link leads.
  std::optional<fs::path> Resolve(std::string_view rel) const {
    if (canonicalRoot.empty()) return std::nullopt;
    while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    // A NUL would end the path early in the system calls, so the file opened would not be the one
    // named.
    if (rel.empty() || rel.find('\\') != std::string_view::npos || rel.find('\0') != std::string_view::npos)
      return std::nullopt;
    fs::path p = canonicalRoot;
    size_t pos = 0;
    // `<=` lets the last segment through: `pos` then becomes size + 1 and ends the loop. "a//./b"
    // gives "a", "", "." and "b", which joins to root/a/b.
    while (pos <= rel.size()) {
      size_t next = rel.find('/', pos);
      if (next == std::string_view::npos) next = rel.size();
      const std::string_view seg = rel.substr(pos, next - pos);
      // Refused anywhere in the path, even where "a/../b" would stay inside.
      if (seg == "..") return std::nullopt;
      if (!seg.empty() && seg != ".") p /= std::string(seg);
      pos = next + 1;
    }
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    // Follows symbolic links, so a link inside the root that points outside it is turned down
    // here.
    const fs::path real = fs::canonical(p, ec);
    if (ec || !IsUnder(canonicalRoot, real)) return std::nullopt;
    return real;
  }

  // Runs on the library's worker threads, several at a time. The mutex is held only for short
  // copies, never over the hook, a delay or the sending.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    RequestRecord rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.target = req.target;
    for (const auto& [k, v] : req.headers) rec.headers.emplace_back(k, v);
    rec.body = req.body;
    for (const auto& [name, part] : req.files) rec.formParts.push_back({name, part.filename, part.content_type, part.content});
    std::string_view rest;
    rec.mirror = SplitMirror(rec.path, rest);
    // `rest` is a view into rec.path, which keeps its mirror prefix; scripts are compared with
    // that full path.
    const std::string relPath(rest);

    std::function<std::optional<Answer>(const RequestRecord&)> hook;
    {
      // Recorded before any answer is made, so WaitForRequests() can return while this request is
      // still being delayed. The hook is copied to be called without the lock: one that calls a
      // setter of the peer would otherwise deadlock.
      std::lock_guard lock(mutex);
      requests.push_back(rec);
      hook = handler;
    }
    changed.notify_all();

    // The peer answers ranges itself; left in place, the library would cut the body again.
    const_cast<httplib::Request&>(req).ranges.clear();

    std::optional<Answer> answer;
    if (hook) answer = hook(rec);
    std::chrono::milliseconds wait;
    bool skipRange;
    int64_t cutAt = -1;
    int64_t bytesPerSecond;
    bool corrupt;
    bool withEtag;
    {
      // One lock for all switches gives the request a consistent set. It comes after the hook, so
      // what the hook changes applies to this very request.
      std::lock_guard lock(mutex);
      if (!answer) {
        for (auto& s : scripts) {
          // The first entry with uses left wins. With a 503 for 2 times and then a 200 for the
          // same path, requests 1 and 2 get the 503 and the third gets the 200.
          if (s.remaining == 0 || s.path != rec.path) continue;
          if (s.remaining > 0) --s.remaining;
          answer = s.answer;
          break;
        }
      }
      wait = delay;
      skipRange = ignoreRange;
      bytesPerSecond = throttle;
      // Without the `>= 0` test, a request with no mirror (-1) would equal the "none" setting (-1)
      // and be corrupted.
      corrupt = rec.mirror >= 0 && rec.mirror == corruptMirror;
      withEtag = etags;
      if (!answer && cutCount != 0 && cutBytes >= 0) {
        cutAt = cutBytes;
        // Counted down under the lock, so two requests at once cannot both take the last cut.
        if (cutCount > 0) --cutCount;
      }
    }

    if (answer) {
      // The longer delay counts, not the sum: 100 ms on the peer and 300 ms on the answer wait 300
      // ms.
      if (!Sleep(std::max(wait, answer->delay))) {
        res.status = 503;
        return;
      }
      res.status = answer->status;
      for (const auto& [k, v] : answer->headers) res.set_header(k, v);
      if (answer->cutAfterBytes >= 0 && static_cast<uint64_t>(answer->cutAfterBytes) < answer->body.size()) {
        // The provider runs after Handle has returned, so it needs a body it owns.
        auto body = std::make_shared<std::string>(answer->body);
        const size_t cut = static_cast<size_t>(answer->cutAfterBytes);
        // Announces the full size and then fails, which makes the library drop the connection.
        // With a body of 10 bytes and a cut at 4, the client is promised 10 and gets 4.
        res.set_content_provider(body->size(), answer->contentType,
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset < cut) sink.write(body->data() + offset, cut - offset);
                                   return false;
                                 });
      } else {
        res.set_content(answer->body, answer->contentType);
      }
      return;
    }

    // Looked up before the method is checked: a POST to a file gives 405, to a path without one
    // 404.
    const std::optional<fs::path> file = Resolve(relPath);
    if (!file) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      return;
    }
    std::error_code ec;
    const uint64_t size = fs::file_size(*file, ec);
    const auto mtime = fs::last_write_time(*file, ec);
    // The file clock may have an epoch of its own, so the time is converted to system time first.
    const int64_t mtimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::file_clock::to_sys(mtime).time_since_epoch())
                                .count();
    // Size and modification time in milliseconds, both in hex: 1000 bytes changed at 255 ms gives
    // W/"3e8-ff". Times before 1970 count as 0, as a negative one would turn into a huge unsigned
    // number.
    const std::string etag = "W/\"" + Hex(size) + "-" + Hex(static_cast<uint64_t>(std::max<int64_t>(0, mtimeMs))) + "\"";

    if (!Sleep(wait)) {
      res.status = 503;
      return;
    }
    if (withEtag) {
      res.set_header("ETag", etag);
      // Checked before Range, so a matching tag gives 304 to a range request too. The header must
      // equal the tag exactly.
      if (req.has_header("If-None-Match") && req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
      }
    }
    ByteRange range;
    if (!skipRange && req.has_header("Range")) range = ParseRange(req.get_header_value("Range"), size);
    if (range.kind == ByteRange::Unsatisfiable) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    uint64_t start = 0;
    uint64_t length = size;
    res.status = 200;
    if (range.kind == ByteRange::Part) {
      start = range.start;
      // Both ends are included: 200 to 299 is 100 bytes.
      length = range.end - range.start + 1;
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(range.start) + "-" + std::to_string(range.end) + "/" +
                                          std::to_string(size));
    }
    res.set_header("Accept-Ranges", "bytes");
    const std::string type = ContentTypeOf(*file);
    if (length == 0) {
      res.set_content("", type);
      return;
    }
    // Opened here and not in the provider, while the status can still become 500. The shared
    // pointer keeps the stream open until the provider is gone.
    auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
    if (!*in) {
      res.status = 500;
      return;
    }
    res.set_content_provider(
        static_cast<size_t>(length), type,
        [this, in, start, cutAt, corrupt, bytesPerSecond](size_t offset, size_t left, httplib::DataSink& sink) {
          // `offset` counts body bytes from the start of the range, not of the file, and so does
          // the cut. A cut at 0 fails on the first call, before any body byte.
          if (cutAt >= 0 && static_cast<int64_t>(offset) >= cutAt) return false;
          std::array<char, 64 * 1024> block;
          size_t n = std::min(left, block.size());
          // Throttled blocks hold about 1/20 s of data: at 100000 bytes per second, 5000 bytes and
          // then 50 ms of sleep. The minimum of 1 keeps rates below 20 moving.
          if (bytesPerSecond > 0) n = std::min<size_t>(n, static_cast<size_t>(std::max<int64_t>(1, bytesPerSecond / 20)));
          // Makes the last block end exactly at the cut: at 100000, a block of 65536 is followed
          // by one of 34464.
          if (cutAt >= 0) n = std::min<size_t>(n, static_cast<size_t>(cutAt - static_cast<int64_t>(offset)));
          in->seekg(static_cast<std::streamoff>(start + offset));
          in->read(block.data(), static_cast<std::streamsize>(n));
          // The file got shorter since its size was read. The announced length cannot be met, so
          // the connection is dropped.
          if (in->gcount() != static_cast<std::streamsize>(n)) return false;
          // XOR with 0xFF changes the byte whatever its value. For "bytes=200-299" it is byte 200
          // of the file, the first one sent.
          if (corrupt && offset == 0) block[0] = static_cast<char>(block[0] ^ 0xFF);
          if (!sink.write(block.data(), n)) return false;
          if (bytesPerSecond > 0 && !Sleep(std::chrono::milliseconds(static_cast<int64_t>(n) * 1000 / bytesPerSecond)))
            return false;
          if (cutAt >= 0 && static_cast<int64_t>(offset + n) >= cutAt) return false;
          return true;
        });
  }
};

CdnPeer::CdnPeer(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

CdnPeer::~CdnPeer() { Stop(); }

bool CdnPeer::Start() {
  Impl& m = *impl_;
  // Already started: the running server is left alone. Stop() clears `server`, which makes a new
  // start possible.
  if (m.server) return false;
  {
    std::lock_guard lock(m.mutex);
    // Left set by an earlier Stop(), the flag would end every delay at once with a 503.
    m.stopping = false;
  }
  std::error_code ec;
  m.canonicalRoot.clear();
  m.startError.clear();
  const std::string where = m.options.host + ":" + std::to_string(m.options.port);
  if (m.options.port < 0 || m.options.port > 65535) {
    m.startError = "cannot listen on " + where + ": ports are 0 to 65535";
    return false;
  }
  if (!m.options.root.empty()) {
    m.canonicalRoot = fs::canonical(m.options.root, ec);
    if (!ec && !fs::is_directory(m.canonicalRoot, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
      m.startError = "the root " + m.options.root.string() + " is missing: " + ec.message();
      return false;
    }
  }
  if (m.options.tls) {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    // The BIO reads straight from the string without a copy, so it is freed before the options can
    // change.
    if (BIO* b = BIO_new_mem_buf(m.options.tls->certPem.data(), static_cast<int>(m.options.tls->certPem.size()))) {
      cert = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
      BIO_free(b);
    }
    if (BIO* b = BIO_new_mem_buf(m.options.tls->keyPem.data(), static_cast<int>(m.options.tls->keyPem.size()))) {
      key = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
      BIO_free(b);
    }
    if (cert != nullptr && key != nullptr) m.server = std::make_unique<httplib::SSLServer>(cert, key);
    // The TLS context holds references of its own, so these are released whether or not a server
    // was made. Both calls accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!m.server) {
      m.startError = "the TLS certificate or key does not load";
      return false;
    }
  } else {
    m.server = std::make_unique<httplib::Server>();
  }
  if (!m.server->is_valid()) {
    m.server.reset();
    m.startError = "the HTTP server is not usable";
    return false;
  }
  // The library's default also sets SO_REUSEPORT, which lets a second server share a port
  // that one already holds (the kernel then splits the requests between them): address reuse
  // only, so a port in use is refused.
  m.server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  m.server->set_keep_alive_max_count(1000);
  // In seconds, as are the timeouts below. An idle connection keeps its worker for this long,
  // which bounds the wait in Stop().
  m.server->set_keep_alive_timeout(2);
  m.server->set_read_timeout(10);
  m.server->set_write_timeout(20);
  m.server->set_tcp_nodelay(true);
  auto handler = [&m](const httplib::Request& req, httplib::Response& res) { m.Handle(req, res); };
  // The library sends HEAD through the Get handlers as well, so Handle sees both methods.
  m.server->Get(".*", handler);
  m.server->Post(".*", handler);
  m.server->Put(".*", handler);
  m.server->Delete(".*", handler);
  m.server->set_socket_options([&m](socket_t sock) {
    // Address reuse only: a second peer on a port in use must still be refused.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Kept for the second listen() below, as the library does not hand out its socket.
    m.listenFd = sock;
  });
  if (m.options.port == 0) {
    m.port = m.server->bind_to_any_port(m.options.host);
  } else {
    m.port = m.server->bind_to_port(m.options.host, m.options.port) ? m.options.port : -1;
  }
  if (m.port <= 0) {
    // Dropped before BindError() runs, so that the server's own socket cannot be what the second
    // bind trips over.
    m.server.reset();
    m.startError = "cannot listen on " + where + ": " + BindError(m.options.host, m.options.port);
    return false;
  }
  // The library listens with a backlog of 5: a downloader opening ten connections at once saw
  // connections dropped and retried a second later. Listening again only widens the queue.
  if (m.listenFd >= 0) ::listen(m.listenFd, SOMAXCONN);
  m.thread = std::thread([&m] { m.server->listen_after_bind(); });
  // A stop before the loop runs would be lost and the join would wait for ever.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!m.server->is_running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// May be called twice or without a Start(): each step checks whether there is something to do.
void CdnPeer::Stop() {
  Impl& m = *impl_;
  {
    // Set under the lock so that a worker between its check and its wait cannot miss the wake-up.
    // It has to precede the join, or a delayed answer would hold it up for its full delay.
    std::lock_guard lock(m.mutex);
    m.stopping = true;
  }
  m.changed.notify_all();
  if (m.server) m.server->stop();
  if (m.thread.joinable()) m.thread.join();
  // Last, because the thread uses the server until it is joined.
  m.server.reset();
}

bool CdnPeer::Running() const { return impl_->server != nullptr; }
// The port really bound, also when 0 was asked for; -1 before the first start. Stop() leaves it as
// it was.
int CdnPeer::Port() const { return impl_->port; }

const std::string& CdnPeer::StartError() const { return impl_->startError; }

std::string CdnPeer::BaseUrl() const {
  return std::string(impl_->options.tls ? "https://" : "http://") + impl_->options.host + ":" +
         std::to_string(impl_->port);
}

std::string CdnPeer::MirrorUrl(int k) const { return BaseUrl() + "/mirror/" + std::to_string(k); }

// Replaces the earlier setting rather than adding to it. A count of 0 or negative bytes turn
// cutting off.
void CdnPeer::CutBodies(int64_t bytes, int32_t count) {
  std::lock_guard lock(impl_->mutex);
  impl_->cutBytes = bytes;
  impl_->cutCount = count;
}

void CdnPeer::SetIgnoreRange(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->ignoreRange = on;
}

void CdnPeer::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(impl_->mutex);
  impl_->delay = delay;
}

void CdnPeer::SetThrottle(int64_t bytesPerSecond) {
  std::lock_guard lock(impl_->mutex);
  // A negative rate becomes 0, which means no throttle.
  impl_->throttle = std::max<int64_t>(0, bytesPerSecond);
}

void CdnPeer::SetCorruptMirror(int k) {
  std::lock_guard lock(impl_->mutex);
  impl_->corruptMirror = k;
}

void CdnPeer::SetEtags(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->etags = on;
}

void CdnPeer::Script(std::string path, Answer answer, int32_t times) {
  std::lock_guard lock(impl_->mutex);
  // Appended, so an earlier script for the same path comes first, and one without a limit hides
  // the later ones for good.
  impl_->scripts.push_back({std::move(path), std::move(answer), times});
}

void CdnPeer::SetHandler(std::function<std::optional<Answer>(const RequestRecord&)> handler) {
  std::lock_guard lock(impl_->mutex);
  // A request that has already copied the old handler may still call it after this returns.
  impl_->handler = std::move(handler);
}

// Recorded requests stay; ClearRequests() drops those.
void CdnPeer::ResetBehaviour() {
  std::lock_guard lock(impl_->mutex);
  impl_->cutBytes = -1;
  impl_->cutCount = 0;
  impl_->ignoreRange = false;
  impl_->delay = std::chrono::milliseconds(0);
  impl_->throttle = 0;
  impl_->corruptMirror = -1;
  impl_->etags = true;
  impl_->scripts.clear();
  impl_->handler = nullptr;
}

std::vector<RequestRecord> CdnPeer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy, so the caller can read it while new requests come in.
  return impl_->requests;
}

size_t CdnPeer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

void CdnPeer::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

bool CdnPeer::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Stop() also ends the wait, hence the second look at the count, still under the lock: the
  // result is true only if `n` requests are there. After ClearRequests() the count starts again
  // from 0.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= n || impl_->stopping; }) &&
         impl_->requests.size() >= n;
}

}  // namespace cdn
