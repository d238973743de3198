// The local peers' tree: what the configuration server and the CDN serve, built from a peers
// folder (site.json and the files beside it).
#include <exception>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "packer_lib/packer.h"

namespace packer {
namespace fs = std::filesystem;
namespace {

bool ReadText(const fs::path& p, std::string& out, std::string* error) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return *error = "cannot read " + p.string(), false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool WriteBytes(const fs::path& p, std::string_view bytes, std::string* error) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) return *error = "cannot write " + p.string(), false;
  return true;
}

bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) return *error = "cannot copy " + from.string() + ": " + ec.message(), false;
  return true;
}

}  // namespace

std::string ScrambleConfig(std::string_view plain, std::string_view key) {
  std::string out(plain);
  const size_t n = key.size();
  if (n == 0) return out;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) ^ static_cast<uint8_t>(key[(i + i / n) % n]));
  return out;
}

bool BuildSite(const fs::path& peersDir, const fs::path& outDir, const SiteOptions& options, std::string* error,
               std::string* summary) {
  std::string text;
  if (!ReadText(peersDir / "site.json", text, error)) return false;
  auto site = nlohmann::json::parse(text, nullptr, false);
  if (!site.is_object()) return *error = "site.json is not a JSON object", false;
  auto str = [&](const char* k) { return site.contains(k) && site[k].is_string() ? site[k].get<std::string>() : std::string(); };
  const std::string product = str("product"), channel = str("channel"), version = str("appVersion");
  const std::string resPath = str("resPath").empty() ? "res/" : str("resPath");
  if (product.empty() || channel.empty() || version.empty()) return *error = "site.json needs product, channel and appVersion", false;
  std::vector<std::string> locales, packages;
  if (site.contains("locales") && site["locales"].is_array())
    for (auto& l : site["locales"]) if (l.is_string()) locales.push_back(l.get<std::string>());
  if (site.contains("packages") && site["packages"].is_array())
    for (auto& p : site["packages"]) if (p.is_string()) packages.push_back(p.get<std::string>());
  if (locales.empty()) return *error = "site.json names no locale", false;

  std::error_code ec;
  fs::remove_all(outDir, ec);
  const fs::path config = outDir / "config", cdn = outDir / "cdn", work = outDir / "work";
  const fs::path clientDir = config / "version" / product / "client" / channel / "1";
  fs::create_directories(clientDir, ec);

  // The client configuration archive: "cc.json" scrambled with the key the client derives.
  if (!ReadText(peersDir / "cc.json", text, error)) return false;
  std::string cc = text;
  if (!options.cdnNode.empty() || !options.configHost.empty() || !options.configFields.empty()) {
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!j.is_object()) return *error = "cc.json is not a JSON object", false;
    if (!options.cdnNode.empty()) j["cdn_list"] = options.cdnNode;
    if (!options.configHost.empty()) {
      j["domain_dyn_conf"] = options.configHost;
      // The application download lives on the configuration server too.
      if (j.contains("app_download_url") && j["app_download_url"].is_string()) {
        std::string url = j["app_download_url"].get<std::string>();
        const size_t scheme = url.find("://");
        const size_t host = scheme == std::string::npos ? 0 : scheme + 3;
        const size_t path = url.find('/', host);
        j["app_download_url"] = url.substr(0, host) + options.configHost +
                                (path == std::string::npos ? std::string() : url.substr(path));
      }
    }
    for (const auto& [k, v] : options.configFields) j[k] = v;
    cc = j.dump(2);
  }
  const std::string key = product + str("keySeparator") + str("projectId") + str("keySuffix");
  if (!WriteBytes(work / "cc" / "cc.json", ScrambleConfig(cc, key), error)) return false;
  if (!BuildArchive(work / "cc", clientDir / "cc.pkg", {}, error)) return false;

  // The server list archive (group: the channel, as the sample configuration leaves it empty).
  fs::path serverList = peersDir / "server_list";
  if (!options.gameServer.empty()) {
    const size_t colon = options.gameServer.rfind(':');
    long long port = -1;
    if (colon != std::string::npos && colon > 0) {
      try {
        size_t used = 0;
        port = std::stoll(options.gameServer.substr(colon + 1), &used);
        if (used != options.gameServer.size() - colon - 1) port = -1;
      } catch (const std::exception&) {
        port = -1;
      }
    }
    if (port < 1 || port > 65535) return *error = "--game-server needs host:port, got " + options.gameServer, false;
    serverList = work / "server_list";
    if (!CopyTree(peersDir / "server_list", serverList, error)) return false;
    if (!ReadText(serverList / "serverlist.json", text, error)) return false;
    auto list = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!list.is_object() || !list.contains("servers") || !list["servers"].is_array())
      return *error = "serverlist.json has no server array", false;
    for (auto& server : list["servers"]) {
      if (!server.is_object()) continue;
      server["host"] = options.gameServer.substr(0, colon);
      server["port"] = port;
    }
    if (!WriteBytes(serverList / "serverlist.json", list.dump(), error)) return false;
  }
  if (!BuildArchive(serverList, clientDir / "server_list.pkg", {}, error)) return false;

  // The bulletin page and the resource tree of each locale.
  if (!ReadText(peersDir / "bulletin.html", text, error)) return false;
  for (const auto& locale : locales) {
    if (!WriteBytes(config / "GameConfig" / product / "bulletin" / "start" / locale / (channel + ".html"), text, error))
      return false;
    const fs::path res = cdn / resPath / version / locale;
    fs::create_directories(res, ec);
    for (const char* group : {"packages", "patches"}) {
      const fs::path src = peersDir / group;
      if (!fs::is_directory(src, ec)) continue;
      for (const auto& e : fs::directory_iterator(src)) {
        if (!e.is_directory()) continue;
        const fs::path content = work / "res" / e.path().filename();
        if (!CopyTree(e.path(), content, error)) return false;
        const std::string fillerTarget =
            !options.fillerArchive.empty() ? options.fillerArchive
                                           : (packages.empty() ? std::string() : fs::path(packages.front()).stem().string());
        if (options.fillerBytes > 0 && e.path().filename() == fillerTarget) {
          std::mt19937_64 rng(42);
          std::string filler(static_cast<size_t>(options.fillerBytes), '\0');
          for (auto& c : filler) c = static_cast<char>(rng());
          if (!WriteBytes(content / "filler.bin", filler, error)) return false;
        }
        if (!BuildArchive(content, res / (e.path().filename().string() + ".pkg"), {}, error)) return false;
      }
    }
    PatchListOptions list;
    list.maxVersion = site.contains("maxVersion") && site["maxVersion"].is_number_integer() ? site["maxVersion"].get<int64_t>() : -1;
    list.packages = packages;
    if (fs::exists(peersDir / "keys" / "dev.pem", ec)) list.signingKey = peersDir / "keys" / "dev.pem";
    if (!BuildPatchList(res, list, error)) return false;
    // The patch list is fetched from the configuration server, the archives from the CDN.
    const fs::path listDir = config / resPath / version / locale;
    fs::create_directories(listDir, ec);
    for (const char* f : {"Patches.json", "Patches.json.sig"})
      if (fs::exists(res / f, ec)) fs::copy_file(res / f, listDir / f, fs::copy_options::overwrite_existing, ec);
  }
  fs::remove_all(work, ec);
  if (summary) *summary = "peer tree in " + outDir.string() + " (config/ for the configuration server, cdn/ for the CDN)";
  return true;
}

}  // namespace packer
