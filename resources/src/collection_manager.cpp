/*
 * Turns app events into JSON messages and hands them to SDKProxyManager. Each kind of event has
 * its own collection with a switch kept in the preferences; callers fill its fields, and a report
 * sends them as one event when the switch is on or only logs when it is off. Startup steps are
 * also remembered in a preference, so that one app version sends each step once. The collections
 * are created on first access and live in the state held by ResourceServices, not in globals of
 * their own.
 */
#include "resources/collection_manager.h"

#include <nlohmann/json.hpp>

#include "core/logger.h"
#include "core/startup_contants.h"
#include "core/world_owned.h"
#include "engine/world.h"
#include "resources/resource_services.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/sdk_records.h"

namespace Tolvane {
namespace {

// Looked up on every call instead of being cached, so reads and writes go to the preferences of
// whichever world is current at that moment.
engine::Prefs& Prefs() { return engine::World::Current().prefs(); }

std::string AppVersion() { return engine::World::Current().app().version; }

// Wraps the number as an optional string because event values may be absent, and an absent one has
// its own meaning in Send.
std::optional<std::string> Text(int32_t v) { return std::to_string(v); }

}  // namespace

// ---- BaseCollection ----

void BaseCollection::InitSwitch(bool defaultSwitch, bool immediateEffect) {
  // A stored value wins over the default, and any nonzero number counts as on. The Has test is
  // needed because the fallback 0 would otherwise turn off a collection whose default is on.
  const std::string_view key = GetPrefKey();
  bSwitch = Prefs().Has(key) ? Prefs().Int(key, 0) != 0 : defaultSwitch;
  bImmediateEffect = immediateEffect;
}

void BaseCollection::SetSwitch(bool isOpen) {
  // Without immediate effect, the case for startup steps, the running object keeps its switch and
  // the stored value counts only when InitSwitch next reads it.
  if (bImmediateEffect) bSwitch = isOpen;
  Prefs().Put(GetPrefKey(), isOpen ? 1 : 0);
}

void BaseCollection::Send(std::string_view eventName, const Data& data) {
  // Every event has the same two keys, "eventName" first.
  nlohmann::ordered_json dict = nlohmann::ordered_json::object();
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  // A field without a value is written as null rather than left out, so the receiver still finds
  // its key.
  for (const auto& [key, value] : data) payload[key] = value ? nlohmann::ordered_json(*value) : nullptr;
  dict["eventName"] = std::string(eventName);
  dict["eventData"] = std::move(payload);
  const std::string json = sdkjson::Dump(dict);
  // A dumped object has at least its braces, so an empty string can only mean that serialising
  // failed.
  if (json.empty()) {
    Logger::LogError("[CollectionManager] " + std::string(eventName) + " JSON Serialize error");
    return;
  }
  Logger::LogDebug("[CollectionManager] " + json);
  SDKProxyManager::Send(json);
}

// ---- StartupCollection ----

StartupCollection::StartupCollection() { InitSwitch(true, false); }

void StartupCollection::LoadRecord() {
  // Set before the early returns below, so a missing or outdated record is looked up once and not
  // again on each report.
  loaded_ = true;
  s_eventsRecorded.clear();
  const auto key = CollectionPrefKeys::prefs_record_collection_step;
  if (!Prefs().Has(key)) return;
  const std::string stored = Prefs().String(key, "");
  Logger::Log("[CollectionManager] StartupCollection Recorded Events:" + stored);
  std::vector<std::string> pieces;
  size_t start = 0;
  // Splits at the bars and skips empty pieces: "1.2|100||101" gives "1.2", "100" and "101". At the
  // end of the text bar equals start, nothing is added, and start moves past the size, which ends
  // the loop.
  while (start <= stored.size()) {
    size_t bar = stored.find('|', start);
    if (bar == std::string::npos) bar = stored.size();
    if (bar > start) pieces.push_back(stored.substr(start, bar - start));
    start = bar + 1;
  }
  // The first piece is the version that wrote the record. Under any other version the list stays
  // empty, so all steps are reported afresh after an update.
  if (pieces.empty() || pieces.front() != AppVersion()) return;
  s_eventsRecorded.assign(pieces.begin() + 1, pieces.end());
}

void StartupCollection::Report(int32_t eventId) {
  const std::string id = std::to_string(eventId);
  // Every step shows on the console by id and name; whether telemetry hears of it is a detail.
  const char* name = StartupContants::Name(eventId);
  Logger::Log("[Startup] step " + id + (*name ? std::string(" ") + name : std::string()));
  if (!bSwitch) {
    Logger::Log("[CollectionManager] StartupCollection switch off, report skipped:" + id);
    return;
  }
  if (!loaded_) LoadRecord();
  for (const auto& sent : s_eventsRecorded)
    if (sent == id) {
      Logger::LogDebug("[CollectionManager] StartupCollection already sended, report skipped:" + id);
      return;
    }
  // Stored before sending, so a step counts as reported whatever becomes of the message, and a
  // restart does not send it twice.
  s_eventsRecorded.push_back(id);
  std::string record = AppVersion();
  // Rebuilds the whole record in the form LoadRecord splits: version "1.2" with steps 100 and 101
  // becomes "1.2|100|101".
  for (const auto& sent : s_eventsRecorded) record += "|" + sent;
  Prefs().Put(CollectionPrefKeys::prefs_record_collection_step, record);
  Send(ProxyEvent::SDK_COLLECT_STARTUP, {{"eventId", id}});
}

// ---- PatchCollection ----

PatchCollection::PatchCollection() { InitSwitch(false, true); }

void PatchCollection::Report(int32_t processState) {
  if (!bSwitch) {
    Logger::Log("[CollectionManager] PatchCollection switch off, report skipped:" + std::to_string(processState));
    return;
  }
  Send(ProxyEvent::SDK_COLLECT_PATCH, {{"eventType", Text(s_event_type)},
                                       {"processState", Text(processState)},
                                       {"patchId", s_patch_id},
                                       {"url", s_url},
                                       {"extraParams", s_extra_param}});
  // Only the extra parameters belong to a single report; event type, patch id and URL stay set for
  // the next state of the same patch.
  s_extra_param.clear();
}

// ---- ExceptionCollection ----

ExceptionCollection::ExceptionCollection() { InitSwitch(true, true); }

void ExceptionCollection::Report() {
  if (!bSwitch) {
    Logger::Log("[CollectionManager] ExceptionCollection switch off, report skipped");
    return;
  }
  Send(ProxyEvent::SDK_COLLECT_EXCEPTION,
       {{"errorCode", Text(s_errorcode)}, {"errorInfo", s_errorinfo}, {"errorUrl", s_errorurl}});
  // Everything is reset, so the next exception cannot carry details of this one. With the switch
  // off this is not reached and the fields keep their values.
  s_errorcode = 0;
  s_errorinfo.clear();
  s_errorurl.clear();
}

// ---- PageEventCollection ----

PageEventCollection::PageEventCollection() { InitSwitch(false, true); }

void PageEventCollection::Report() {
  if (!bSwitch) {
    Logger::Log("[CollectionManager] PageEventCollection switch off, report skipped");
    return;
  }
  Send(ProxyEvent::SDK_COLLECT_PAGE, {{"modleID", std::string("game")},
                                      {"pagesID", s_pages_id},
                                      {"buttonID", s_button_id},
                                      {"extraParams", s_extra_param},
                                      {"ppi", s_ppi},
                                      {"au", s_au}});
  // Page and button must be set anew for each event, or the next one carries empty strings. The
  // extra parameters, ppi and au are kept.
  s_pages_id = std::string();
  s_button_id = std::string();
}

// ---- FullCollection ----

FullCollection::FullCollection() { InitSwitch(false, true); }

void FullCollection::Report() {
  if (!bSwitch) {
    Logger::Log("[CollectionManager] FullCollection switch off, report skipped");
    return;
  }
  Send(ProxyEvent::SDK_COLLECT_FULL, {{"moduleId", s_module_id},
                                      {"pageId", s_page_id},
                                      {"buttonId", s_button_id},
                                      {"extraParams", s_extra_param}});
  // Unlike a page event, nothing carries over here, the extra parameters included.
  s_module_id = std::string();
  s_page_id = std::string();
  s_button_id = std::string();
  s_extra_param = std::string();
}

// ---- CollectionManager ----

template <class T>
static T& Made(std::unique_ptr<T>& slot) {
  // The constructor reads the stored switch, so a preference changed before the first access still
  // counts.
  if (!slot) slot = std::make_unique<T>();
  return *slot;
}

CollectionManager::State& CollectionManager::S() { return CurrentOrWorld<ResourceServices>().collections; }

Tolvane::StartupCollection& CollectionManager::StartupCollection() { return Made(S().m_StartupCollection); }
Tolvane::PatchCollection& CollectionManager::PatchCollection() { return Made(S().m_PatchCollection); }
Tolvane::ExceptionCollection& CollectionManager::ExceptionCollection() { return Made(S().m_ExceptionCollection); }
Tolvane::PageEventCollection& CollectionManager::PageEventCollection() { return Made(S().m_PageEventCollection); }
Tolvane::FullCollection& CollectionManager::FullCollection() { return Made(S().m_FullCollection); }

}  // namespace Tolvane
