// QuickLZ decompression against memcpy and zlib on a protocol-like corpus, and the frame codec's
// reassembly and parse against protobuf parsing alone of the same bodies.
#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protobuf_adapter.h"
#include "net/protocol.h"
#include "quicklz/quicklz.h"

namespace {

namespace qv = QVEngineProtocol;

qv::AddSceneObjectMsg MakeObject(std::mt19937& rng, int64_t id) {
  static const char* kNames[] = {"Knight", "Archer", "Lancer", "Mage", "Scout"};
  qv::AddSceneObjectMsg m;
  m.set_syncdatadomaintype(1);
  m.set_objid(id);
  m.set_objcfgid(20000 + static_cast<int32_t>(rng() % 50));
  m.mutable_objpos()->set_x(static_cast<float>(rng() % 1000) / 4);
  m.mutable_objpos()->set_z(static_cast<float>(rng() % 1000) / 4);
  for (int i = 0; i < 24; ++i) {
    auto* a = m.add_objattrs();
    a->set_attridx(i);
    if (i % 6 == 0) {
      a->mutable_attrdata()->set_stringval(std::string(kNames[rng() % 5]) + "_" + std::to_string(rng() % 20));
    } else {
      a->mutable_attrdata()->set_intval(static_cast<int32_t>(rng() % (i < 12 ? 10 : 100000)));
    }
  }
  auto* rec = m.add_objrecs();
  rec->set_recindex(2);
  rec->set_rowcount(4);
  for (int i = 0; i < 12; ++i) rec->mutable_rowvalues()->add_args()->set_intval(static_cast<int32_t>(rng() % 500));
  return m;
}

// About 1 MiB of serialised object lists.
const std::vector<uint8_t>& Corpus() {
  static const std::vector<uint8_t> corpus = [] {
    std::mt19937 rng(2024);
    qv::AddMoreObjectMsg more;
    more.set_syncdatadomaintype(1);
    for (int64_t id = 1, size = 0; size < (1 << 20); ++id) {
      auto* m = more.add_addsceneobjmsgs();
      *m = MakeObject(rng, id);
      size += static_cast<int64_t>(m->ByteSizeLong()) + 3;
    }
    std::string s = more.SerializeAsString();
    return std::vector<uint8_t>(s.begin(), s.end());
  }();
  return corpus;
}

const std::vector<uint8_t>& Block(quicklz::Level level) {
  static const std::vector<uint8_t> l1 = quicklz::Compress(Corpus(), quicklz::Level::Fast);
  static const std::vector<uint8_t> l3 = quicklz::Compress(Corpus(), quicklz::Level::Best);
  return level == quicklz::Level::Fast ? l1 : l3;
}

std::vector<uint8_t> ZlibCompress(int level) {
  uLongf n = compressBound(static_cast<uLong>(Corpus().size()));
  std::vector<uint8_t> out(n);
  compress2(out.data(), &n, Corpus().data(), static_cast<uLong>(Corpus().size()), level);
  out.resize(n);
  return out;
}

// zlib's default level, the baseline of the target.
const std::vector<uint8_t>& ZlibBlock() {
  static const std::vector<uint8_t> z = ZlibCompress(Z_DEFAULT_COMPRESSION);
  return z;
}

// zlib's fastest level, for a comparison of the two fast levels (report only).
const std::vector<uint8_t>& ZlibFastBlock() {
  static const std::vector<uint8_t> z = ZlibCompress(Z_BEST_SPEED);
  return z;
}

void DecodeQlz(quicklz::Level level, std::vector<uint8_t>& out) {
  size_t written = 0;
  if (quicklz::Decompress(Block(level), out, &written) != quicklz::Status::Ok) std::abort();
}

void DecodeZlib(std::vector<uint8_t>& out, const std::vector<uint8_t>& block = ZlibBlock()) {
  uLongf n = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &n, block.data(), static_cast<uLong>(block.size())) != Z_OK) std::abort();
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> out(Corpus().size());
  for (auto _ : state) {
    std::memcpy(out.data(), Corpus().data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_Memcpy);

void BM_QuickLZDecompress(benchmark::State& state) {
  auto level = static_cast<quicklz::Level>(state.range(0));
  std::vector<uint8_t> out(Corpus().size());
  for (auto _ : state) {
    DecodeQlz(level, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["ratio"] = static_cast<double>(Block(level).size()) / static_cast<double>(Corpus().size());
}
BENCHMARK(BM_QuickLZDecompress)->Arg(1)->Arg(3);

// The checked item loop alone, as the decoder runs near the ends of a block: what the fast loop
// saves.
void BM_QuickLZDecompressChecked(benchmark::State& state) {
  auto level = static_cast<quicklz::Level>(state.range(0));
  std::vector<uint8_t> out(Corpus().size());
  for (auto _ : state) {
    size_t written = 0;
    if (quicklz::DecompressChecked(Block(level), out, &written) != quicklz::Status::Ok) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_QuickLZDecompressChecked)->Arg(1)->Arg(3);

void BM_ZlibUncompress(benchmark::State& state) {
  std::vector<uint8_t> out(Corpus().size());
  for (auto _ : state) {
    DecodeZlib(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["ratio"] = static_cast<double>(ZlibBlock().size()) / static_cast<double>(Corpus().size());
}
BENCHMARK(BM_ZlibUncompress);

double SecondsPerRun(const std::function<void()>& run) {
  run();
  int reps = 0;
  auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> spent{};
  do {
    run();
    ++reps;
    spent = std::chrono::steady_clock::now() - start;
  } while (spent.count() < 0.3);
  return spent.count() / reps;
}

// CPU seconds of the calling thread: on a loaded machine a run shorter than a time slice may
// or may not be preempted, which wall time counts in full and makes the ratios of short and long
// runs noise. The cost of sharing the core (caches, memory bandwidth) still shows.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Median CPU seconds of each of `runs`, taken in turns (one of each per round) for about
// `budget` seconds: a change in the load of the shared machine then hits all of them alike,
// where timing each for a stretch of its own would skew their ratios.
std::vector<double> MedianSecondsInTurns(const std::vector<std::function<void()>>& runs, double budget) {
  std::vector<std::vector<double>> times(runs.size());
  for (const auto& run : runs) run();
  const auto start = std::chrono::steady_clock::now();
  do {
    for (size_t i = 0; i < runs.size(); ++i) {
      const double t0 = ThreadSeconds();
      runs[i]();
      times[i].push_back(ThreadSeconds() - t0);
    }
  } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budget);
  std::vector<double> medians;
  for (auto& t : times) {
    std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

// The speed-ups in one run: how many times faster than zlib each level decodes, and how far
// each is from memcpy (target: level 1 at least 3 times zlib at its default level). Beside it,
// level 1 against zlib's fastest level, whose streams carry more literals and inflate slower.
void BM_DecompressSpeedups(benchmark::State& state) {
  std::vector<uint8_t> out(Corpus().size());
  std::vector<double> s;
  for (auto _ : state) {
    s = MedianSecondsInTurns({[&] {
                                std::memcpy(out.data(), Corpus().data(), out.size());
                                benchmark::ClobberMemory();
                              },
                              [&] { DecodeZlib(out); }, [&] { DecodeQlz(quicklz::Level::Fast, out); },
                              [&] { DecodeQlz(quicklz::Level::Best, out); },
                              [&] { DecodeZlib(out, ZlibFastBlock()); }},
                             1.2);
  }
  const double memcpyS = s[0], zlibS = s[1], l1S = s[2], l3S = s[3], zlibFastS = s[4];
  state.counters["l1_x_zlib"] = zlibS / l1S;
  state.counters["l1_x_zlib_fast"] = zlibFastS / l1S;
  state.counters["l3_x_zlib"] = zlibS / l3S;
  state.counters["l1_per_memcpy"] = l1S / memcpyS;
  state.counters["l1_x_zlib_target"] = 3;
  state.counters["l1_us"] = l1S * 1e6;
  state.counters["zlib_us"] = zlibS * 1e6;
  state.counters["l3_per_memcpy"] = l3S / memcpyS;
}
BENCHMARK(BM_DecompressSpeedups)->Iterations(1)->Unit(benchmark::kMillisecond);

// A received stream: 2000 frames of object, property and custom messages.
struct Stream {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint8_t, std::string>> bodies;
};

const Stream& MakeStream() {
  static const Stream stream = [] {
    Stream s;
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
      std::string body;
      uint8_t opcode = 0;
      switch (i % 4) {
        case 0: {
          body = MakeObject(rng, i).SerializeAsString();
          opcode = qv::STOC_ADD_OBJECT;
          break;
        }
        case 1: {
          qv::SetObjectAttrMsg m;
          m.set_syncdatadomaintype(1);
          m.mutable_setattrinfo()->set_objid(i);
          auto* a = m.mutable_setattrinfo()->add_objattrs();
          a->set_attridx(static_cast<int32_t>(rng() % 24));
          a->mutable_attrdata()->set_intval(static_cast<int32_t>(rng()));
          body = m.SerializeAsString();
          opcode = qv::STOC_OBJ_ATTR;
          break;
        }
        default: {
          qv::ServerCustomMsg m;
          for (int k = 0; k < 8; ++k) {
            auto* item = m.mutable_customargs()->add_args();
            item->set_type(k % 2 ? qv::DWORD : qv::STRING);
            if (k % 2) item->set_intval(static_cast<int32_t>(rng()));
            else item->set_stringval("arg" + std::to_string(rng() % 100));
          }
          body = m.SerializeAsString();
          opcode = qv::STOC_CUSTOM;
          break;
        }
      }
      uint32_t len = static_cast<uint32_t>(body.size() + 1);
      for (int b = 0; b < 4; ++b) s.bytes.push_back(static_cast<uint8_t>(len >> (8 * b)));
      s.bytes.push_back(opcode);
      s.bytes.insert(s.bytes.end(), body.begin(), body.end());
      s.bodies.emplace_back(opcode, std::move(body));
    }
    return s;
  }();
  return stream;
}

class NullSink : public IGameEventSink {
 public:
  void RaiseEvent(GameEventTypes, engine::ValueList args) override { benchmark::DoNotOptimize(args.data()); }
  void RaiseEventSync(GameEventTypes, engine::ValueList args) override { benchmark::DoNotOptimize(args.data()); }
};

void FeedStream(ProtobufAdapter& adapter, size_t chunk) {
  const auto& bytes = MakeStream().bytes;
  for (size_t off = 0; off < bytes.size(); off += chunk) {
    auto n = static_cast<int32_t>(std::min(chunk, bytes.size() - off));
    if (!adapter.OnReceive(bytes.data(), static_cast<int32_t>(off), n)) std::abort();
  }
}

// Parsing alone: each body into a new message of its type, as the codec hands messages over.
void ParseBodies() {
  for (const auto& [opcode, body] : MakeStream().bodies) {
    std::shared_ptr<google::protobuf::Message> m;
    if (opcode == qv::STOC_ADD_OBJECT) m = std::make_shared<qv::AddSceneObjectMsg>();
    else if (opcode == qv::STOC_OBJ_ATTR) m = std::make_shared<qv::SetObjectAttrMsg>();
    else m = std::make_shared<qv::ServerCustomMsg>();
    if (!m->ParseFromArray(body.data(), static_cast<int>(body.size()))) std::abort();
    benchmark::DoNotOptimize(m.get());
  }
}

void BM_ParseAlone(benchmark::State& state) {
  for (auto _ : state) ParseBodies();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MakeStream().bytes.size()));
}
BENCHMARK(BM_ParseAlone);

void BM_ReassembleAndParse(benchmark::State& state) {
  NullSink sink;
  ProtobufAdapter adapter(sink);
  auto chunk = static_cast<size_t>(state.range(0));
  for (auto _ : state) FeedStream(adapter, chunk);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MakeStream().bytes.size()));
}
BENCHMARK(BM_ReassembleAndParse)->Arg(4096)->Arg(1);

// Codec cost over parsing alone, with 4096-byte chunks as the socket delivers them (target: at
// most 1.3).
void BM_ReassemblyOverhead(benchmark::State& state) {
  NullSink sink;
  ProtobufAdapter adapter(sink);
  double alone = 0, codec = 0;
  for (auto _ : state) {
    alone = SecondsPerRun(ParseBodies);
    codec = SecondsPerRun([&] { FeedStream(adapter, 4096); });
  }
  state.counters["codec_per_parse"] = codec / alone;
}
BENCHMARK(BM_ReassemblyOverhead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
