// mapgen: a kingdom map from a seed, written as the bundle folders the packer takes:
//   <out>/game/kingdom/<asset>/{bundle.json, <asset>.data.json}
// for the five map assets (config, block grid, plants, ground, land outlines) and the placed
// objects. The same seed and size always give the same files.
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Parses the options first, then builds the whole map in memory and writes it only at the end, so
// a bad command line leaves nothing on disk. One generator, seeded once, feeds the terrain lumps,
// the plants, the ground pieces and the placed objects in that order. An extra, missing or moved
// draw therefore changes everything generated after it. The base terrain, the plant kinds and the
// lands use no draws and depend on the size alone.
constexpr const char* kUsage =
    "usage: mapgen [--seed S] [--size N] [--out DIR]\n"
    "  Writes a kingdom map of N x N cells (500 by default, 8 to 4096) made from seed S (0 by\n"
    "  default) under DIR (the current folder by default), as bundle folders for the packer:\n"
    "  game/kingdom/mapconfig, mapblockinfo, mapplantsinfo, mapgroundinfo, mapmeshinfo and\n"
    "  mapprefabsinfo. The map has blocking cells, plant kinds with empty footprint cells,\n"
    "  overlapping placements and three lands (two in one area, one with an obstacle).\n"
    "  --help  this text\n";

// Returns the exit code for bad usage, so that main can report and leave in one statement.
int Usage(const std::string& why) {
  std::fprintf(stderr, "mapgen: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Accepts a decimal number only if it fills the whole string and lies in lo..hi; "12x" and "" both
// fail. On failure `*out` keeps its old value.
bool ParseInt(const char* s, long long lo, long long hi, long long* out) {
  // strtoll sets errno on overflow but doesn't clear it on success, so an older error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends. Four cells need 8 + 1; the returned length leaves the NUL out, and
  // the resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Draws from the generator's raw output only, so that every standard library gives the same map.
struct Draw {
  std::mt19937 rng;
  explicit Draw(uint32_t seed) : rng(seed) {}
  int32_t Int(int32_t lo, int32_t hi) {  // lo .. hi inclusive
    // Needs hi >= lo and a span below 2^32, since the modulus must not be 0. For Int(1, 4), a raw
    // 10 gives 1 + 10 % 4 = 3.
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
  }
  // From 0 up to but excluding 1: the largest raw value is one less than the divisor.
  double Unit() { return static_cast<double>(rng()) / 4294967296.0; }
};

// Rounded to 1/64 so that the text form reads back to the same float.
double Q(double v) { return static_cast<double>(static_cast<int64_t>(v * 64.0)) / 64.0; }

// Serves both the full map and the small plant footprints. The caller must pass cols * rows
// entries in both vectors, as nothing here checks it.
json Grid(int32_t cols, int32_t rows, const std::vector<uint8_t>& blocks, const std::vector<double>& heights) {
  json h = json::array();
  for (double v : heights) h.push_back(v);
  return {{"cols", cols}, {"rows", rows}, {"blockList", Base64(blocks)}, {"heightList", h}};
}

// Corners as a flat x, y list going round the outline, so (x0, y0) is followed by (x1, y0).
json Square(double x0, double y0, double x1, double y1) { return json::array({x0, y0, x1, y0, x1, y1, x0, y1}); }

bool Write(const fs::path& out, const std::string& asset, const std::string& type, const json& fields) {
  const fs::path dir = out / "game" / "kingdom" / asset;
  std::error_code ec;
  // A folder that already exists is no error, so a second run into the same place replaces the
  // files.
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "mapgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return false;
  }
  std::ofstream b(dir / "bundle.json", std::ios::trunc);
  // The packer takes a folder with a bundle.json as one bundle; with no name given, the bundle is
  // named by the folder's relative path.
  b << "{}\n";
  std::ofstream d(dir / (asset + ".data.json"), std::ios::trunc);
  d << json{{"type", type}, {"fields", fields}}.dump() << "\n";
  if (!b || !d) {
    std::fprintf(stderr, "mapgen: cannot write %s\n", dir.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long long seed = 0, size = 500;
  fs::path out = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    const bool valued = a == "--seed" || a == "--size" || a == "--out";
    // Checked before the branches below step past the option. The next word is taken as the value
    // whatever it looks like, so "--out --help" names a folder.
    if (valued && i + 1 >= argc) return Usage(a + " needs a value");
    if (a == "--seed") {
      if (!ParseInt(argv[++i], 0, 4294967295LL, &seed)) return Usage("--seed expects a whole number from 0 to 4294967295");
    } else if (a == "--size") {
      // The upper limit also keeps n * n within int32_t (4096 * 4096 = 16777216) for the counts
      // computed below.
      if (!ParseInt(argv[++i], 8, 4096, &size)) return Usage("--size expects a whole number from 8 to 4096");
    } else if (a == "--out") {
      out = argv[++i];
    } else {
      return Usage((a.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + a);
    }
  }
  Draw draw(static_cast<uint32_t>(seed));
  const auto n = static_cast<int32_t>(size);

  // Ground kinds in patches, with hills and water blocking; heights roll gently.
  std::vector<uint8_t> blocks(static_cast<size_t>(n) * static_cast<size_t>(n));
  std::vector<double> heights(blocks.size());
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(n);
      // Diagonal bands of 16 x 16 patches with kinds 1 to 7: cell (40, 20) gets 1 + (2 + 1) % 7 =
      // 4.
      blocks[i] = static_cast<uint8_t>(1 + ((x / 16 + y / 16) % 7));
      heights[i] = Q(0.25 * ((x * 7 + y * 3) % 9) / 8.0);
    }
  // 625 lumps at size 500; the floor of 4 matters for small maps, where 8 * 8 / 400 is 0.
  const int32_t lumps = std::max(4, n * n / 400);
  for (int32_t k = 0; k < lumps; ++k) {
    const int32_t cx = draw.Int(0, n - 1), cy = draw.Int(0, n - 1), w = draw.Int(1, 4), h = draw.Int(1, 4);
    // Gives 101 to 107, or 108. The second draw happens only when the first is 1, so lumps use
    // differing numbers of draws.
    const uint8_t kind = static_cast<uint8_t>(draw.Int(0, 1) ? 101 + draw.Int(0, 6) : 108);
    // Lumps reaching past the edge are clipped, and a later lump overwrites an earlier one.
    for (int32_t y = cy; y < std::min(n, cy + h); ++y)
      for (int32_t x = cx; x < std::min(n, cx + w); ++x) blocks[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(n)] = kind;
  }

  // Plant kinds: a 2 x 2 tree with an empty corner, a full 3 x 3 hill, a 1 x 1 bush and a 2 x 1
  // marker whose footprint is all empty.
  json kinds = json::array();
  // The order of the calls fixes each kind's index, which placements store as assetIndex.
  auto kind = [&](int32_t cols, int32_t rows, std::vector<uint8_t> cells, const char* prefab, int32_t type) {
    json k = Grid(cols, rows, cells, std::vector<double>(cells.size(), 0.0));
    k["prefab"] = prefab;
    k["plantType"] = type;
    kinds.push_back(k);
  };
  kind(2, 2, {8, 8, 0, 8}, "kingdom/tree", 8);
  kind(3, 3, std::vector<uint8_t>(9, 101), "kingdom/hill", 101);
  kind(1, 1, {116}, "kingdom/bush", 116);
  kind(2, 1, {0, 0}, "kingdom/marker", 0);
  // Columns and rows of the kinds above, in the same order; a kind added or resized there must be
  // changed here too.
  const int32_t sizes[4][2] = {{2, 2}, {3, 3}, {1, 1}, {2, 1}};
  auto placements = [&](int32_t count) {
    json list = json::array();
    for (int32_t k = 0; k < count; ++k) {
      const int32_t a = draw.Int(0, 3);
      // Keeps the whole footprint on the map: a 2 x 2 tree at size 500 starts at 498 at most.
      const int32_t x = draw.Int(0, n - sizes[a][0]), y = draw.Int(0, n - sizes[a][1]);
      // About one in four gets scale 0; the others get 0.75 to 1.234375 in steps of 1/64.
      const double scale = draw.Int(0, 3) == 0 ? 0.0 : Q(0.75 + 0.5 * draw.Unit());
      list.push_back({{"assetIndex", a}, {"gpos", {x, y}}, {"scale", scale}, {"angleY", 15 * draw.Int(0, 23)}});
    }
    return list;
  };
  // About one plant per 6 cells and one ground piece per 40: footprints overlap often.
  const json plants = {{"assets", kinds}, {"plants", placements(std::max(8, n * n / 6))}};
  // Must stay after the plants, because both lists draw from the same generator.
  const json ground = {{"assets", kinds}, {"plants", placements(std::max(4, n * n / 40))}};

  // Placed objects at fractional positions with their own footprints.
  json objects = json::array();
  const char* objectPrefabs[2] = {"kingdom/tower", "kingdom/camp"};
  for (int32_t k = 0; k < std::max(4, n * n / 250); ++k) {
    const int32_t cols = draw.Int(1, 3), rows = draw.Int(1, 3);
    // The position is a corner plus half the footprint, which keeps the object inside the map.
    // With size 500, cols 3 and a draw of 0.5, x is 248.5 + 1.5 = 250, covering 248.5 to 251.5.
    // Braced lists are evaluated left to right, so the draws keep a fixed order.
    objects.push_back({{"assetIndex", k % 2},
                       {"pos", {Q(draw.Unit() * (n - cols)) + cols / 2.0, 0.0, Q(draw.Unit() * (n - rows)) + rows / 2.0}},
                       {"scale", {1.0, 1.0, 1.0}},
                       {"angle", {0.0, 90.0 * draw.Int(0, 3), 0.0}},
                       {"prefab", objectPrefabs[k % 2]},
                       {"rows", rows},
                       {"cols", cols},
                       {"offset", {cols / 2.0, rows / 2.0}}});
  }

  // Three lands side by side: the first and third share an area, the second has a hole.
  const double third = n / 3.0;
  json lands = json::array();
  // Neighbouring lands compute their common edge with the same expression, so the edges match
  // exactly: at size 500 the first is 166.65625 on both sides.
  lands.push_back({{"id", 1}, {"areaId", 1}, {"vertices", Square(0, 0, Q(third), n)}, {"obstacles", json::array()}});
  lands.push_back({{"id", 2},
                   {"areaId", 2},
                   {"vertices", Square(Q(third), 0, Q(2 * third), n)},
                   {"obstacles", json::array({{{"vertices", Square(Q(third + 4), Q(n / 2.0 - 4), Q(third + 12), Q(n / 2.0 + 4))}}})}});
  lands.push_back({{"id", 3}, {"areaId", 1}, {"vertices", Square(Q(2 * third), 0, n, n)}, {"obstacles", json::array()}});

  const json config = {{"mapGSize", {n, n}}, {"cullGSize", {20, 20}}, {"gridSize", 1.0}, {"floorHeight", 0.0}};
  // Stops at the first asset that fails; folders written before it stay in place.
  const bool ok = Write(out, "mapconfig", "Tolvane.MapConfigSo", config) &&
                  Write(out, "mapblockinfo", "Tolvane.MapBlockInfoSo", Grid(n, n, blocks, heights)) &&
                  Write(out, "mapplantsinfo", "Tolvane.MapPlantsInfoSo", plants) &&
                  Write(out, "mapgroundinfo", "Tolvane.MapPlantsInfoSo", ground) &&
                  Write(out, "mapmeshinfo", "Tolvane.MapMeshSo", {{"Lands", lands}, {"Tunnels", json::array()}}) &&
                  Write(out, "mapprefabsinfo", "Tolvane.MapPrefabsInfoSo", {{"plants", objects}});
  if (!ok) return 1;
  std::printf("mapgen: a %d x %d map from seed %lld under %s\n", n, n, seed, (out / "game" / "kingdom").string().c_str());
  return 0;
}
