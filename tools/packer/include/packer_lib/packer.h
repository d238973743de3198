#pragma once
// The packer's commands. Each command is a function over options; Run parses a command line
// ("packer <command> ...") into one of them, so the program and the tests share one entry.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace packer {

struct ArchiveOptions {
  bool deflate = false;                // store every entry unless set
  std::vector<std::string> storeGlobs; // with deflate: entries matching one of these stay stored
};

// Packs every regular file under `dir` (names relative, '/'-separated, sorted) into a zip
// package archive. Names that the package file system would refuse are an error.
bool BuildArchive(const std::filesystem::path& dir, const std::filesystem::path& out,
                  const ArchiveOptions& options, std::string* error, std::string* summary = nullptr);

// Builds an application package: a zip holding `mainPkg` stored as "main.pkg" (so it can be
// mounted in place by byte range), plus the files under `withDir` (deflated) when given.
bool BuildAppPackage(const std::filesystem::path& mainPkg, const std::filesystem::path& out,
                     const std::filesystem::path& withDir, std::string* error,
                     std::string* summary = nullptr);

struct PatchListOptions {
  int64_t maxVersion = -1;               // -1: the highest version among the patches
  std::vector<std::string> packages;     // archives listed as packages with "Auto" 1
  std::vector<std::string> onDemand;     // archives listed as packages with "Auto" 0
  std::filesystem::path signingKey;      // Ed25519 private key (PEM): also write the signature
};

// Writes "Patches.json" for the ".pkg" archives directly inside `dir`: the named ones as packages
// (size, whole-file CRC-32 and one CRC-32 per 8 MiB segment), every other one as a patch (size and
// CRC-32). With a signing key also "Patches.json.sig": the 64-byte Ed25519 signature of the list.
bool BuildPatchList(const std::filesystem::path& dir, const PatchListOptions& options, std::string* error,
                    std::string* summary = nullptr);

// A fresh Ed25519 key pair for signing patch lists: the private key as PKCS#8 PEM, the public key
// as SubjectPublicKeyInfo PEM.
bool GenerateSigningKey(const std::filesystem::path& privatePem, const std::filesystem::path& publicPem,
                        std::string* error);

struct SiteOptions {
  std::string cdnNode;     // replaces the configuration's cdn_list ("label$host:port")
  std::string configHost;  // replaces its domain_dyn_conf (the bulletin's host) and the host
                           // of its app_download_url
  std::string gameServer;  // "host:port": replaces every server of the server list
  int64_t fillerBytes = 0; // random bytes added to `fillerArchive` (benchmarks, prompt tests)
  std::string fillerArchive; // an archive folder's name; empty: the first package
  std::vector<std::pair<std::string, std::string>> configFields;  // cc.json fields replaced
};
// The local peers' tree from a peers folder (site.json, cc.json, bulletin.html, server_list/,
// packages/<name>/, patches/<name>/, keys/dev.pem): <out>/config/ for the configuration server
// (cc.pkg with the scrambled configuration, server_list.pkg, the bulletin pages and the patch
// lists) and <out>/cdn/ for the CDN (the archives and their lists), per locale.
bool BuildSite(const std::filesystem::path& peersDir, const std::filesystem::path& outDir, const SiteOptions& options,
               std::string* error, std::string* summary = nullptr);
// The configuration archive's scrambling (exclusive-or with key byte (i + i / n) mod n); its own
// inverse, the same schedule the client unscrambles with.
std::string ScrambleConfig(std::string_view plain, std::string_view key);
// Packs every regular file under `dir` into one bundle (engine/bundle_format.h) named `name`.
// The file name gives the kind: "*.tmpl.json" template, "*.data.json" data asset,
// "*.shadervariants.json" shader variants, "*.mat.json" material (the suffix leaves the asset
// path), "*.scene.json" a scene ("x.scene"), "*.png" a texture (refused when the PNG is broken),
// "*.pixels.txt" a texture from a picture written as text (packer_lib/pixel_text.h),
// "*.sprite.json" a sprite, "*.atlas.json" a sprite list, "*.font.json" a bitmap font (refused
// when it names no texture), anything else a text asset under its own path.
bool BuildBundle(const std::filesystem::path& dir, const std::filesystem::path& out, const std::string& name,
                 std::string* error, std::string* summary = nullptr);

struct PackageOptions {
  bool deflate = false;                 // deflate the bundles in main.pkg (they then load from memory)
  std::filesystem::path appPackage;     // also write an application package holding main.pkg
  std::filesystem::path appWith;        // extra files for the application package
};

// Builds a package from a content tree. Every folder holding a "bundle.json"
// ({"name":"ui/login.cn","variant":"cn","deps":["shader/mfm"]}, every field optional; the name
// defaults to the folder's relative path) is one bundle of the files below it. Writes
// <outDir>/vfs/<bundle name> for each bundle and the manifest bundle <outDir>/vfs/main (replacing
// what <outDir>/vfs held), the package archive <outDir>/main.pkg of them, and the application
// package when asked.
bool BuildPackage(const std::filesystem::path& contentDir, const std::filesystem::path& outDir,
                  const PackageOptions& options, std::string* error, std::string* summary = nullptr);

// Runs one command line (args exclude the program name). Answers the exit code: 0 done,
// 1 failed, 2 bad usage.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace packer
