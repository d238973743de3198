#pragma once
// Loopback peers, a scripted resolver and a thread-safe event log for the socket tests. Every
// peer listens on a loopback address the test chose; nothing leaves the machine.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <asio/ip/tcp.hpp>

#include "game_event_sink.h"
#include "host_resolver.h"

struct LoggedEvent {
  GameEventTypes id;
  engine::ValueList args;
};

// Records the events a socket raises, from whatever thread raises them.
class EventLog final : public IGameEventSink {
 public:
  void RaiseEvent(GameEventTypes id, engine::ValueList args) override {
    std::lock_guard lock(mutex_);
    events_.push_back({id, std::move(args)});
    cv_.notify_all();
  }
  void RaiseEventSync(GameEventTypes id, engine::ValueList args) override { RaiseEvent(id, std::move(args)); }

  // Waits (real time, bounded) until an event of `id` has been raised `count` times.
  bool WaitFor(GameEventTypes id, size_t count = 1, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return CountLocked(id) >= count; });
  }
  std::vector<GameEventTypes> Ids() const {
    std::lock_guard lock(mutex_);
    std::vector<GameEventTypes> out;
    for (auto& e : events_) out.push_back(e.id);
    return out;
  }
  std::vector<LoggedEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  size_t Count(GameEventTypes id) const {
    std::lock_guard lock(mutex_);
    return CountLocked(id);
  }

 private:
  size_t CountLocked(GameEventTypes id) const {
    size_t n = 0;
    for (auto& e : events_) n += e.id == id ? 1 : 0;
    return n;
  }
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<LoggedEvent> events_;
};

// Resolves names from a table. A held name completes only when released; an unknown name
// fails with "host not found".
class ScriptedResolver final : public IHostResolver {
 public:
  void Set(const std::string& host, std::vector<std::string> addresses, bool hold = false) {
    std::lock_guard lock(mutex_);
    Addresses a;
    for (auto& s : addresses) a.push_back(asio::ip::make_address(s));
    table_[host] = {std::move(a), hold};
  }
  bool BeginResolve(const std::string& host, Done done, std::string& error) override {
    std::unique_lock lock(mutex_);
    if (failToStart) {
      error = "resolver unavailable";
      return false;
    }
    auto it = table_.find(host);
    if (it == table_.end()) {
      lock.unlock();
      done(asio::error::host_not_found, {});
      return true;
    }
    if (it->second.hold) {
      held_.push_back([done, a = it->second.addresses] { done({}, a); });
      return true;
    }
    Addresses a = it->second.addresses;
    lock.unlock();
    done({}, std::move(a));
    return true;
  }
  void CancelAll() override {
    std::lock_guard lock(mutex_);
    ++cancels;
  }
  // Completes the held resolutions as if nothing had been cancelled.
  void ReleaseHeld() {
    std::vector<std::function<void()>> held;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (auto& f : held) f();
  }
  int Cancels() const {
    std::lock_guard lock(mutex_);
    return cancels;
  }

  bool failToStart = false;

 private:
  struct Entry {
    Addresses addresses;
    bool hold = false;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> table_;
  std::vector<std::function<void()>> held_;
  int cancels = 0;
};

// A listening socket on a loopback address with a free port; its peer operations block and are
// meant for a thread of the test.
class Listener {
 public:
  explicit Listener(const std::string& address = "127.0.0.1")
      : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address(address), 0)) {}
  uint16_t port() const { return acceptor_.local_endpoint().port(); }
  asio::ip::tcp::socket Accept() {
    asio::ip::tcp::socket s(io_);
    acceptor_.accept(s);
    return s;
  }
  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
};

// A port on which nothing listens (bound once, then released).
inline uint16_t RefusingPort(const std::string& address = "127.0.0.1") {
  Listener l(address);
  return l.port();
}
