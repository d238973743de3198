#pragma once
// The engine's log console: channels, entries, sinks. Safe to write from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/value.h"

namespace engine {

class EngineObject;

enum class Channel : uint8_t { Plain, Warning, Error, Exception };

const char* ChannelName(Channel c);

struct ConsoleEntry {
  Channel channel = Channel::Plain;
  std::string text;
  int32_t contextId = 0;  // instance id of the object the line is about, 0 for none
  uint64_t frame = 0;
  std::thread::id thread;
};

class Console {
 public:
  using Sink = std::function<void(const ConsoleEntry&)>;
  using SinkId = uint64_t;

  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(Channel channel, std::string_view text, const EngineObject* context = nullptr);
  // "{0}" ... replaced by the arguments' text (composite formatting, see format.h).
  void WriteFormat(Channel channel, std::string_view format, const ValueList& args,
                   const EngineObject* context = nullptr);

  // Sinks run on the writing thread under the console's lock: they must not write to the console.
  SinkId AddSink(Sink sink);
  void RemoveSink(SinkId id);

  // Lines also go to stderr (programs) unless switched off (tests keep the output quiet).
  void SetEchoToStderr(bool on) { echo_.store(on); }
  void SetFrame(uint64_t frame) { frame_.store(frame, std::memory_order_relaxed); }

  // The engine's log switch: while off nothing is written.
  std::atomic<bool> enabled{true};

  // The console of this thread's world; on a thread no world runs, the only live world's;
  // else the one SetCurrent installed, else a process-wide fallback.
  static Console& Current();
  // A program or test without a world installs its console here (nullptr restores the
  // fallback).
  static void SetCurrent(Console* console);
  // Worlds only: this thread's console (returns the previous one), and the only live world's.
  static Console* SetThreadCurrent(Console* console);
  static void SetSole(Console* console);

 private:
  std::mutex mutex_;
  std::vector<std::pair<SinkId, Sink>> sinks_;
  SinkId nextSink_ = 1;
  std::atomic<bool> echo_{true};
  std::atomic<uint64_t> frame_{0};
};

}  // namespace engine
