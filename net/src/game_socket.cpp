/*
 * Runs a TCP client connection on its own Asio threads: it resolves a host, tries the addresses in
 * turn until one connects, then feeds received bytes to the protocol adapter and writes queued
 * messages. Each attempt has its own AsyncState token, and completions check that theirs is still
 * current, which is how stale callbacks are shed. Sockets and send queues stay on one strand,
 * while the state and current token are shared with callers under a mutex. Outcomes leave as
 * events through the sink. Shutdown must run before Impl is released, because posted handlers hold
 * a raw pointer to it.
 */
#include "game_socket.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include <asio/bind_executor.hpp>
#include <asio/error.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <google/protobuf/message.h>

#include "core/object_pool.h"
#include "core/console_lines.h"
#include "engine/console.h"
#include "engine/world.h"
#include "game_event_bus_sink.h"
#include "net/protocol.h"

using asio::ip::tcp;

namespace {

using Tolvane::ConsoleLines::Error;
using Tolvane::ConsoleLines::Info;
using Tolvane::ConsoleLines::Warn;

void WarnDroppedFrame(int32_t opcode, const std::string& why) {
  Warn("[GameSocket] Dropped a frame of opcode " + std::to_string(opcode) + ": " + why);
}

std::string Describe(const std::error_code& ec) {
  return ec.message() + " (" + std::to_string(ToSocketErrorCode(ec)) + ")";
}

// One framed message on its way out.
struct SendBuf : IPoolableObject {
  std::vector<uint8_t> buf;
  int32_t offset = 0;  // first byte still to send
  int32_t count = 0;   // bytes still to send
  // Leaves the bytes in place, so a recycled buffer keeps its storage and Send has to refill it
  // only for a larger frame.
  void Reset() override {
    offset = 0;
    count = 0;
  }
  // Reads from the start of the buffer, not from offset, so a partly sent frame still reports its
  // opcode; -1 means the buffer is too short to hold one.
  int32_t Opcode() const { return buf.size() > 4 ? buf[4] : -1; }
};

// One connection attempt and, once connected, the connection. Everything but the identity is
// touched on the socket's strand only.
struct AsyncState {
  std::string host;
  int32_t port = 0;
  // Null until TryConnectNextIP opens one, and null again after a refused connect or CloseSocket.
  std::shared_ptr<tcp::socket> socket;
  std::vector<asio::ip::address> ipAddrs;
  // Next address to try, already moved past the one in progress.
  size_t connectIPIndex = 0;
  std::vector<uint8_t> receiveBuf;
  std::deque<std::unique_ptr<SendBuf>> sendQueue;
  // True while a write is outstanding; Enqueue starts one only when this is false.
  bool writing = false;
  // Set by CloseSocket and never cleared. A connection that was lost stays the current token, so
  // IsCurrent alone would not stop its late callbacks.
  bool closed = false;
  // Requested when the attempt is given up (any thread): releases a receive thread waiting
  // for the main thread to apply a declaration.
  std::stop_source cancel;
};
using Token = std::shared_ptr<AsyncState>;

}  // namespace

const char* GameSocketStateName(GameSocketStates state) {
  switch (state) {
    case GameSocketStates::Disconnected: return "Disconnected";
    case GameSocketStates::Connecting: return "Connecting";
    case GameSocketStates::Connected: return "Connected";
  }
  return "Unknown";
}

// Translates errno and resolver errors into Winsock numbering: ECONNRESET becomes 10054 and
// success 0. Whatever has no mapping, asio's eof included, yields -1.
int32_t ToSocketErrorCode(const std::error_code& error) {
  if (!error) return 0;
  // The category is tested before the value because resolver errors have their own numbering, in
  // which a value can coincide with an unrelated errno.
  if (error.category() == asio::error::get_netdb_category()) {
    switch (error.value()) {
      case asio::error::host_not_found: return 11001;
      case asio::error::host_not_found_try_again: return 11002;
      case asio::error::no_recovery: return 11003;
      case asio::error::no_data: return 11004;
      default: return -1;
    }
  }
  if (error.category() != asio::error::get_system_category() && error.category() != std::system_category()) return -1;
  switch (error.value()) {
    case ECANCELED: return 995;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case EPIPE:
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return -1;
  }
}

// Rounds up to a multiple of 512 with a floor of 1024: 100 gives 1024, and 1025 gives 3 steps, so
// 1536. The sum is done in 64 bits so that a size near the int32_t limit does not overflow before
// the final clamp.
int32_t GameSocket::SendBufSizeFor(int32_t frameBytes) {
  int64_t steps = (int64_t{frameBytes} + 511) / 512;
  int64_t size = std::max<int64_t>(1024, steps * 512);
  return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

struct GameSocket::Impl : std::enable_shared_from_this<GameSocket::Impl> {
  // Members are initialised in declaration order, so events is ready before protocolAdapter takes
  // a reference to it. The threads start in the body, when every member exists.
  Impl(std::shared_ptr<IGameEventSink> sink, std::shared_ptr<IHostResolver> res, GameSocketSettings s)
      : settings(s),
        strand(asio::make_strand(io.get_executor())),
        work(asio::make_work_guard(io)),
        events(sink ? std::move(sink) : std::make_shared<GameEventBusSink>()),
        protocolAdapter(std::make_unique<ProtobufAdapter>(*events, settings.codec)),
        resolver(res ? std::move(res) : std::make_shared<AsioHostResolver>(io.get_executor())),
        sendBufPool(SEND_BUF_POOL_SIZE) {
    int32_t n = std::max(1, settings.threads);
    // The threads serve the world of the thread that makes the socket (several may live).
    engine::World* world = engine::World::TryCurrent();
    for (int32_t i = 0; i < n; ++i)
      threads.emplace_back([this, world] {
        engine::World::ThreadScope serve(world);
        Run();
      });
  }

  // An exception from a handler leaves io.run(), which may be called again without a restart, so
  // the loop keeps the thread in service. A normal return follows io.stop(), since the work guard
  // keeps run() from ending merely for lack of work.
  void Run() {
    for (;;) {
      try {
        io.run();
        return;
      } catch (const std::exception& e) {
        Error(std::string("[GameSocket] Completion failed: ") + e.what());
      }
    }
  }

  // Ends the current attempt: its callbacks see the stop, its lookups are cancelled.
  Token DropAsyncState() {
    Token old;
    {
      std::lock_guard lock(mutex);
      old = std::exchange(m_AsyncState, nullptr);
      state = GameSocketStates::Disconnected;
    }
    // Requested after the lock is released, because stop callbacks run on this thread inside
    // request_stop().
    if (old) old->cancel.request_stop();
    resolver->CancelAll();
    return old;
  }

  // The stop request has to precede the joins: a receive thread may be waiting for the main thread
  // to run a synchronous event, and a main thread already blocked in join() could not run it. Must
  // not be called on one of the completion threads, as a thread cannot join itself.
  void Shutdown() {
    // Released only once the completion threads are joined.
    const Token old = DropAsyncState();
    work.reset();
    io.stop();
    for (auto& t : threads) t.join();
    threads.clear();
  }

  // --- token and state (mutex) ---

  Token GetAsyncState() const {
    std::lock_guard lock(mutex);
    return m_AsyncState;
  }
  bool IsCurrent(const Token& t) const {
    std::lock_guard lock(mutex);
    return m_AsyncState == t;
  }
  // Makes `next` current; the attempt it replaces has its socket closed.
  void SetAsncState(Token next) {
    Token old;
    {
      std::lock_guard lock(mutex);
      old = std::exchange(m_AsyncState, next);
    }
    if (old && old != next) old->cancel.request_stop();
    // Posted because the old socket and its queue belong to the strand; the captured token keeps
    // them alive until the handler runs.
    if (old && old != next) asio::post(strand, [this, old] { CloseSocket(old, "connection replaced"); });
  }
  GameSocketStates GetState() const {
    std::lock_guard lock(mutex);
    return state;
  }
  void SetState(GameSocketStates s) {
    std::lock_guard lock(mutex);
    state = s;
  }
  void Raise(GameEventTypes id, engine::ValueList args = {}) { events->RaiseEvent(id, std::move(args)); }

  Token NewToken() {
    auto t = std::make_shared<AsyncState>();
    t->host = host;
    t->port = port;
    return t;
  }

  // --- main thread ---

  void Connect(const std::string& h, int32_t p) {
    {
      std::lock_guard lock(mutex);
      // Test and change happen under one lock, so a second Connect during an attempt finds
      // Connecting and is refused.
      if (state != GameSocketStates::Disconnected) {
        Error(std::string("GameSocket.Connect Incorrect State: ") + GameSocketStateName(state));
        return;
      }
      state = GameSocketStates::Connecting;
    }
    host = h;
    port = p;
    Token token = NewToken();
    SetAsncState(token);
    std::string why;
    if (!BeginResolve(token, why)) {
      FailAttempt(token);
      Warn("GameSocket Connect Failed to resolve DNS : " + host + " (" + why + ")");
    }
  }

  // Reuses the host and port of the last Connect, which Disconnect leaves untouched. It drops
  // whatever is current first, so unlike Connect it does not require the Disconnected state.
  void Reconnect() {
    Disconnect();
    if (host.empty()) {
      Warn("GameSocket Reconnect failed host isNull!");
      return;
    }
    Token token = NewToken();
    SetAsncState(token);
    std::string why;
    if (!BeginResolve(token, why)) {
      Warn("GameSocket Reconnect Failed to resolve DNS : " + host + " (" + why + ")");
      FailAttempt(token);
    }
  }

  // The caller sees Disconnected at once, while the close follows on the strand, where the adapter
  // is also reset because OnReceive uses it there. No DisconnectedFromServer is raised: the old
  // token is no longer current, so a later OnDisconnected for it returns early.
  void Disconnect() {
    Token old = DropAsyncState();
    asio::post(strand, [this, old] {
      if (old) CloseSocket(old, "disconnected");
      protocolAdapter->Reset();
    });
  }

  // Serializes on the calling thread into a pooled buffer, then hands that buffer to the strand.
  // Ownership moves with it: OnSent returns it to the pool once fully written, and DropSend does
  // so if it is refused.
  void Send(const google::protobuf::Message& message) {
    size_t size = message.ByteSizeLong();
    // The margin below the int32_t limit leaves room for the header added to the size next.
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 1024) {
      Error("[GameSocket] Message of " + std::to_string(size) + " bytes is too large to send");
      return;
    }
    auto need = static_cast<int32_t>(size) + ProtobufAdapter::kHeaderSize;
    std::unique_ptr<SendBuf> b;
    {
      std::lock_guard lock(poolLock);
      b = sendBufPool.Fetch();
    }
    // Buffers only grow: one that already fits the frame is reused as it is, stale bytes past the
    // frame included, since count limits what is sent.
    if (b->buf.size() < static_cast<size_t>(need)) b->buf.assign(static_cast<size_t>(SendBufSizeFor(need)), 0);
    int32_t written = protocolAdapter->Serialize(std::span<uint8_t>(b->buf), message);
    if (written != need) Error("Buffer error");
    b->offset = 0;
    b->count = written;

    Token token;
    bool connected;
    {
      std::lock_guard lock(mutex);
      token = m_AsyncState;
      connected = state == GameSocketStates::Connected;
    }
    // A send while still Connecting loses its frame but does not disturb the attempt, because
    // OnDisconnected changes only a Connected state.
    if (!token || !connected) {
      std::string what = "not connected (" + message.GetTypeName();
      if (const auto* custom = dynamic_cast<const QVEngineProtocol::ClientCustomMsg*>(&message);
          custom && custom->customargs().args_size() > 0) {
        what += " command " + std::to_string(custom->customargs().args(0).intval());
      }
      DropSend(token, std::move(b), what + ")");
      return;
    }
    // The strand runs posted handlers in order, so messages sent from one thread go out in the
    // order of their Send calls.
    asio::post(strand, [this, token, b = std::move(b)]() mutable { Enqueue(token, std::move(b)); });
  }

  // --- any thread ---

  bool BeginResolve(const Token& token, std::string& why) {
    // Weak, because the resolver is owned by this Impl and a strong reference in its callback
    // would form a cycle. A result that arrives after Impl is gone is discarded.
    std::weak_ptr<Impl> weak = weak_from_this();
    return resolver->BeginResolve(
        token->host,
        [weak, token](const std::error_code& ec, IHostResolver::Addresses addrs) {
          auto self = weak.lock();
          if (!self) return;
          Impl* s = self.get();
          asio::post(s->strand, [s, token, ec, addrs = std::move(addrs)]() mutable {
            s->OnGetHostAddresses(token, ec, std::move(addrs));
          });
        },
        why);
  }

  // A failed attempt: the token goes, the state is Disconnected and ConnectServerFailed raised.
  bool FailAttempt(const Token& token) {
    std::lock_guard lock(mutex);
    // Only the first failure of a token passes, since the token is cleared below. Callers use the
    // false result to skip their own warnings for an attempt that was already replaced or ended.
    if (m_AsyncState != token) return false;
    m_AsyncState = nullptr;
    state = GameSocketStates::Disconnected;
    // Raised with the mutex held. On the main thread the default sink can run handlers at once,
    // and the recursive mutex lets them call back into the socket.
    Raise(GameEventTypes::ConnectServerFailed);
    asio::post(strand, [this, token] { CloseSocket(token, "connect failed"); });
    return true;
  }

  void OnDisconnected(const Token& token) {
    std::lock_guard lock(mutex);
    if (m_AsyncState != token) return;
    Info("GameSocket.OnDisconnected");
    // Only the change from Connected raises the event, so repeated reports of one loss stay
    // silent. The token stays current; closing the socket is left to the caller.
    if (state == GameSocketStates::Connected) {
      state = GameSocketStates::Disconnected;
      Raise(GameEventTypes::DisconnectedFromServer);
    }
  }

  // The token may be null, when Send finds no attempt at all.
  void DropSend(const Token& token, std::unique_ptr<SendBuf> b, const std::string& why) {
    OnDisconnected(token);
    WarnDroppedFrame(b->Opcode(), why);
    std::lock_guard lock(poolLock);
    sendBufPool.Put(std::move(b));
  }

  // --- strand ---

  void CloseSocket(const Token& token, const std::string& why) {
    // Can run more than once for a token: a second call finds an empty queue and no socket. Unsent
    // frames are logged and freed, not returned to the pool.
    token->closed = true;
    for (auto& b : token->sendQueue)
      WarnDroppedFrame(b->Opcode(), why);
    token->sendQueue.clear();
    if (!token->socket) return;
    std::error_code ignored;
    token->socket->shutdown(tcp::socket::shutdown_both, ignored);
    token->socket->close(ignored);
    token->socket.reset();
  }

  void OnGetHostAddresses(const Token& token, const std::error_code& ec, IHostResolver::Addresses addrs) {
    if (!IsCurrent(token)) return;
    if (ec) {
      if (FailAttempt(token))
        Warn("GameSocket OnGetHostAddresses Failed to resolve DNS : " + token->host + " (" + ec.message() + ")");
      return;
    }
    token->ipAddrs = std::move(addrs);
    TryConnectNextIP(token);
  }

  // Loops only over addresses that fail at once; as soon as a connect is started it returns, and
  // ConnectCallback carries on. The index advances before the attempt, so no address is tried
  // twice. An empty list goes straight to OnConnectFailed.
  void TryConnectNextIP(const Token& token) {
    while (IsCurrent(token)) {
      if (token->connectIPIndex >= token->ipAddrs.size()) {
        OnConnectFailed(token);
        return;
      }
      asio::ip::address addr = token->ipAddrs[token->connectIPIndex++];
      // Checked before the cast to uint16_t below, which would turn 65536 into 0. A bad port skips
      // every address, so the attempt ends as failed.
      if (token->port < 0 || token->port > 65535) {
        Info("$TryConnectNextIP socket = null");
        continue;
      }
      auto sock = std::make_shared<tcp::socket>(io);
      std::error_code ec;
      sock->open(addr.is_v4() ? tcp::v4() : tcp::v6(), ec);
      if (ec) {
        Info("$TryConnectNextIP socket = null");
        continue;
      }
      // Set before connecting; a failure here is ignored, and a size of 0 or less keeps the system
      // default.
      if (settings.sendBufferSize > 0) sock->set_option(asio::socket_base::send_buffer_size(settings.sendBufferSize), ec);
      if (settings.receiveBufferSize > 0)
        sock->set_option(asio::socket_base::receive_buffer_size(settings.receiveBufferSize), ec);
      token->socket = sock;
      tcp::endpoint endpoint(addr, static_cast<uint16_t>(token->port));
      sock->async_connect(endpoint, asio::bind_executor(strand, [this, token](const std::error_code& e) {
                            ConnectCallback(token, e);
                          }));
      return;
    }
  }

  void ConnectCallback(const Token& token, const std::error_code& ec) {
    // A completion may already be queued when its attempt is dropped, so cancelling alone is not
    // enough. Past this test the socket is non-null, as CloseSocket has not run.
    if (!IsCurrent(token) || token->closed) return;
    if (!ec) {
      std::error_code ignored;
      tcp::endpoint remote = token->socket->remote_endpoint(ignored);
      {
        std::lock_guard lock(mutex);
        // Stored before OnConnectSuccess raises ConnectedToServer, so a handler of that event
        // already reads the new address.
        connectedIPAddr = remote.address();
      }
      OnConnectSuccess(token);
      return;
    }
    // The refused socket is closed before the next address gets its own.
    std::error_code ignored;
    token->socket->close(ignored);
    token->socket.reset();
    Info("ConnectCallback socket = null");
    if (token->connectIPIndex < token->ipAddrs.size()) {
      TryConnectNextIP(token);
    } else {
      OnConnectFailed(token);
    }
    Warn("ConnectCallback SocketException: " + Describe(ec));
  }

  void OnConnectSuccess(const Token& token) {
    {
      std::lock_guard lock(mutex);
      // Checked again under the lock, since Disconnect on another thread may have dropped the
      // token after ConnectCallback tested it.
      if (m_AsyncState != token) return;
      state = GameSocketStates::Connected;
      Raise(GameEventTypes::ConnectedToServer);
    }
    // One adapter serves all connections in turn, so it is reset and given this attempt's stop
    // token before the first read starts.
    protocolAdapter->Reset();
    protocolAdapter->SetSyncCancel(token->cancel.get_token());
    token->receiveBuf.assign(RECV_BUF_SIZE, 0);
    StartReceive(token);
  }

  void OnConnectFailed(const Token& token) {
    if (!FailAttempt(token)) return;
    Info("OnConnectFailed socket = null");
    Warn("OnConnectFailed Failed to connect to server");
  }

  void StartReceive(const Token& token) {
    // One read is outstanding at a time: OnReceive starts the next only after the adapter has
    // handled the bytes, so receiveBuf is not overwritten during parsing. The captured token keeps
    // the buffer alive.
    token->socket->async_read_some(
        asio::buffer(token->receiveBuf),
        asio::bind_executor(strand, [this, token](const std::error_code& ec, size_t n) { OnReceive(token, ec, n); }));
  }

  void OnReceive(const Token& token, const std::error_code& received, size_t n) {
    if (!IsCurrent(token) || token->closed) return;
    // The optional hook can replace the result of a read, for example turning a success into an
    // error; everything below acts on the replaced value.
    const std::error_code ec = settings.receiveFault ? settings.receiveFault(received) : received;
    if (!ec && n > 0) {
      bool ok = false;
      std::string why = "protocol error";
      try {
        ok = protocolAdapter->OnReceive(token->receiveBuf.data(), 0, static_cast<int32_t>(n));
      } catch (const std::exception& e) {
        why = e.what();
      }
      if (ok) {
        // The adapter may have waited for the main thread, which could have dropped this attempt
        // meanwhile, so the token is tested again before reading on.
        if (IsCurrent(token) && !token->closed) StartReceive(token);
        return;
      }
      // A protocol failure reports the disconnect but, unlike the socket errors below, raises no
      // NetworkReconnect.
      OnDisconnected(token);
      CloseSocket(token, "receive failed");
      Warn("GameSocket.OnReceive failed (" + why + ")");
      return;
    }
    // A read of zero bytes without an error is treated like end of stream. DisconnectedFromServer
    // is raised before NetworkReconnect, so listeners see the loss first.
    if (!ec || ec == asio::error::eof) {
      Info("GameSocket.OnReceive recvBytes:0");
      OnDisconnected(token);
      Raise(GameEventTypes::NetworkReconnect, {engine::Value(SERVER_CLOSED)});
      CloseSocket(token, "closed by the server");
      return;
    }
    if (ec == asio::error::bad_descriptor) {
      OnDisconnected(token);
      return;
    }
    int32_t code = ToSocketErrorCode(ec);
    OnDisconnected(token);
    CloseSocket(token, "receive failed");
    // These are the codes for ECONNABORTED and ECANCELED; they end the connection without asking
    // for a reconnect.
    if (code == 10053 || code == 995) return;
    Raise(GameEventTypes::NetworkReconnect, {engine::Value(code)});
    Warn("GameSocket.OnReceive SocketException: " + Describe(ec));
  }

  void Enqueue(const Token& token, std::unique_ptr<SendBuf> b) {
    // The connection may have gone between Send's check and this handler, so the test is repeated
    // on the strand.
    if (!IsCurrent(token) || token->closed || !token->socket) {
      DropSend(token, std::move(b), "connection closed");
      return;
    }
    token->sendQueue.push_back(std::move(b));
    if (!token->writing) WriteNext(token);
  }

  // Needs a non-empty queue. The front buffer stays in the queue until it is fully written,
  // because the pending write points into it.
  void WriteNext(const Token& token) {
    SendBuf& b = *token->sendQueue.front();
    token->writing = true;
    token->socket->async_write_some(
        asio::buffer(b.buf.data() + b.offset, static_cast<size_t>(b.count)),
        asio::bind_executor(strand, [this, token](const std::error_code& ec, size_t n) { OnSent(token, ec, n); }));
  }

  void OnSent(const Token& token, const std::error_code& ec, size_t n) {
    // Buffers of a replaced or closed connection go with it, not back to the pool.
    if (!IsCurrent(token) || token->closed) return;
    token->writing = false;
    if (ec) {
      OnDisconnected(token);
      for (auto& b : token->sendQueue)
        WarnDroppedFrame(b->Opcode(), Describe(ec));
      token->sendQueue.clear();
      return;
    }
    SendBuf& b = *token->sendQueue.front();
    // async_write_some may take only part of a frame. With 1000 bytes left and 600 written, offset
    // grows by 600, count falls to 400, and the same buffer is written again before a later frame
    // can start.
    if (n < static_cast<size_t>(b.count)) {
      b.offset += static_cast<int32_t>(n);
      b.count -= static_cast<int32_t>(n);
      WriteNext(token);
      return;
    }
    std::unique_ptr<SendBuf> done = std::move(token->sendQueue.front());
    token->sendQueue.pop_front();
    {
      std::lock_guard lock(poolLock);
      sendBufPool.Put(std::move(done));
    }
    if (!token->sendQueue.empty()) WriteNext(token);
  }

  GameSocketSettings settings;
  // Declared before the strand, work guard and resolver that use its executor, so it is destroyed
  // after them.
  asio::io_context io;
  asio::strand<asio::io_context::executor_type> strand;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::vector<std::thread> threads;
  std::shared_ptr<IGameEventSink> events;
  std::unique_ptr<ProtobufAdapter> protocolAdapter;
  std::shared_ptr<IHostResolver> resolver;

  // Guards the state, the current token and the connected address. Held across a state test,
  // its change and the event it raises, so two failing completions raise one event.
  mutable std::recursive_mutex mutex;
  GameSocketStates state = GameSocketStates::Disconnected;
  asio::ip::address connectedIPAddr;
  // Null when there is no attempt. It survives a lost connection, until the next Connect,
  // Reconnect or Disconnect.
  Token m_AsyncState;

  // Main thread.
  std::string host;
  int32_t port = 0;

  // Separate from mutex because buffers are fetched on the sending thread and put back on the
  // strand.
  mutable std::mutex poolLock;
  ObjectPool<SendBuf> sendBufPool;
};

GameSocket::GameSocket(std::shared_ptr<IGameEventSink> events, std::shared_ptr<IHostResolver> resolver,
                       GameSocketSettings settings)
    : impl_(std::make_shared<Impl>(std::move(events), std::move(resolver), settings)) {}

// Joins the completion threads, so the socket must not be destroyed from one of their callbacks.
GameSocket::~GameSocket() { impl_->Shutdown(); }

void GameSocket::Connect(const std::string& host, int32_t port) { impl_->Connect(host, port); }
void GameSocket::Reconnect() { impl_->Reconnect(); }
void GameSocket::Disconnect() { impl_->Disconnect(); }
void GameSocket::Send(const google::protobuf::Message& message) { impl_->Send(message); }
GameSocketStates GameSocket::State() const { return impl_->GetState(); }

// Keeps the last connected address after a disconnect; before the first connection it is a
// default-constructed address.
asio::ip::address GameSocket::ConnectedIPAddr() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connectedIPAddr;
}

// The reference is valid only as long as this GameSocket.
IProtocolAdapter& GameSocket::protocolAdapter() { return *impl_->protocolAdapter; }

size_t GameSocket::PooledSendBufs() const {
  std::lock_guard lock(impl_->poolLock);
  return impl_->sendBufPool.Count();
}

// Posts a marker behind the work already on the strand, so true means those handlers have run;
// reads and writes still in flight are not waited for. Returns false on timeout, which is also the
// result when called from the strand, as the marker cannot run meanwhile.
bool GameSocket::WaitForPendingWork(std::chrono::milliseconds timeout) const {
  struct Marker {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  // Shared with the handler, which may still run after a timed-out wait has returned.
  auto marker = std::make_shared<Marker>();
  asio::post(impl_->strand, [marker] {
    std::lock_guard lock(marker->m);
    marker->done = true;
    marker->cv.notify_all();
  });
  std::unique_lock lock(marker->m);
  return marker->cv.wait_for(lock, timeout, [&] { return marker->done; });
}
