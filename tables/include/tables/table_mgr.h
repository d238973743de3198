#pragma once
// Loads the config tables at start in two batches through the bundle manager's asynchronous
// loads, stepped by frames: the pre-load list first, then the delay list. Each table parses in
// its load callback; when the delay batch is in, OnTableComplete is raised once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/routine.h"
#include "resources/load_operation.h"
#include "tables/table_config.h"

namespace Pellon {

class TableMgr : public ManagerTemplate<TableMgr> {
  ENGINE_COMPONENT(TableMgr, "Pellon.TableMgr", ManagerTemplate<TableMgr>)

 public:
  static constexpr const char* ROOT = "config";

  float tableReadProgress() const { return m_TableReadProgress; }
  bool isLoading() const { return m_IsLoading; }
  bool isPreLoading() const { return m_IsPreLoading; }

  // Starts the two loading routines; later calls do nothing.
  void Init();

  // A load unfinished this long (unscaled seconds) after its batch was requested is logged
  // and counted finished, so one hung file cannot hold the start-up for ever.
  float loadTimeoutSeconds = 60.0f;

  // Replaces the two lists (tests and tools; the default is the generated registry).
  void SetLists(std::vector<const TDTableMetaData*> preload, std::vector<const TDTableMetaData*> delay);

 protected:
  void InitManager() override {}

 private:
  engine::Routine PreReadAll();
  engine::Routine ReadAll();
  void Load(const std::vector<const TDTableMetaData*>& list);
  void CheckComplete();

  const std::vector<const TDTableMetaData*>& PreList() const;
  const std::vector<const TDTableMetaData*>& DelayList() const;

  float m_TableReadProgress = 0;
  bool m_IsLoading = false;
  bool m_IsPreLoading = true;
  std::vector<std::shared_ptr<Tolvane::LoadOperation>> m_loadOperations;
  std::vector<std::string> m_loadNames;
  std::vector<bool> m_timedOut;
  double m_BatchStart = 0;
  bool m_CustomLists = false;
  bool m_Started = false;
  bool m_DelayBatch = false;  // the batch whose end raises OnTableComplete
  std::vector<const TDTableMetaData*> m_Pre, m_Delay;
};

}  // namespace Pellon
