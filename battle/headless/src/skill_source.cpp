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
  if (setup.tables.empty()) return {};
  Sources& s = TheSources();
  std::lock_guard lock(s.mutex);
  auto it = s.loaded.find(setup.tables);
  if (it != s.loaded.end()) return it->second;
  if (!s.loader) throw setup.Error("tables", "this program reads no table files");
  return s.loaded.emplace(setup.tables, s.loader(setup.tables)).first->second;
}

}  // namespace battle_headless
