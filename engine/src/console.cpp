/*
 * Passes log lines to registered sinks, with an optional echo to stderr, and decides which console
 * the calling thread should use. Current() prefers the thread's console, then the only live
 * world's, then the program's, and last a shared fallback, so a caller gets a console even when
 * none is set.
 */
#include "engine/console.h"

#include <cstdio>

#include "engine/format.h"
#include "engine/object.h"

namespace engine {
namespace {
// Set by a program or test that logs without a world.
std::atomic<Console*> g_current{nullptr};
// The console of the world made on this thread, and of the only live world.
thread_local Console* t_current = nullptr;
std::atomic<Console*> g_sole{nullptr};
// This thread's world has ended (SetThreadCurrent(nullptr)): its last lines never go to the
// only live world's console, another client's.
thread_local bool t_worldEnded = false;

Console& Fallback() {
  static Console console;
  return console;
}
}  // namespace

const char* ChannelName(Channel c) {
  switch (c) {
    case Channel::Plain: return "plain";
    case Channel::Warning: return "warning";
    case Channel::Error: return "error";
    case Channel::Exception: return "exception";
  }
  return "?";
}

Console::Console() = default;
Console::~Console() {
  Console* self = this;
  // Clears the pointer only if it still names this console, so a newer one set meanwhile stays.
  g_current.compare_exchange_strong(self, nullptr);
}

void Console::Write(Channel channel, std::string_view text, const EngineObject* context) {
  if (!enabled.load(std::memory_order_relaxed)) return;
  ConsoleEntry e;
  e.channel = channel;
  e.text.assign(text);
  // Keeps the id, not the pointer, so a stored entry does not depend on the object's lifetime; 0
  // means no context.
  e.contextId = context ? context->instanceId() : 0;
  e.frame = frame_.load(std::memory_order_relaxed);
  e.thread = std::this_thread::get_id();
  std::lock_guard lock(mutex_);
  if (echo_.load(std::memory_order_relaxed)) {
    const char* tag = channel == Channel::Plain ? "" : channel == Channel::Warning ? "W " : "E ";
    std::fprintf(stderr, "%s%s\n", tag, e.text.c_str());
  }
  // Sinks run on the writing thread with the lock held. A sink must not add or remove sinks here,
  // as this list is being walked.
  for (auto& [id, sink] : sinks_) sink(e);
}

void Console::WriteFormat(Channel channel, std::string_view format, const ValueList& args,
                          const EngineObject* context) {
  // Checked here as well as in Write, so that a disabled console skips the cost of formatting.
  if (!enabled.load(std::memory_order_relaxed)) return;
  Write(channel, FormatComposite(format, args), context);
}

Console::SinkId Console::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  // Ids come from a counter, not a position, so removing one sink leaves the others' ids valid.
  SinkId id = nextSink_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Console::RemoveSink(SinkId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](auto& p) { return p.first == id; });
}

Console& Console::Current() {
  if (t_current) return *t_current;
  if (!t_worldEnded)
    if (Console* c = g_sole.load(std::memory_order_acquire)) return *c;
  Console* c = g_current.load(std::memory_order_acquire);
  return c ? *c : Fallback();
}

void Console::SetCurrent(Console* console) { g_current.store(console, std::memory_order_release); }

Console* Console::SetThreadCurrent(Console* console) {
  Console* previous = t_current;
  t_current = console;
  // A null console sets this mark, and a later non-null one clears it.
  t_worldEnded = console == nullptr;
  return previous;
}

void Console::SetSole(Console* console) { g_sole.store(console, std::memory_order_release); }

}  // namespace engine
