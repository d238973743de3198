/*
 * Records what the code under test raises and logs, so that a test can inspect it afterwards.
 * Raised events are appended to one list in call order, with a flag telling a synchronous call
 * from an ordinary one, and are not passed on. The capture adds a sink to the current console, so
 * it also sees lines from objects the test did not hand it to. Two small builders make byte
 * vectors from literals and strings.
 */
#pragma once
// Fixtures shared by the network tests: a recording event sink and a console capture.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/console.h"
#include "game_event_sink.h"

struct RecordedEvent {
  GameEventTypes id;
  engine::ValueList args;
  bool sync;
};

class RecordingSink : public IGameEventSink {
 public:
  void RaiseEvent(GameEventTypes id, engine::ValueList args) override { events.push_back({id, std::move(args), false}); }
  void RaiseEventSync(GameEventTypes id, engine::ValueList args) override {
    events.push_back({id, std::move(args), true});
  }
  std::vector<RecordedEvent> events;
};

// Collects the console's lines for the lifetime of the object and keeps stderr quiet.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    engine::Console::Current().SetEchoToStderr(false);
    id_ = engine::Console::Current().AddSink([this](const engine::ConsoleEntry& e) { lines.push_back(e); });
  }
  ~ConsoleCapture() {
    engine::Console::Current().RemoveSink(id_);
    engine::Console::Current().SetEchoToStderr(true);
  }
  // The registered callback holds this object's address: a copy would receive no lines and would
  // remove the same sink again when destroyed.
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  bool Contains(const std::string& text) const {
    for (auto& l : lines)
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  size_t Errors() const {
    size_t n = 0;
    for (auto& l : lines) n += l.channel == engine::Channel::Error ? 1 : 0;
    return n;
  }

  std::vector<engine::ConsoleEntry> lines;

 private:
  engine::Console::SinkId id_ = 0;
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

inline std::vector<uint8_t> BytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
