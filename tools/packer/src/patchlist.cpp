// The patch list of a folder of archives, and the key that signs it.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "packer_lib/packer.h"
#include "resources/crc32.h"
#include "resources/patches_config.h"

namespace fs = std::filesystem;

namespace packer {
namespace {

// 8 MiB, the length of file covered by one entry of a package's SegCrc list; only the last piece
// may be shorter.
constexpr uint64_t kSegmentSize = 8388608;

// Checksum adds to size and segments, so each file needs a fresh object.
struct Sums {
  uint64_t size = 0;
  uint32_t crc = 0;
  std::vector<uint32_t> segments;
};

// Computes the size, the CRC of the whole file and a CRC for each segment in one pass, holding 1
// MiB in memory at a time. An empty file gives size 0 and no segments.
bool Checksum(const fs::path& file, Sums* sums, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file.string();
    return false;
  }
  std::vector<uint8_t> buf(1 << 20);
  Tolvane::CRC32 whole, segment;
  uint64_t inSegment = 0;
  for (;;) {
    in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    size_t n = static_cast<size_t>(in.gcount());
    // The last read is usually short and sets the stream's fail state, but its bytes still count;
    // the next read then delivers none and ends the loop.
    if (n == 0) break;
    whole.Update(buf.data(), n);
    sums->size += n;
    const uint8_t* p = buf.data();
    while (n > 0) {
      // Never takes more than the current segment still lacks, so a block that crosses a boundary
      // is split between two segments.
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n, kSegmentSize - inSegment));
      segment.Update(p, take);
      inSegment += take;
      p += take;
      n -= take;
      if (inSegment == kSegmentSize) {
        sums->segments.push_back(segment.Final());
        segment.Reset();
        inSegment = 0;
      }
    }
  }
  if (in.bad()) {
    *error = "cannot read " + file.string();
    return false;
  }
  // Adds the shorter tail: 20 MiB gives segments of 8, 8 and 4 MiB. A file of exactly 8 MiB gets
  // one segment, without an empty second one.
  if (inSegment > 0) sums->segments.push_back(segment.Final());
  sums->crc = whole.Final();
  if (sums->size > UINT32_MAX) {
    *error = file.filename().string() + " is larger than 4294967295 bytes";
    return false;
  }
  return true;
}

bool WriteBytes(const fs::path& path, const std::string& bytes, std::string* error) {
  // The temporary file lies in the same folder as its target, so the rename stays within one file
  // system.
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) *error = "cannot write " + path.string() + ": " + ec.message();
  return !ec;
}

// Signs the message with an Ed25519 key and returns the 64 raw signature bytes, not hex or PEM
// text.
bool Sign(const fs::path& keyFile, const std::string& message, std::string* signature, std::string* error) {
  FILE* f = std::fopen(keyFile.c_str(), "rb");
  if (!f) {
    *error = "cannot read " + keyFile.string();
    return false;
  }
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!key || EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(key);
    *error = keyFile.string() + " is not an Ed25519 private key (PEM)";
    return false;
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  size_t len = 64;
  signature->assign(64, '\0');
  // Ed25519 hashes internally, so no digest is named and the message goes in with a single call.
  // On entry len is the room in the buffer, afterwards the length written.
  const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature->data()), &len,
                                 reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1 &&
                  len == 64;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (!ok) *error = "signing failed";
  return ok;
}

}  // namespace

// Describes the .pkg files directly in dir; sub-folders are not searched. Those named in the
// options become packages, and each remaining one must parse as a patch name or the run fails.
bool BuildPatchList(const fs::path& dir, const PatchListOptions& options, std::string* error, std::string* summary) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    *error = dir.string() + " is not a directory";
    return false;
  }
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".pkg") names.push_back(name);
  }
  if (ec) {
    *error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  std::set<std::string> present(names.begin(), names.end());
  // Checks the requested names before any file is summed, so a misspelt name fails at once and not
  // after long reading.
  for (const auto* list : {&options.packages, &options.onDemand})
    for (const auto& n : *list)
      if (!present.count(n)) {
        *error = "no archive " + n + " in " + dir.string();
        return false;
      }

  // The ordered variant keeps fields as inserted instead of sorting them by key, which fixes the
  // layout of the text that gets signed.
  nlohmann::ordered_json packages = nlohmann::ordered_json::array();
  nlohmann::ordered_json patches = nlohmann::ordered_json::array();
  int64_t highest = 0;
  auto listed = [](const std::vector<std::string>& v, const std::string& n) {
    return std::find(v.begin(), v.end(), n) != v.end();
  };
  // Packages in the order given: that is the order in which a pass reports them for mounting.
  std::vector<std::pair<std::string, int>> packageOrder;
  for (const auto& n : options.packages) packageOrder.emplace_back(n, 1);
  for (const auto& n : options.onDemand) packageOrder.emplace_back(n, 0);
  for (const auto& [name, autoFlag] : packageOrder) {
    if (!Tolvane::PatchNaming::IsPlainArchiveName(name)) {
      *error = "not a plain archive name: " + name;
      return false;
    }
    Sums sums;
    if (!Checksum(dir / name, &sums, error)) return false;
    nlohmann::ordered_json seg = nlohmann::ordered_json::array();
    // Numbers go into the list as decimal strings, here and for the sizes, checksums, flags and
    // versions.
    for (uint32_t c : sums.segments) seg.push_back(std::to_string(c));
    packages.push_back({{"Name", name},
                        {"Size", std::to_string(sums.size)},
                        {"Crc", std::to_string(sums.crc)},
                        {"Auto", std::to_string(autoFlag)},
                        {"SegCrc", seg}});
  }
  for (const auto& name : names) {
    // Already listed above as packages, and such names need not carry a patch version.
    if (listed(options.packages, name) || listed(options.onDemand, name)) continue;
    const auto parsed = Tolvane::PatchNaming::Parse(name);
    if (!Tolvane::PatchNaming::IsPlainArchiveName(name) || !parsed.valid) {
      *error = "not a patch name: " + name;
      return false;
    }
    highest = std::max<int64_t>(highest, parsed.version);
    Sums sums;
    if (!Checksum(dir / name, &sums, error)) return false;
    patches.push_back({{"Name", name}, {"Size", std::to_string(sums.size)}, {"Crc", std::to_string(sums.crc)}});
  }
  // A given 0 counts as set; a negative value gives way to the highest patch version, which is 0
  // when the folder holds no patches.
  const int64_t maxVersion = options.maxVersion >= 0 ? options.maxVersion : highest;
  nlohmann::ordered_json doc;
  doc["MaxVersion"] = std::to_string(maxVersion);
  doc["Package"] = packages;
  doc["Patch"] = patches;
  // These exact bytes, final newline included, are both signed and written; formatting them again
  // would invalidate the signature.
  const std::string text = doc.dump(2) + "\n";
  std::string signature;
  // Comes before the first write, so an unusable key leaves an existing Patches.json as it was.
  if (!options.signingKey.empty() && !Sign(options.signingKey, text, &signature, error)) return false;
  if (!WriteBytes(dir / "Patches.json", text, error)) return false;
  if (!signature.empty() && !WriteBytes(dir / "Patches.json.sig", signature, error)) return false;
  if (summary)
    *summary = "wrote " + (dir / "Patches.json").string() + ": MaxVersion " + std::to_string(maxVersion) + ", " +
               std::to_string(packages.size()) + " packages, " + std::to_string(patches.size()) + " patches" +
               (signature.empty() ? "" : ", signed");
  return true;
}

// Creates the pair in memory and writes it as two PEM files. The private key is encoded without a
// passphrase.
bool GenerateSigningKey(const fs::path& privatePem, const fs::path& publicPem, std::string* error) {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  const bool made = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &key) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!made) {
    *error = "key generation failed";
    return false;
  }
  auto pem = [&](bool isPrivate) {
    BIO* bio = BIO_new(BIO_s_mem());
    const int ok = isPrivate ? PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr)
                             : PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // The memory belongs to the BIO, so it is copied before the BIO is freed. A failed encoding
    // comes back as an empty string.
    std::string out = ok == 1 && len > 0 ? std::string(data, static_cast<size_t>(len)) : std::string();
    BIO_free(bio);
    return out;
  };
  // Both halves are encoded before either is written, so an encoding failure leaves no lone key
  // file.
  const std::string priv = pem(true), pub = pem(false);
  EVP_PKEY_free(key);
  if (priv.empty() || pub.empty()) {
    *error = "cannot encode the key";
    return false;
  }
  if (!WriteBytes(privatePem, priv, error)) return false;
  std::error_code ec;
  fs::permissions(privatePem, fs::perms::owner_read | fs::perms::owner_write, ec);
  return WriteBytes(publicPem, pub, error);
}

}  // namespace packer
