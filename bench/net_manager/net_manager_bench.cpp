// Custom-message round trips through loopback against the local game server's echo: 10,000
// messages in flight per batch (all sent, then all answered). The network front (SendCustom,
// socket, frame codec, event bus, per-frame dispatch, callback) against a plain Asio client
// that writes each frame as it is made and parses the answers out of buffered reads, both over the same server in one run.
// Reports messages per second and the p99 round trip; target: the front at least 0.7x the
// plain client's throughput (counter "vs_plain").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "core/game_event_manager.h"
#include "engine/world.h"
#include "gameserver/game_server.h"
#include "game_socket.h"
#include "net/network_manager.h"
#include "protobuf_adapter.h"
#include "net/protocol.h"

namespace {

namespace qv = QVEngineProtocol;
using Clock = std::chrono::steady_clock;

constexpr int kInFlight = 10000;
constexpr int32_t kEchoCommand = 1000;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

gameserver::GameServer& Server() {
  static gameserver::GameServer* server = [] {
    gameserver::GameServer::Options o;
    o.logLimit = 0;
    o.log = [](const std::string&) {};
    auto* s = new gameserver::GameServer(std::move(o));
    if (!s->Start()) std::abort();
    return s;
  }();
  return *server;
}

double P99Ms(std::vector<int64_t>& ns) {
  if (ns.empty()) return 0;
  auto k = static_cast<size_t>(static_cast<double>(ns.size()) * 0.99);
  std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(std::min(k, ns.size() - 1)), ns.end());
  return static_cast<double>(ns[std::min(k, ns.size() - 1)]) / 1e6;
}

double g_plainRate = 0;

// ---- A plain Asio client ----

std::vector<uint8_t> EchoFrame(int64_t seq, int64_t sentNs) {
  qv::ClientCustomMsg m;
  auto* list = m.mutable_customargs();
  auto* id = list->add_args();
  id->set_type(qv::DWORD);
  id->set_intval(kEchoCommand);
  auto* a = list->add_args();
  a->set_type(qv::QWORD);
  a->set_int64val(seq);
  auto* b = list->add_args();
  b->set_type(qv::QWORD);
  b->set_int64val(sentNs);
  std::string body = m.SerializeAsString();
  std::vector<uint8_t> frame(5 + body.size());
  const auto len = static_cast<uint32_t>(body.size() + 1);
  for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(len >> (8 * i));
  frame[4] = 6;
  std::memcpy(frame.data() + 5, body.data(), body.size());
  return frame;
}

void BM_PlainAsioEcho(benchmark::State& state) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(Server().Port())});
  socket.set_option(asio::ip::tcp::no_delay(true));
  std::vector<int64_t> latencies;
  latencies.reserve(static_cast<size_t>(kInFlight) * 8);
  std::vector<uint8_t> buffer(64 * 1024);
  const auto start = Clock::now();
  for (auto _ : state) {
    std::thread writer([&] {
      for (int i = 0; i < kInFlight; ++i) {
        std::vector<uint8_t> f = EchoFrame(i, NowNs());
        asio::write(socket, asio::buffer(f));
      }
    });
    // Buffered reads: whole chunks, frames cut out of them.
    size_t have = 0;
    for (int got = 0; got < kInFlight;) {
      if (buffer.size() - have < 4096) buffer.resize(buffer.size() * 2);
      have += socket.read_some(asio::buffer(buffer.data() + have, buffer.size() - have));
      size_t at = 0;
      while (have - at >= 5) {
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= uint32_t{buffer[at + static_cast<size_t>(i)]} << (8 * i);
        if (have - at < 4 + size_t{len}) break;
        const uint8_t opcode = buffer[at + 4];
        qv::ServerCustomMsg answer;
        if (opcode == 124 && answer.ParseFromArray(buffer.data() + at + 5, static_cast<int>(len - 1))) {
          const auto& args = answer.customargs().args();
          if (args.size() == 3 && args[0].intval() == kEchoCommand) {
            latencies.push_back(NowNs() - args[2].int64val());
            ++got;
          }
        }
        at += 4 + size_t{len};
      }
      std::memmove(buffer.data(), buffer.data() + at, have - at);
      have -= at;
    }
    writer.join();
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // Kept for the ratio of the network front's run, which follows.
  g_plainRate = static_cast<double>(state.iterations()) * kInFlight / elapsed;
  state.SetItemsProcessed(state.iterations() * kInFlight);
  state.counters["p99_ms"] = P99Ms(latencies);
  state.counters["msgs_per_s"] = g_plainRate;
}

// ---- The network front ----

void BM_NetworkManagerEcho(benchmark::State& state) {
  engine::World::Options o;
  o.echoConsole = false;
  engine::World world(o);
  GameEventManager::CreateInstance();
  NetworkManager::CreateInstance();
  std::vector<int64_t> latencies;
  latencies.reserve(static_cast<size_t>(kInFlight) * 8);
  int received = 0;
  NetworkManager::RegisterServerCustom(kEchoCommand, [&](int32_t, const BoxedList& args) {
    latencies.push_back(NowNs() - args[1].As<int64_t>());
    ++received;
  });
  NetworkManager::Connect("127.0.0.1", Server().Port());
  for (int i = 0; i < 100000 && !NetworkManager::Connected(); ++i) {
    world.Step(0.001f);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  if (!NetworkManager::Connected()) {
    state.SkipWithError("not connected");
    return;
  }
  world.Step(0.001f);
  const auto start = Clock::now();
  for (auto _ : state) {
    received = 0;
    for (int i = 0; i < kInFlight; ++i)
      NetworkManager::SendCustom(kEchoCommand, engine::ValueList{engine::Value(int64_t{i}), engine::Value(NowNs())});
    // As the game loop would: sleep on the connection until something arrives, then step.
    while (received < kInFlight) {
      GameEventManager::WaitForQueued(std::chrono::milliseconds(5));
      world.Step(0.001f);
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * kInFlight);
  const double rate = static_cast<double>(state.iterations()) * kInFlight / elapsed;
  state.counters["p99_ms"] = P99Ms(latencies);
  state.counters["msgs_per_s"] = rate;
  if (g_plainRate > 0) state.counters["vs_plain"] = rate / g_plainRate;
  NetworkManager::Disconnect();
}

}  // namespace

BENCHMARK(BM_PlainAsioEcho)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetworkManagerEcho)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
