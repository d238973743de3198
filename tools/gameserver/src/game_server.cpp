/*
 * Runs a TCP server on one thread and lets other threads script it, watch it and wait on it.
 * Accept gives each connection a copy of the scenario and one of its scripts; the connection then
 * runs a reader, a writer and a script coroutine that wake each other by cancelling timers.
 * Incoming frames are recorded and then go to the script's inbox, to the flow, or nowhere,
 * depending on the mode. Connection state belongs to the server's thread, so public calls post
 * work there, while the records they read are guarded by mu.
 */
#include "gameserver/game_server.h"

#include <asio.hpp>
#include <asio/co_spawn.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "C2S.pb.h"
#include "S2C.pb.h"
#include "VarList.pb.h"
#include "flow.h"
#include "gameserver/catalogue.h"
#include "scenario_data.h"

namespace gameserver {
namespace {

namespace pb = google::protobuf;
namespace qv = QVEngineProtocol;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kOrderlyCloseWait = std::chrono::seconds(2);
constexpr auto kStopWait = std::chrono::seconds(5);
// Also compared in Expect, which uses it to tell a server stop from a connection lost in the
// middle of a script.
constexpr const char* kStopped = "server stopped";

// Makes a co_await store its error in ec instead of throwing, so each caller has to look at ec or
// at the connection's state afterwards.
auto Await(std::error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

std::string Describe(uint8_t opcode, const pb::Message* prototype) {
  return prototype ? prototype->GetDescriptor()->name() : "opcode " + std::to_string(opcode);
}

}  // namespace

class Connection;

struct GameServer::Impl {
  // The scenario is read from the member, not from o, which has already been moved from. This
  // works because options is declared before scenario.
  explicit Impl(Options o) : options(std::move(o)), scenario(options.scenario) {}

  // Lower levels matter more: a line appears when its level is at most the verbosity. The callback
  // runs on whichever thread logs and without a lock here; only the stderr path is serialized,
  // across all servers in the process.
  void Log(int level, const std::string& line) const {
    if (level > options.verbosity) return;
    const std::string text = "[GameServer] " + line;
    if (options.log) {
      options.log(text);
      return;
    }
    static std::mutex stderrMutex;
    std::lock_guard lock(stderrMutex);
    std::cerr << text << '\n';
  }

  void Record(const ClientMessage& cm) {
    // Remembers the decision so that the line is logged after mu is released; a log callback may
    // then call methods that take mu.
    bool full = false;
    {
      std::lock_guard lock(mu);
      if (received.size() < options.logLimit) {
        received.push_back(cm);
      } else if (!logFullReported) {
        logFullReported = true;
        full = true;
      }
    }
    cv.notify_all();
    if (full) Log(0, "the message log holds " + std::to_string(options.logLimit) + " messages; later ones are not kept");
    if (options.verbosity >= 2)
      Log(2, "connection " + std::to_string(cm.connection) + " <- " + std::to_string(cm.opcode) + " " +
                 (cm.type.empty() ? "(no message)" : cm.type) + " " + (cm.message ? LogForm(*cm.message) : cm.text));
    else if (options.verbosity == 1)
      Log(1, "connection " + std::to_string(cm.connection) + " <- " + std::to_string(cm.opcode) + " " +
                 (cm.type.empty() ? "(no message)" : cm.type));
  }

  void RecordSent(SentFrame frame, const pb::Message* message) {
    if (options.verbosity >= 2 && message)
      Log(2, "connection " + std::to_string(frame.connection) + " -> " + std::to_string(frame.opcode) + " " + frame.type +
                 " " + LogForm(*message));
    else if (options.verbosity >= 1)
      Log(1, "connection " + std::to_string(frame.connection) + " -> " + std::to_string(frame.opcode) + " " +
                 (frame.type.empty() ? "(raw " + std::to_string(frame.bytes) + " bytes)" : frame.type));
    {
      std::lock_guard lock(mu);
      // Past the limit the frame is not kept. This comes after the logging because the frame is
      // moved away.
      if (sent.size() < options.logLimit) sent.push_back(std::move(frame));
    }
    cv.notify_all();
  }

  void Opened(uint64_t id) {
    {
      std::lock_guard lock(mu);
      connections.push_back(ConnectionInfo{id, true, {}, {}});
    }
    cv.notify_all();
  }

  void Closed(uint64_t id, const std::string& reason) {
    {
      std::lock_guard lock(mu);
      for (ConnectionInfo& c : connections)
        if (c.id == id) {
          // The entry stays in the list after closing, so its reason and account can still be
          // read.
          c.open = false;
          c.closeReason = reason;
        }
    }
    cv.notify_all();
    Log(1, "connection " + std::to_string(id) + " closed: " + reason);
  }

  void SetAccount(uint64_t id, const std::string& account) {
    std::lock_guard lock(mu);
    for (ConnectionInfo& c : connections)
      if (c.id == id) c.account = account;
  }

  void Failed(const std::string& text) {
    {
      std::lock_guard lock(mu);
      failures.push_back(text);
    }
    cv.notify_all();
    Log(0, "script failed: " + text);
  }

  asio::awaitable<void> Accept();
  void CloseAll();
  void Spawn(asio::awaitable<void> task);

  // Declared first so it is destroyed last, after everything that may hold its objects.
  asio::io_context io;

  Options options;
  // Shared by the server's thread and the callers of the public methods. It guards the four lists
  // below, logFullReported and the scenario fields; cv is notified after a list gains an entry or
  // a connection closes.
  mutable std::mutex mu;
  mutable std::condition_variable cv;
  std::vector<ClientMessage> received;
  std::vector<SentFrame> sent;
  std::vector<ConnectionInfo> connections;
  std::vector<std::string> failures;
  bool logFullReported = false;
  Scenario scenario;         // guarded by mu
  size_t scriptCounter = 0;  // guarded by mu

  // Only on the server's thread.
  Accounts accounts;
  // Weak because the coroutines own the connections. Close erases its own entry, so a loop that
  // closes connections must first collect strong pointers.
  std::map<uint64_t, std::weak_ptr<Connection>> live;
  uint64_t nextId = 1;

  std::atomic<int> port{0};
  std::atomic<bool> running{false};
  std::optional<tcp::acceptor> acceptor;
  // Keeps io.run() from returning while nothing is pending; CloseAll resets it so that the thread
  // can end.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  // Becomes ready when the loop returns, which gives Stop a wait with a time limit; joining a
  // thread has none.
  std::future<void> finished;
};

// Each coroutine holds a shared pointer to the connection, so the object lives until the last one
// returns. Close only marks it closed and wakes them; any code that resumes after a co_await must
// check closed_ before going on.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // The script index is clamped to the last script: with two scripts, connections 0, 1, 2 and 3
  // get scripts 0, 1, 1 and 1. The scenario must hold at least one. Member order matters, as
  // script_ refers into scenario_ and flow_ takes a reference to world_.
  Connection(GameServer::Impl& impl, uint64_t id, tcp::socket socket, Scenario scenario, size_t scriptIndex)
      : impl_(impl),
        id_(id),
        socket_(std::move(socket)),
        scenario_(std::move(scenario)),
        script_(scenario_.data().scripts[std::min(scriptIndex, scenario_.data().scripts.size() - 1)]),
        world_(scenario_.world()),
        reader_(impl.options.maxFrameLength),
        flow_(
            world_, impl.accounts, [this](uint8_t opcode, const pb::Message& m) { SendMessage(opcode, m, quicklz::Level::Fast); },
            [this](int level, const std::string& line) { impl_.Log(level, "connection " + std::to_string(id_) + ": " + line); }),
        writerSignal_(socket_.get_executor()),
        scriptSignal_(socket_.get_executor()),
        pauseTimer_(socket_.get_executor()),
        pieceTimer_(socket_.get_executor()),
        closeTimer_(socket_.get_executor()) {}

  uint64_t id() const { return id_; }

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // object.
  void Start() {
    auto self = shared_from_this();
    impl_.Spawn(RunScript(self));
    impl_.Spawn(Reader(self));
    impl_.Spawn(Writer(self));
  }

  void SendMessage(uint8_t opcode, const pb::Message& m, quicklz::Level level) {
    std::vector<uint8_t> bytes = EncodeMessage(opcode, m, level);
    // Recorded before it is queued, so Sent() tells what was handed over for sending, not what the
    // client has received.
    impl_.RecordSent(SentFrame{id_, opcode, m.GetDescriptor()->name(), bytes.size()}, &m);
    Enqueue(std::move(bytes));
  }

  void SendRaw(std::vector<uint8_t> bytes) {
    impl_.RecordSent(SentFrame{id_, OpcodeOf(bytes), {}, bytes.size()}, nullptr);
    Enqueue(std::move(bytes));
  }

  // Only the first call has an effect, so several coroutines may report the same end.
  void Close(std::string reason, bool reset = false) {
    if (closed_) return;
    closed_ = true;
    // During an orderly close the reader usually gets here first with "closed by client"; the
    // pending reason keeps the real cause in the record.
    if (!pendingReason_.empty()) reason = pendingReason_;
    std::error_code ec;
    // Lingering for zero seconds makes the close below send a reset instead of a normal end of
    // stream.
    if (reset) socket_.set_option(asio::socket_base::linger(true, 0), ec);
    else socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    // Cancelling the timers resumes the waiting coroutines, which see closed_ and return.
    writerSignal_.cancel();
    scriptSignal_.cancel();
    pauseTimer_.cancel();
    pieceTimer_.cancel();
    closeTimer_.cancel();
    queue_.clear();
    closeReason_ = reason;
    impl_.Closed(id_, reason);
    impl_.live.erase(id_);
  }

 private:
  // Script collects messages in inbox_ for Expect, and Serve passes them to the flow. In Idle and
  // Closing they are still recorded but get no answer.
  enum class Mode { Script, Serve, Idle, Closing };

  // Carries the split settings in force when it was queued, so a later Split step does not change
  // how earlier data goes out.
  struct Pending {
    std::vector<uint8_t> bytes;
    size_t pieceSize;
    std::chrono::milliseconds piecePause;
  };

  void Enqueue(std::vector<uint8_t> bytes) {
    if (closed_) return;
    queue_.push_back(Pending{std::move(bytes), pieceSize_, piecePause_});
    // Wakes the writer if it is waiting. A wake-up cannot be lost between its queue check and its
    // wait, since both run on the one server thread without a break.
    writerSignal_.cancel();
  }

  std::string Where() const { return "connection " + std::to_string(id_); }

  // The self argument is never read; it keeps the connection alive while the coroutine is
  // suspended.
  asio::awaitable<void> Reader([[maybe_unused]] std::shared_ptr<Connection> self) {
    std::array<uint8_t, 4096> buffer;
    for (;;) {
      std::error_code ec;
      const size_t n = co_await socket_.async_read_some(asio::buffer(buffer), Await(ec));
      if (closed_) co_return;
      if (ec) {
        if (ec == asio::error::eof && reader_.InsideFrame()) {
          // Without a known frame size the reason speaks of the header instead, as in "3 of the 5
          // header bytes".
          const std::string expected =
              reader_.ExpectedBytes() ? std::to_string(reader_.ExpectedBytes()) : std::string("the 5 header");
          const std::string why =
              "closed inside a frame (" + std::to_string(reader_.PartialBytes()) + " of " + expected + " bytes)";
          impl_.Log(0, Where() + ": " + why);
          Close(why);
        } else if (ec == asio::error::eof) {
          Close("closed by client");
        } else {
          Close("read failed: " + ec.message());
        }
        co_return;
      }
      const bool ok = reader_.Feed(std::span<const uint8_t>(buffer.data(), n));
      // One read can hold good frames followed by a broken one. The good ones are handled first,
      // and only then does the failed Feed close the connection.
      while (auto frame = reader_.Pop()) {
        OnFrame(std::move(*frame));
        if (closed_) co_return;
      }
      if (!ok) {
        impl_.Log(0, Where() + ": " + reader_.ErrorText() + "; closing");
        Close(reader_.ErrorText());
        co_return;
      }
    }
  }

  // An unknown opcode is recorded as hex and the connection goes on. A known opcode whose body
  // does not parse closes the connection and is not recorded.
  void OnFrame(Frame frame) {
    ClientMessage cm;
    cm.connection = id_;
    cm.opcode = frame.opcode;
    const pb::Message* prototype = ClientPrototype(frame.opcode);
    if (prototype) {
      std::unique_ptr<pb::Message> m = ParseAs(*prototype, frame.body.data(), frame.body.size());
      if (!m) {
        const std::string why = "opcode " + std::to_string(frame.opcode) + " body of " +
                                std::to_string(frame.body.size()) + " bytes does not parse as " +
                                prototype->GetDescriptor()->name();
        impl_.Log(0, Where() + ": " + why + "; closing");
        Close(why);
        return;
      }
      cm.type = prototype->GetDescriptor()->name();
      cm.text = TextForm(*m);
      cm.command = CommandOf(*m);
      cm.message = std::move(m);
    } else {
      cm.text = HexBytes(frame.body, 256);
    }
    cm.body = std::move(frame.body);
    // Recording comes before handling, so a thread in WaitFor may see a message that the script or
    // the flow has not acted on yet.
    impl_.Record(cm);
    switch (mode_) {
      case Mode::Script:
        inbox_.push_back(std::move(cm));
        scriptSignal_.cancel();
        break;
      case Mode::Serve: Serve(cm); break;
      case Mode::Idle:
      case Mode::Closing: break;
    }
  }

  void Serve(const ClientMessage& cm) {
    const Flow::After after = flow_.Handle(cm);
    if (!flow_.account().empty()) impl_.SetAccount(id_, flow_.account());
    if (after == Flow::After::Close && mode_ != Mode::Closing) {
      // Set at once, not when the spawned task gets to run, so that messages arriving in the
      // meantime are no longer served and a second close is not started.
      mode_ = Mode::Closing;
      impl_.Spawn(OrderlyClose(shared_from_this(), "closed by the server after refusing the login"));
    }
  }

  // The only place that writes to the socket, so two writes never overlap and queued items go out
  // in order.
  asio::awaitable<void> Writer([[maybe_unused]] std::shared_ptr<Connection> self) {
    for (;;) {
      while (queue_.empty()) {
        if (closed_) co_return;
        scriptSignal_.cancel();  // a script may be waiting for the queue to drain
        // The latest possible time means that only a cancel ends this wait.
        writerSignal_.expires_at(Clock::time_point::max());
        std::error_code ignored;
        co_await writerSignal_.async_wait(Await(ignored));
      }
      if (closed_) co_return;
      Pending item = std::move(queue_.front());
      queue_.pop_front();
      // The item has already left the queue, so an empty queue_ alone does not mean everything is
      // written; Drained checks this flag too.
      writing_ = true;
      std::error_code ec;
      const size_t size = item.bytes.size();
      if (item.pieceSize == 0 || item.pieceSize >= size) {
        co_await asio::async_write(socket_, asio::buffer(item.bytes), Await(ec));
      } else {
        // Ten bytes with a piece size of 4 go out as 4, 4 and 2, with a pause after the first two
        // pieces but not after the last.
        for (size_t at = 0; at < size && !ec && !closed_; at += item.pieceSize) {
          const size_t n = std::min(item.pieceSize, size - at);
          co_await asio::async_write(socket_, asio::buffer(item.bytes.data() + at, n), Await(ec));
          if (!ec && item.piecePause.count() > 0 && at + n < size && !closed_) {
            pieceTimer_.expires_after(item.piecePause);
            std::error_code ignored;
            co_await pieceTimer_.async_wait(Await(ignored));
          }
        }
      }
      writing_ = false;
      if (closed_) co_return;
      if (ec) {
        Close("write failed: " + ec.message());
        co_return;
      }
    }
  }

  // Returns on a cancel as well as at the deadline without saying which, so callers loop and check
  // their condition again.
  asio::awaitable<void> WaitSignal(Clock::time_point deadline) {
    scriptSignal_.expires_at(deadline);
    std::error_code ignored;
    co_await scriptSignal_.async_wait(Await(ignored));
  }

  // Also returns when the connection closes, so callers check closed_ next. Drained means written
  // to the socket, not received by the client.
  asio::awaitable<void> Drained() {
    while (!closed_ && (writing_ || !queue_.empty())) co_await WaitSignal(Clock::time_point::max());
  }

  // Ends only the sending side, so the reader can still see the client's end of stream. If that
  // comes in time, the reader's Close cancels the timer and the Close below does nothing;
  // otherwise it closes the socket after the wait.
  asio::awaitable<void> OrderlyClose([[maybe_unused]] std::shared_ptr<Connection> self, std::string reason) {
    co_await Drained();
    if (closed_) co_return;
    pendingReason_ = reason;
    mode_ = Mode::Closing;
    std::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    // The client answers our end of stream with its own; the reader then closes the socket.
    closeTimer_.expires_after(kOrderlyCloseWait);
    co_await closeTimer_.async_wait(Await(ec));
    Close(reason);
  }

  // Returns false so that a step can report the failure and end the script in one statement.
  bool Fail(const Step& step, const std::string& text) {
    impl_.Failed(Where() + ", " + step.where + ": " + text);
    Close("script failed: " + step.where + ": " + text);
    return false;
  }

  // A script's login answers count as the flow's: its token is the account's reconnect token.
  void NoteScriptAnswer(uint8_t opcode, const pb::Message* message) {
    if (opcode == 101 || opcode == 133) unansweredLogin_.reset();
    // Raw frames come with a null message, for which the cast yields null. They can therefore mark
    // a login as answered but leave no token.
    if (const auto* token = dynamic_cast<const qv::LoginTokenMsg*>(message)) flow_.NoteToken(token->token());
  }

  asio::awaitable<bool> Expect(const Step& step) {
    const std::string what = Describe(step.opcode, step.prototype) +
                             (step.command ? " with command " + std::to_string(*step.command) : std::string());
    // Fixed once for the whole step, so unrelated messages do not extend the time.
    const Clock::time_point deadline = Clock::now() + step.timeout;
    for (;;) {
      while (!inbox_.empty()) {
        ClientMessage cm = std::move(inbox_.front());
        inbox_.pop_front();
        // Other messages are taken from the inbox and dropped; the flow will not answer them
        // later. Once opcode and command fit, a wrong field or argument fails the script instead
        // of being skipped.
        if (cm.opcode != step.opcode || (step.command && cm.command != step.command)) continue;
        std::string why;
        if (cm.message && !MatchFields(*cm.message, step.fields, "", &why)) co_return Fail(step, what + ": " + why);
        if (auto* custom = dynamic_cast<const qv::ClientCustomMsg*>(cm.message.get())) {
          if (step.args && !MatchArgs(custom->customargs(), *step.args, &why)) co_return Fail(step, what + ": " + why);
          // Kept so that a later send step can build its arguments from what the client sent.
          lastClientArgs_ = custom->customargs();
        }
        if (cm.opcode == 7 && cm.message) {
          flow_.NoteLogin(*cm.message);
          impl_.SetAccount(id_, flow_.account());
          unansweredLogin_ = cm;
        }
        impl_.Log(1, Where() + ", " + step.where + ": received the expected " + what);
        co_return true;
      }
      // The inbox is emptied before these checks, so a message that arrived before the close still
      // counts. A server stop ends the script without recording a failure.
      if (closed_ && closeReason_ == kStopped) co_return false;
      if (closed_) co_return Fail(step, "the connection closed while waiting for " + what);
      if (Clock::now() >= deadline)
        co_return Fail(step, "no " + what + " within " + std::to_string(step.timeout.count()) + " ms");
      co_await WaitSignal(deadline);
    }
  }

  // The bytes of a send or send_raw step; empty with a failure when an argument cannot be made.
  bool Render(const Step& step, std::vector<uint8_t>* out, std::vector<std::pair<SentFrame, const pb::Message*>>* sent,
              std::vector<std::unique_ptr<pb::Message>>* keep) {
    if (step.kind == StepKind::SendRaw) {
      out->insert(out->end(), step.bytes.begin(), step.bytes.end());
      sent->push_back({SentFrame{id_, OpcodeOf(step.bytes), {}, step.bytes.size()}, nullptr});
      return true;
    }
    const pb::Message* message = step.message.get();
    if (step.command) {
      // The arguments depend on the current time and the client's last ones, so they go into a
      // copy and the step's own message stays as written.
      std::unique_ptr<pb::Message> filled(step.message->New());
      filled->CopyFrom(*step.message);
      qv::VarList* list = nullptr;
      if (auto* s = dynamic_cast<qv::ServerCustomMsg*>(filled.get())) list = s->mutable_customargs();
      else if (auto* c = dynamic_cast<qv::ClientCustomMsg*>(filled.get())) list = c->mutable_customargs();
      std::string why;
      if (!list || !BuildArgs(*step.command, *step.args, lastClientArgs_ ? &*lastClientArgs_ : nullptr, NowMs(), list, &why))
        return Fail(step, why);
      message = filled.get();
      // The list in sent holds plain pointers, so the filled message has to live until the caller
      // has recorded it. Moving the unique_ptr does not move the message.
      keep->push_back(std::move(filled));
    }
    std::vector<uint8_t> bytes = EncodeMessage(step.opcode, *message, step.level);
    sent->push_back({SentFrame{id_, step.opcode, message->GetDescriptor()->name(), bytes.size()}, message});
    out->insert(out->end(), bytes.begin(), bytes.end());
    return true;
  }

  asio::awaitable<bool> RunStep(const Step& step) {
    switch (step.kind) {
      case StepKind::Expect: co_return co_await Expect(step);
      case StepKind::Send:
      case StepKind::SendRaw:
      case StepKind::Batch: {
        std::vector<uint8_t> bytes;
        std::vector<std::pair<SentFrame, const pb::Message*>> sent;
        std::vector<std::unique_ptr<pb::Message>> keep;
        if (step.kind == StepKind::Batch) {
          // The parts are joined into one buffer and queued as a single item. If one part cannot
          // be made, nothing of the batch is recorded or sent.
          for (const Step& part : step.parts)
            if (!Render(part, &bytes, &sent, &keep)) co_return false;
        } else if (!Render(step, &bytes, &sent, &keep)) {
          co_return false;
        }
        for (auto& [frame, message] : sent) {
          impl_.RecordSent(frame, message);
          NoteScriptAnswer(frame.opcode, message);
        }
        Enqueue(std::move(bytes));
        co_return true;
      }
      // Applies to everything queued from here on, including the flow's answers, until another
      // Split step.
      case StepKind::Split:
        pieceSize_ = step.pieceSize;
        piecePause_ = step.piecePause;
        co_return true;
      case StepKind::Pause: {
        // The pause starts only when earlier data is written, so the client sees a real gap
        // between the two sends.
        co_await Drained();
        if (closed_) co_return false;
        pauseTimer_.expires_after(step.pause);
        std::error_code ignored;
        co_await pauseTimer_.async_wait(Await(ignored));
        co_return !closed_;
      }
      case StepKind::Drop:
        // A reset may discard unsent data, so what the script sent before is written out first.
        co_await Drained();
        Close("dropped by the script", /*reset=*/true);
        co_return false;
      case StepKind::Close:
        co_await OrderlyClose(shared_from_this(), "closed by the script");
        co_return false;
    }
    co_return false;
  }

  // A step that returns false ends everything here, and the script's closing action is not
  // applied.
  asio::awaitable<void> RunScript([[maybe_unused]] std::shared_ptr<Connection> self) {
    for (const Step& step : script_.steps) {
      if (closed_) co_return;
      if (!co_await RunStep(step)) co_return;
    }
    if (closed_) co_return;
    switch (script_.then) {
      case Then::Serve:
        // Nothing suspends between this line and the end of the inbox loop, so no new message can
        // overtake the older ones.
        mode_ = Mode::Serve;
        // A login the script consumed but did not answer is answered by the flow first: the
        // client waits for it.
        if (unansweredLogin_) {
          ClientMessage login = std::move(*unansweredLogin_);
          unansweredLogin_.reset();
          Serve(login);
        }
        // What arrived after the last expectation is answered now, in order.
        while (!inbox_.empty() && mode_ == Mode::Serve && !closed_) {
          ClientMessage cm = std::move(inbox_.front());
          inbox_.pop_front();
          Serve(cm);
        }
        break;
      case Then::Idle:
        mode_ = Mode::Idle;
        inbox_.clear();
        break;
      case Then::Close: co_await OrderlyClose(self, "closed by the script"); break;
    }
  }

  GameServer::Impl& impl_;
  const uint64_t id_;
  tcp::socket socket_;
  const Scenario scenario_;
  // Points into scenario_, which is const and declared earlier, so the reference holds as long as
  // the connection does.
  const Script& script_;
  const World world_;
  FrameReader reader_;
  Flow flow_;
  Mode mode_ = Mode::Script;
  bool closed_ = false;
  std::string pendingReason_;
  std::string closeReason_;
  std::deque<ClientMessage> inbox_;
  // The last login an expectation consumed, until the script answers it (101 or 133).
  std::optional<ClientMessage> unansweredLogin_;
  std::deque<Pending> queue_;
  bool writing_ = false;
  // Zero sends each item in one piece.
  size_t pieceSize_ = 0;
  std::chrono::milliseconds piecePause_{0};
  std::optional<qv::VarList> lastClientArgs_;
  asio::steady_timer writerSignal_;  // wakes the writer: something was queued, or the connection closed
  asio::steady_timer scriptSignal_;  // wakes the script: a message arrived, the queue drained, or it closed
  asio::steady_timer pauseTimer_;
  asio::steady_timer pieceTimer_;
  asio::steady_timer closeTimer_;
};

// An exception that leaves a coroutine ends up in this handler and is logged; the loop and the
// other connections carry on.
void GameServer::Impl::Spawn(asio::awaitable<void> task) {
  asio::co_spawn(io, std::move(task), [this](std::exception_ptr e) {
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      Log(0, std::string("internal error: ") + x.what());
    } catch (...) {
      Log(0, "internal error");
    }
  });
}

asio::awaitable<void> GameServer::Impl::Accept() {
  for (;;) {
    std::error_code ec;
    tcp::socket socket = co_await acceptor->async_accept(Await(ec));
    if (ec) {
      // CloseAll closes the acceptor, which ends the pending accept with this error; that is the
      // normal way out of the loop.
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) co_return;
      Log(0, "accept failed: " + ec.message());
      // Out of descriptors and the like: give the system a moment rather than spin.
      asio::steady_timer pause(io, std::chrono::milliseconds(50));
      co_await pause.async_wait(Await(ec));
      continue;
    }
    // Without this, Nagle's algorithm could hold back small writes and merge the pieces of a split
    // send.
    socket.set_option(tcp::no_delay(true), ec);
    std::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    Scenario script;
    size_t index = 0;
    {
      std::lock_guard lock(mu);
      // Each connection works on its own copy, so SetScenario affects only connections accepted
      // later.
      script = scenario;
      index = scriptCounter++;
    }
    const uint64_t id = nextId++;
    auto connection = std::make_shared<Connection>(*this, id, std::move(socket), std::move(script), index);
    live[id] = connection;
    // Comes before Start so that Closed finds an entry to update however early the connection
    // ends.
    Opened(id);
    Log(1, "connection " + std::to_string(id) + " accepted from " +
               (peerError ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port())));
    connection->Start();
  }
}

// Runs on the server's thread. Once the acceptor, the connections and the work guard are gone,
// io.run() returns as soon as the coroutines have finished.
void GameServer::Impl::CloseAll() {
  std::error_code ec;
  if (acceptor) acceptor->close(ec);
  std::vector<std::shared_ptr<Connection>> open;
  for (auto& [id, weak] : live)
    if (auto c = weak.lock()) open.push_back(std::move(c));
  for (auto& c : open) c->Close(kStopped);
  live.clear();
  work.reset();
}

GameServer::GameServer() : GameServer(Options{}) {}

GameServer::GameServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

GameServer::~GameServer() { Stop(); }

// Returns true at once if already running. On failure it logs the reason and leaves no acceptor
// behind, so it can be called again.
bool GameServer::Start() {
  Impl& d = *impl_;
  if (d.running) return true;
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(d.options.host, ec);
  if (ec) {
    d.Log(0, "cannot listen on \"" + d.options.host + "\": not an address");
    return false;
  }
  if (d.options.port < 0 || d.options.port > 65535) {
    d.Log(0, "cannot listen on port " + std::to_string(d.options.port));
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<uint16_t>(d.options.port));
  d.acceptor.emplace(d.io);
  d.acceptor->open(endpoint.protocol(), ec);
  // Lets a restarted server bind the same port while old connections linger in TIME_WAIT.
  if (!ec) d.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) d.acceptor->bind(endpoint, ec);
  if (!ec) d.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    d.Log(0, "cannot listen on " + d.options.host + ":" + std::to_string(d.options.port) + ": " + ec.message());
    d.acceptor.reset();
    return false;
  }
  // With port 0 the system picks a free port, so the real number is read back here for Port().
  d.port = d.acceptor->local_endpoint(ec).port();
  // A context whose run() has ended stays stopped, and a second Start would return from it
  // immediately without this call.
  d.io.restart();
  d.work.emplace(asio::make_work_guard(d.io));
  d.Spawn(d.Accept());
  std::promise<void> done;
  // The future has to be taken before the promise moves into the thread.
  d.finished = done.get_future();
  d.thread = std::thread([&d, done = std::move(done)]() mutable {
    d.io.run();
    done.set_value();
  });
  d.running = true;
  d.Log(1, "listening on " + d.options.host + ":" + std::to_string(d.port.load()));
  return true;
}

// Does nothing if the thread was never started or has already been joined. It must not be called
// on the server's thread, for instance from a log callback, because it waits for that thread and
// joins it.
void GameServer::Stop() {
  Impl& d = *impl_;
  if (!d.thread.joinable()) return;
  // Posted because live and the connections may be touched only on the server's thread; after the
  // join below, this thread can clean up directly.
  asio::post(d.io, [&d] { d.CloseAll(); });
  if (d.finished.wait_for(kStopWait) != std::future_status::ready) {
    d.Log(0, "stop: some connection did not finish; stopping the loop");
    d.io.stop();
  }
  d.thread.join();
  d.acceptor.reset();
  d.live.clear();
  d.running = false;
}

bool GameServer::Running() const { return impl_->running; }
int GameServer::Port() const { return impl_->port; }

// Restarts the script count, so the next connection accepted gets the first script of the new
// scenario.
void GameServer::SetScenario(Scenario scenario) {
  std::lock_guard lock(impl_->mu);
  impl_->scenario = std::move(scenario);
  impl_->scriptCounter = 0;
}

std::vector<ClientMessage> GameServer::Received() const {
  std::lock_guard lock(impl_->mu);
  return impl_->received;
}

size_t GameServer::ReceivedCount() const {
  std::lock_guard lock(impl_->mu);
  return impl_->received.size();
}

// Positions count from zero again, so a from index taken earlier no longer marks the same place.
void GameServer::ClearReceived() {
  std::lock_guard lock(impl_->mu);
  impl_->received.clear();
}

// Finds the first match at or after from, including messages already received, and gives nullopt
// on timeout. The match function runs with mu held, so it must not call methods of this server
// that lock it.
std::optional<ClientMessage> GameServer::WaitFor(const std::function<bool(const ClientMessage&)>& match,
                                                 std::chrono::milliseconds timeout, size_t from) const {
  std::unique_lock lock(impl_->mu);
  std::optional<ClientMessage> found;
  impl_->cv.wait_for(lock, timeout, [&] {
    for (size_t i = from; i < impl_->received.size(); ++i)
      if (match(impl_->received[i])) {
        found = impl_->received[i];
        return true;
      }
    // Skips messages already rejected: from 2 with five received and no match, the next wake-up
    // starts at 5. The max keeps a from that lies beyond the end.
    from = std::max(from, impl_->received.size());
    return false;
  });
  return found;
}

std::optional<ClientMessage> GameServer::WaitForType(std::string_view type, std::chrono::milliseconds timeout,
                                                     size_t from) const {
  return WaitFor([&](const ClientMessage& m) { return m.type == type; }, timeout, from);
}

std::optional<ClientMessage> GameServer::WaitForCustom(int32_t command, std::chrono::milliseconds timeout,
                                                       size_t from) const {
  return WaitFor([&](const ClientMessage& m) { return m.opcode == 6 && m.command == command; }, timeout, from);
}

std::vector<SentFrame> GameServer::Sent() const {
  std::lock_guard lock(impl_->mu);
  return impl_->sent;
}

std::vector<ConnectionInfo> GameServer::Connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->connections;
}

// Counts connections since the server object was made, closed ones included.
bool GameServer::WaitForConnections(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->connections.size() >= count; });
}

// An id not yet known counts as not closed, so the wait goes on until it appears and closes or the
// time runs out.
bool GameServer::WaitForClosed(uint64_t id, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] {
    for (const ConnectionInfo& c : impl_->connections)
      if (c.id == id) return !c.open;
    return false;
  });
}

std::vector<std::string> GameServer::Failures() const {
  std::lock_guard lock(impl_->mu);
  return impl_->failures;
}

void GameServer::Broadcast(uint8_t opcode, const pb::Message& message) {
  // The send happens later on the server's thread, when the caller's message may be gone, so the
  // task shares ownership of a copy.
  std::shared_ptr<pb::Message> copy(message.New());
  copy->CopyFrom(message);
  asio::post(impl_->io, [this, opcode, copy] {
    // Iterating live directly works because SendMessage only queues data and erases nothing.
    // Connections still running a script get the message too.
    for (auto& [id, weak] : impl_->live)
      if (auto c = weak.lock()) c->SendMessage(opcode, *copy, quicklz::Level::Fast);
  });
}

// Returns before the connections are gone; WaitForClosed tells when one is. Data still queued is
// discarded.
void GameServer::DropAll() {
  asio::post(impl_->io, [this] {
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& [id, weak] : impl_->live)
      if (auto c = weak.lock()) open.push_back(std::move(c));
    for (auto& c : open) c->Close("dropped", /*reset=*/true);
  });
}

}  // namespace gameserver
