#include "battle_headless/skill_source.h"

#include <map>
#include <mutex>

namespace battle_headless {

namespace {

struct Sources {
  std::mutex mutex;
  SkillTableLoader loader;
  std::map<std::filesystem::path, SkillSource> loaded;
};

Sources& TheSources() {
  static Sources s;
  return s;
}

}  // namespace

void SetSkillTableLoader(SkillTableLoader loader) {
  Sources& s = TheSources();
  std::lock_guard lock(s.mutex);
  s.loader = std::move(loader);
}

SkillSource SkillSourceFor(const Setup& setup) {
  Sources& s = TheSources();
  if (setup.resolvedTables) {
    // Sub-skills read the table port directly: install the embedded rows once, before the
    // first battle of this set-up is built.
    std::lock_guard lock(s.mutex);
    if (Quarrin::Tables::skillTable != setup.resolvedTables->table) {
      Quarrin::Tables::skillTable = setup.resolvedTables->table;
      Quarrin::Tables::skillValueTable = setup.resolvedTables->valueTypes;
    }
    return *setup.resolvedTables;
  }
  if (setup.tables.empty()) return {};
  std::lock_guard lock(s.mutex);
  auto it = s.loaded.find(setup.tables);
  if (it != s.loaded.end()) return it->second;
  if (!s.loader) throw setup.Error("tables", "this program reads no table files");
  return s.loaded.emplace(setup.tables, s.loader(setup.tables)).first->second;
}

}  // namespace battle_headless
