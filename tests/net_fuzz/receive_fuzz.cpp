// Feeds arbitrary bytes to the frame codec as received chunks. The first byte picks the chunk
// size, so the same frames are reassembled across many different splits. After a protocol
// error the codec is reset as a new connection would, and the rest is fed on.
#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/console.h"
#include "protobuf_adapter.h"

namespace {

class CountingSink : public IGameEventSink {
 public:
  void RaiseEvent(GameEventTypes, engine::ValueList args) override { events += args.size(); }
  void RaiseEventSync(GameEventTypes, engine::ValueList args) override { events += args.size(); }
  size_t events = 0;
};

bool Quiet() {
  engine::Console::Current().SetEchoToStderr(false);
  google::protobuf::SetLogHandler(nullptr);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = Quiet();
  (void)quiet;
  if (size == 0) return 0;
  CountingSink sink;
  ProtobufAdapter adapter(sink, ProtobufAdapterSettings{.maxFrameLength = 1 << 20, .maxDecompressedSize = 1 << 20});
  size_t chunk = data[0] == 0 ? size : data[0];
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  while (left > 0) {
    size_t take = std::min(chunk, left);
    if (!adapter.OnReceive(p, 0, static_cast<int32_t>(take))) adapter.Reset();
    p += take;
    left -= take;
  }
  return 0;
}
