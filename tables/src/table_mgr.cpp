/*
 * Loads the game's tables in two batches, spread over frames. Init starts both routines; ReadAll
 * waits until PreReadAll has dropped m_IsPreLoading, then loads the delay list. Load requests
 * every table of a list, and CheckComplete polls the requests once a frame until each is finished
 * or timed out. Both batches share the same operation lists and flags, so they must not overlap.
 */
#include "tables/table_mgr.h"

#include <algorithm>
#include <cctype>

#include "core/date_format_helper.h"
#include "core/game_event_manager.h"
#include "core/helper_format.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/world.h"
#include "resources/resource_manager.h"

namespace Pellon {
namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
double Now() { return engine::World::Current().time().unscaledTime(); }
}  // namespace

// The flag, not the content, makes these lists count: empty lists given here still replace those
// of TableConfig. Call it before Init, as the lists are read when each batch starts.
void TableMgr::SetLists(std::vector<const TDTableMetaData*> preload, std::vector<const TDTableMetaData*> delay) {
  m_Pre = std::move(preload);
  m_Delay = std::move(delay);
  m_CustomLists = true;
}

const std::vector<const TDTableMetaData*>& TableMgr::PreList() const {
  return m_CustomLists ? m_Pre : TableConfig::preLoadTableArray();
}
const std::vector<const TDTableMetaData*>& TableMgr::DelayList() const {
  return m_CustomLists ? m_Delay : TableConfig::delayLoadTableArray();
}

void TableMgr::Init() {
  if (m_Started) return;  // one start-up load per process
  m_Started = true;
  // PreReadAll goes first because it raises the flag that ReadAll waits on.
  StartRoutine(PreReadAll());
  StartRoutine(ReadAll());
}

engine::Routine TableMgr::PreReadAll() {
  m_IsLoading = true;
  m_IsPreLoading = true;
  m_TableReadProgress = 0;
  Load(PreList());
  while (m_IsLoading) {
    co_await engine::NextFrame{};
    CheckComplete();
  }
  m_IsLoading = true;  // the delay batch is still to come
  m_IsPreLoading = false;
}

engine::Routine TableMgr::ReadAll() {
  while (m_IsPreLoading) co_await engine::NextFrame{};
  m_TableReadProgress = 0;
  m_DelayBatch = true;
  Load(DelayList());
  while (m_IsLoading) {
    co_await engine::NextFrame{};
    CheckComplete();
  }
}

void TableMgr::Load(const std::vector<const TDTableMetaData*>& list) {
  // Nothing to wait for: the caller's loop ends without a CheckComplete call.
  if (list.empty()) {
    m_IsLoading = false;
    return;
  }
  m_IsLoading = true;
  m_loadOperations.clear();
  m_loadNames.clear();
  // m_timedOut, m_loadOperations and m_loadNames run in parallel, one entry per table at the same
  // index.
  m_timedOut.assign(list.size(), false);
  m_BatchStart = Now();
  for (const TDTableMetaData* meta : list) {
    std::string name = Lower(meta->tableName());
    std::string bundle = Helper::SafeFormat("{0}/{1}", ROOT, name);
    m_loadOperations.push_back(
        Tolvane::ResourceManager::LoadAssetAsync(bundle, name, engine::AssetKind::Text, meta->onParse(), 0));
    // The name keeps its own spelling for the log, while the request uses the lower-case one.
    m_loadNames.push_back(meta->tableName());
  }
  engine::Console::Current().Write(engine::Channel::Plain,
                                   engine::Format("[TableMgr] requested {0} tables", static_cast<int32_t>(list.size())));
}

void TableMgr::CheckComplete() {
  const int32_t n = static_cast<int32_t>(m_loadOperations.size());
  // Recounted from zero on every call, so a finished table is not added twice over several frames.
  int32_t done = 0;
  const bool late = Now() - m_BatchStart > loadTimeoutSeconds;
  for (int32_t i = 0; i < n; ++i) {
    auto& op = m_loadOperations[i];
    if (!op) {
      engine::Console::Current().Write(engine::Channel::Warning, engine::Format("table null index {0}!!!", i));
      ++done;
      continue;
    }
    // m_timedOut keeps the error to one line per table. From then on the table counts as finished,
    // so one stuck load cannot hold up the batch.
    if (!op->IsAllDone() && late && !m_timedOut[i]) {
      m_timedOut[i] = true;
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("[TableMgr] {0}: load timed out after {1} s, counted finished", m_loadNames[i], loadTimeoutSeconds));
    }
    if (op->IsAllDone() || m_timedOut[i]) {
      ++done;
      // With 4 tables of which 3 are finished, the last update gives 0.75.
      m_TableReadProgress = static_cast<float>(done) / static_cast<float>(n);
    }
  }
  if (done != n) return;
  m_IsLoading = false;
  // Reached once all are counted, so timed-out operations are unloaded here too.
  for (auto& op : m_loadOperations) {
    if (!op) continue;
    op->Unload();
    op = nullptr;
  }
  m_loadOperations.clear();
  // Only the delay batch reports skipped rows and raises OnTableComplete; the preload batch ends
  // silently.
  if (m_DelayBatch) {
    m_DelayBatch = false;
    const auto& degraded = TableHelper::Degraded();
    if (!degraded.empty()) {
      std::string names;
      for (auto& [name, rows] : degraded) names += (names.empty() ? "" : ", ") + name + " (" + std::to_string(rows) + ")";
      engine::Console::Current().Write(
          engine::Channel::Warning,
          engine::Format("[TableMgr] {0} tables loaded with skipped rows: {1}", static_cast<int32_t>(degraded.size()), names));
    }
    GameEventManager::RaiseEvent(GameEventTypes::OnTableComplete);
    DateFormatHelper::ReloadLanguage();
  }
}

}  // namespace Pellon
