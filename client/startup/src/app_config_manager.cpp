/*
 * Fetches the remote client configuration from the configured servers and answers the start-up's
 * questions from it. Initialize makes a hidden persistent object, and the class-wide calls reach
 * the instance methods through it by name, so it has to come before a load or a bulletin. A load
 * walks the domain list, stores each answer as a local archive, mounts and unscrambles it, parses
 * the JSON and tells the listener the outcome. The bulletin check and the derived switches then
 * read the held configuration. All state sits in the client's StartupServices, and the scheme
 * chosen there shapes each address built through FixProtocol.
 */
#include "client_startup/app_config_manager.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/app_config.h"
#include "core/logger.h"
#include "core/singleton.h"
#include "core/startup_contants.h"
#include "core/time_util.h"
#include "core/version_compare.h"
#include "core/world_owned.h"
#include "client_startup/startup_services.h"
#include "config_archive.h"
#include "engine/world.h"
#include "platform_sdk/android.h"
#include "resources/collection_manager.h"
#include "resources/http_frame_pump.h"
#include "resources/protocol_fix.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/sdk_records.h"
#include "resources/web_request.h"

namespace Tolvane {
namespace {

namespace fs = std::filesystem;

engine::World& W() { return engine::World::Current(); }

// Logs an exception object without throwing it, so callers go on to their own fallback.
void LogFailure(const std::string& what) { Logger::LogException(std::make_exception_ptr(std::runtime_error(what))); }

std::string PersistentPath() { return W().app().persistentDataPath.string(); }
std::string AppVersion() { return W().app().version; }
std::string PatchLocale() { return AppConfig::Instance() ? AppConfig::Instance()->PatchLocale() : std::string(); }
std::string ProductCode() { return AppConfig::Instance() ? AppConfig::Instance()->ProductCode() : std::string(); }
const std::vector<std::string>& Domains() {
  static const std::vector<std::string> none;
  return AppConfig::Instance() ? AppConfig::Instance()->DomainList : none;
}

// Before a load the switches read an empty configuration.
const ClientConfig& Config() {
  static const ClientConfig empty;
  // The reference returned points into the held configuration, so do not keep it across a load,
  // which replaces that object.
  const auto& c = AppConfigManager::ClientConfig();
  return c ? *c : empty;
}

void ReportStep(int32_t step) { CollectionManager::StartupCollection().Report(step); }

// Uses the non-throwing filesystem calls: a directory that cannot be made is logged and the
// start-up goes on.
void EnsureDirectory(const std::string& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec)) return;
  fs::create_directories(dir, ec);
  if (ec) LogFailure("[AppConfigManager] Cannot create " + dir + ": " + ec.message());
}

// A 32-bit decimal integer, optionally signed and surrounded by blanks; none otherwise.
std::optional<int32_t> ParseInt32(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to fill the whole text: "12" gives 12, while "12a", an empty text and a value
  // beyond 32 bits give none.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Compares whole entries exactly, without trimming blanks: "1.2" is not found in "1.2.0,1.3". An
// empty list holds only the empty item.
bool ListHolds(std::string_view list, std::string_view item) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (list.substr(start, comma - start) == item) return true;
    // For "1.0,1.1" the pieces start at 0 and 4; the last one ends at the list's size, 7, so start
    // becomes 8 and the loop ends.
    start = comma + 1;
  }
  return false;
}

// Replaces the file through a temporary one, so a failed write never leaves half an archive.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::string temp = path + ".tmp";
  {
    // The inner block closes the stream before the rename below, since some platforms refuse to
    // rename an open file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out write errors still waiting in the buffer, such as a full disk, before
    // the stream is tested.
    out.flush();
    if (!out) {
      *error = "cannot write " + temp;
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    *error = "cannot replace " + path + ": " + ec.message();
    // This call overwrites `ec`, so the error text has to be composed before it.
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

// ---- ClientConfig ----

std::shared_ptr<ClientConfig> ClientConfig::FromJson(std::string_view text) {
  auto json = sdkjson::Parse(text);
  if (!json) {
    LogFailure("[AppConfigManager] The client configuration is not a JSON object");
    Logger::LogError("[AppConfigManager] ClientConfig FromJson:" + std::string(text));
    return nullptr;
  }
  auto config = std::make_shared<ClientConfig>();
  sdkjson::FromJson(*json, *config);
  // VisitFields leaves `content` out, so the text is stored separately.
  config->content = std::string(text);
  return config;
}

// ---- set-up ----

void AppConfigManager::Initialize() {
  // A repeated call keeps the existing object but still resets the server position and the scheme
  // below.
  if (!S().s_object) {
    auto& obj = engine::SceneObject::Create(kObjectName);
    obj.AddComponent<AppConfigManager>();
    S().s_object = &obj;
    PersistentRoot::Add(&obj);
  }
  // -1 means that no server has been asked yet; the first NextDomain then gives entry 0.
  S().domainIndex = -1;
  // The built-in setting holds only until a configuration is parsed, whose open_https then
  // replaces it.
  S().UseHttps = AppConfig::Instance() && AppConfig::Instance()->UseHttps;
  // Lower layers (the built-in SDK) give their addresses the scheme chosen here.
  ProtocolFix::Install([](std::string_view url) { return FixProtocol(url); });
  InitHomePath();
}

// Clearing `loading` allows a new load after the next Initialize, even when this call came in the
// middle of one. The listener and the last configuration stay in the state.
void AppConfigManager::Deinitialize() {
  if (auto* obj = S().s_object.get()) engine::Destroy(*obj);
  S().s_object = {};
  S().loading = false;
}

void AppConfigManager::InitHomePath() {
  EnsureDirectory(PatchesHomePath());
  S().gameCacheHomePath = PersistentPath() + "/gamecache/";
  if (AppConfig::Instance() && AppConfig::Instance()->AndroidUseInternalStorage) {
    // With no internal directory the persistent path set above stays in force.
    const std::string files = sdk::AndroidPlatform::InternalFilesDir();
    if (files.empty()) LogFailure("[AppConfigManager] The app's internal files directory is unavailable");
    else S().gameCacheHomePath = files + "/gamecache/";
  }
  EnsureDirectory(S().gameCacheHomePath);
}

AppConfigManager::State& AppConfigManager::S() { return CurrentOrWorld<StartupServices>().appConfig; }

// ---- paths ----

std::string AppConfigManager::PatchesHomePath() { return PersistentPath() + "/patches/"; }
std::string AppConfigManager::PatchesCacheJsonPath() { return PatchesHomePath() + PatchLocale() + "_cache.json"; }
// With version 1.2.0 and locale cn this ends in "/patches/1.2.0/cn/Patches.json". Each app version
// has its own folder, whereas the cache file above is shared by all versions of a locale.
std::string AppConfigManager::PatchesJsonPath() {
  return PatchesHomePath() + AppVersion() + "/" + PatchLocale() + "/Patches.json";
}
std::string AppConfigManager::PatchesPath() { return PatchesHomePath() + AppVersion() + "/" + PatchLocale() + "/patches/"; }
std::string AppConfigManager::PackagesPath() {
  return PatchesHomePath() + AppVersion() + "/" + PatchLocale() + "/packages/";
}

// ---- versions and first activation ----

int32_t AppConfigManager::CheckVersion(std::string_view version1, std::string_view version2) {
  return CompareVersionTexts(version1, version2);
}

// The first run of each differing version counts as an activation, an upgrade included, because
// the stored version is compared with the running one. Later runs of that version count as
// activation day while the stored day still matches.
void AppConfigManager::SetFirstActivationStatus() {
  auto& prefs = W().prefs();
  const std::string stored = prefs.String("INSTALL_VERSION", "0.0.0");
  const std::string today = std::to_string(TimeUtil::GetTodayUnixTime());
  if (CheckVersion(stored, AppVersion()) != 0) {
    prefs.Put("INSTALL_VERSION", AppVersion());
    prefs.Put("INSTALL_TIME", today);
    prefs.Flush();
    S().firstActivation = true;
    S().activationDay = true;
    return;
  }
  S().firstActivation = false;
  if (today == prefs.String("INSTALL_TIME", "0")) S().activationDay = true;
}

// ---- servers and addresses ----

std::string AppConfigManager::GetCurDomain() {
  const auto& domains = Domains();
  // Empty before the first NextDomain and when the settings list no servers.
  if (S().domainIndex < 0 || static_cast<size_t>(S().domainIndex) >= domains.size()) return {};
  return domains[static_cast<size_t>(S().domainIndex)];
}

std::string AppConfigManager::NextDomain() {
  const size_t count = Domains().size();
  // With three servers the index goes -1, 0, 1, 2, 0. With none it stays at 0 and GetCurDomain
  // gives an empty text.
  S().domainIndex = S().domainIndex < 0 || static_cast<size_t>(S().domainIndex) + 1 >= count ? 0 : S().domainIndex + 1;
  return GetCurDomain();
}

// Reads UseHttps at each call, so the same address can get another scheme once a configuration has
// been parsed.
std::string AppConfigManager::FixProtocol(std::string_view strUrl) { return ProtocolFix::WithScheme(strUrl, S().UseHttps); }

// ---- the configuration archive ----

std::vector<uint8_t> AppConfigManager::Decrypt(const std::vector<uint8_t>& bytes, std::string_view key) {
  if (bytes.empty() || key.empty()) return bytes;
  const size_t n = key.size();
  std::vector<uint8_t> out(bytes.size());
  // XOR with a key that moves on by one byte per block: for a key of 3 bytes the key positions are
  // 0,1,2, then 1,2,0, then 2,0,1. As it is XOR, the same call both scrambles and restores.
  for (size_t i = 0; i < bytes.size(); ++i)
    out[i] = static_cast<uint8_t>(bytes[i] ^ static_cast<uint8_t>(key[(i + i / n) % n]));
  return out;
}

// The order of the pieces is part of the key: product code, separator, project id, suffix. A
// missing piece only gives a warning and a shorter key.
std::string AppConfigManager::ConfigKey() {
  const AppConfig* settings = AppConfig::Instance();
  if (!settings || settings->ClientConfigKeySeparator.empty() || settings->ClientConfigKeySuffix.empty())
    Logger::LogWarning("[AppConfigManager] The settings carry no configuration key pieces");
  std::string key = ProductCode();
  if (settings) key += settings->ClientConfigKeySeparator;
  key += SDKProxyManager::Get("ProjectId");
  if (settings) key += settings->ClientConfigKeySuffix;
  return key;
}

std::optional<std::string> AppConfigManager::ReadConfigText(const std::vector<uint8_t>& body) {
  const std::string path = ClientConfigZipPath();
  const std::string entry(clientConfigJsonName);
  // An archive from an earlier load may still be mounted from this path, so it is released before
  // the file is replaced.
  config_archive::Unmount(path);
  std::string error;
  if (!WriteFile(path, body, &error)) {
    LogFailure("[AppConfigManager] " + error);
    return std::nullopt;
  }
  if (!config_archive::Mount(path, &error)) {
    LogFailure("[AppConfigManager] Cannot mount the configuration archive: " + error);
    return std::nullopt;
  }
  // ReadEntry below takes only an entry name, not an archive, so this makes sure first that the
  // archive just received holds it.
  if (!config_archive::HoldsEntry(path, entry)) {
    LogFailure("[AppConfigManager] The configuration archive holds no " + entry);
    return std::nullopt;
  }
  auto bytes = config_archive::ReadEntry(entry, &error);
  if (!bytes) {
    LogFailure("[AppConfigManager] Cannot read " + entry + ": " + error);
    return std::nullopt;
  }
  const auto plain = Decrypt(*bytes, ConfigKey());
  return std::string(plain.begin(), plain.end());
}

void AppConfigManager::ApplyReportSwitches() {
  CollectionManager::StartupCollection().SetSwitch(GetIsAllowReportStart());
  CollectionManager::PatchCollection().SetSwitch(GetIsAllowReportPatch());
  CollectionManager::ExceptionCollection().SetSwitch(GetIsAllowReportException());
  CollectionManager::PageEventCollection().SetSwitch(GetIsAllowReportPageEvent());
}

// ---- loading ----

void AppConfigManager::LoadRemoteClientConfig() {
  if (auto* obj = S().s_object.get()) {
    obj->CallByName("LoadRemoteClientCfg");
    return;
  }
  Logger::LogError("[AppConfigManager] LoadRemoteClientConfig before Initialize");
  // The listener is told here too, or a start-up waiting for the outcome would never continue.
  if (S().ClientListener) S().ClientListener->OnLoadRemoteAppCfgFailed("AppConfigManager not initialized");
}

void AppConfigManager::LoadRemoteClientCfg() {
  // A call during a load is dropped without a listener call; the outcome of the running load
  // answers for it.
  if (S().loading) {
    Logger::LogWarning("[AppConfigManager] A configuration load is already under way");
    return;
  }
  StartRoutine(LoadRoutine());
}

namespace {
// The condition LoadRoutine waits on. It refers to the routine's own `request`, which lives in the
// coroutine frame and so stays valid during the wait.
struct RequestDone {
  const std::unique_ptr<WebRequest>& request;
  bool done() const { return request->IsDone(); }
};
}  // namespace

// Servers are asked in turn until one gives a configuration; the listener hears the outcome
// once, after the last server of the list.
engine::Routine AppConfigManager::LoadRoutine() {
  S().loading = true;
  std::unique_ptr<WebRequest> request;
  for (;;) {
    // The time in `v` makes the address change, so a cache keyed by address does not answer with
    // an older archive.
    const std::string url = FixProtocol(NextDomain()) + "/version/" + ProductCode() + "/client/" + S().ChannelCode +
                            "/1/" + std::string(clientConfigPKGName) + "?v=" +
                            std::to_string(TimeUtil::GetCurUnixTime());
    Logger::Log("[AppConfigManager] RemoteConfigUrl:" + url);
    HttpFramePump::Ensure();
    request = WebRequest::Get(url);
    WebRequestUtil::BasicSetup(*request);
    request->SetTimeout(kTimeoutSeconds);
    ReportStep(StartupContants::send_w001);
    request->Send();
    RequestDone done{request};
    co_await done;

    // With three servers, index 2 is the last, as 2 + 1 >= 3. An empty list gives 0 + 1 >= 0, so
    // the loop ends after one try.
    const bool last = S().domainIndex < 0 || static_cast<size_t>(S().domainIndex) + 1 >= Domains().size();
    if (request->Result() != WebRequestResult::Success) {
      auto& failure = CollectionManager::ExceptionCollection();
      failure.ErrorUrl(url);
      failure.ErrorCode(ExceptionErrorCodes::w001);
      failure.ErrorInfo(request->Error());
      failure.Report();
      Logger::LogWarning("[AppConfigManager] The remote configuration from " + url + " failed: " +
                         (request->Error().empty() ? std::string("no reason given") : request->Error()) +
                         (last ? "" : "; asking the next server"));
      if (last) {
        // Cleared before the listener is called, since the listener may start a new load at once
        // and LoadRemoteClientCfg would drop it while the flag is set. After a failure of the last
        // server, that retry begins at the first one again.
        S().loading = false;
        if (S().ClientListener) S().ClientListener->OnLoadRemoteAppCfgFailed(request->Error());
        co_return;
      }
      continue;
    }

    ReportStep(StartupContants::receive_w001);
    // Only a configuration read from this answer counts: an archive without one is this
    // server's failure, even when an earlier load of the process succeeded.
    bool parsed = false;
    if (auto text = ReadConfigText(request->Data())) {
      // Text that does not parse stores null here, after which Config() falls back to the empty
      // configuration.
      S().clientConfig = ClientConfig::FromJson(*text);
      parsed = S().clientConfig != nullptr;
    }
    if (parsed) {
      // Set before the listener is told, so addresses built in the following steps use the new
      // scheme. Any value but "1", a missing one included, means no HTTPS, whatever the built-in
      // setting says.
      S().UseHttps = S().clientConfig->open_https == "1";
      // Reported before the new switches apply, so this step still goes out under the previous
      // ones.
      ReportStep(StartupContants::parse_w001_success);
      ApplyReportSwitches();
      S().loading = false;
      if (S().ClientListener) S().ClientListener->OnLoadRemoteAppCfgSuccess();
      co_return;
    }
    Logger::LogWarning("[AppConfigManager] The answer from " + url + " holds no readable configuration" +
                       (last ? "" : "; asking the next server"));
    if (last) {
      S().loading = false;
      if (S().ClientListener) S().ClientListener->OnLoadRemoteAppCfgFailed("Client Config invalid");
      co_return;
    }
  }
}

// ---- bulletin ----

void AppConfigManager::ShowBulletin() {
  if (auto* obj = S().s_object.get()) {
    obj->CallByName("DoShowBulletin");
    return;
  }
  Logger::LogError("[AppConfigManager] ShowBulletin before Initialize");
  // Ending the bulletin step lets the start-up go on without one.
  if (S().ClientListener) S().ClientListener->OnShowBulletinEnd();
}

std::string AppConfigManager::BulletinUrl() {
  const std::string locale = AppConfig::Instance() ? AppConfig::Instance()->Locale() : std::string();
  return FixProtocol(Config().domain_dyn_conf) + "/GameConfig/" + ProductCode() + "/bulletin/start/" + locale + "/" +
         S().ChannelCode + ".html?v=" + std::to_string(TimeUtil::GetCurUnixTime());
}

// The listener hears exactly one of two calls: OnShowBulletin when the current time lies in the
// period, else OnShowBulletinEnd.
void AppConfigManager::DoShowBulletin() {
  if (GetIsInReviewState() || GetIsInCommendState()) {
    Logger::Log("[AppConfigManager] Inreview, skip bulletin");
  } else {
    ReportStep(StartupContants::before_show_bulletin);
    const std::string& period = Config().bulletin_date;
    const size_t bar = period.find('_');
    // Only a text with exactly one "_" is taken as a period: "a_b" is split, while "a" and "a_b_c"
    // go straight to the end call.
    if (!period.empty() && bar != std::string::npos && period.find('_', bar + 1) == std::string::npos) {
      auto start = TimeUtil::ParseLocalDateTime(std::string_view(period).substr(0, bar));
      auto end = TimeUtil::ParseLocalDateTime(std::string_view(period).substr(bar + 1));
      if (!start || !end) Logger::LogWarning("[AppConfigManager] bulletin_date is not a period: " + period);
      const int64_t now = TimeUtil::GetCurUnixTime();
      // Both bounds are exclusive: for a period from 100 to 200 the bulletin shows from 101 to
      // 199.
      if (start && end && now > TimeUtil::ToUnixTime(*start) && TimeUtil::ToUnixTime(*end) > now) {
        if (S().ClientListener) S().ClientListener->OnShowBulletin(BulletinUrl());
        return;
      }
    }
  }
  if (S().ClientListener) S().ClientListener->OnShowBulletinEnd();
}

// ---- derived switches ----

ResNotifyMode AppConfigManager::GetResNotifyMode() {
  // Missing or non-numeric text counts as 0, which is Never.
  return static_cast<ResNotifyMode>(ParseInt32(Config().res_notify_mode).value_or(0));
}

ResNotifyType AppConfigManager::GetResNotifyType() {
  return static_cast<ResNotifyType>(ParseInt32(Config().res_notify_type).value_or(0));
}

int64_t AppConfigManager::GetResNotifySize() {
  auto kib = ParseInt32(Config().res_notify_size);
  // Widened to 64 bits before multiplying, since 3000000 KiB is 3072000000 bytes, beyond a 32-bit
  // integer. -1 stands for a missing or unreadable size.
  return kib ? int64_t{*kib} * 1024 : -1;
}

// The four report switches are on unless the field is exactly "0", so they are on before any load
// and when the key is missing.
bool AppConfigManager::GetIsAllowReportStart() { return Config().report_start != "0"; }
bool AppConfigManager::GetIsAllowReportPatch() { return Config().report_patch != "0"; }
bool AppConfigManager::GetIsAllowReportException() { return Config().report_exception != "0"; }
bool AppConfigManager::GetIsAllowReportPageEvent() { return Config().report_page_event != "0"; }
// Here the default is off: only "1" switches it on.
bool AppConfigManager::IsPreStatus() { return Config().pre_status == "1"; }
bool AppConfigManager::GetIsInReviewState() { return ListHolds(Config().sh_version_list, AppVersion()); }
bool AppConfigManager::GetIsInCommendState() { return ListHolds(Config().tj_version_list, AppVersion()); }
bool AppConfigManager::GetIsUseReviewUrl() { return Config().review_open_state == "1"; }
// True unless the field is exactly "0", hence also for a missing one.
bool AppConfigManager::GetIsMainLand() { return Config().mainland_status != "0"; }

}  // namespace Tolvane
