#include "tables/td_language_table.h"

#include "core/helper_format.h"
#include "core/helper_parse.h"
#include "core/language_lookup.h"
#include "engine/world.h"

namespace Pellon {
namespace {

struct Store {
  std::unordered_map<std::string, std::shared_ptr<TDLanguage>> cache;
  std::vector<std::shared_ptr<TDLanguage>> list;
};

Store& Data() {
  static Store s;
  return s;
}

// Installed as soon as this table is linked in, so core's texts follow the table.
[[maybe_unused]] const bool kInstalled = (TDLanguageTable::Initialize(), true);

ENGINE_RESET_HOOK(&TDLanguageTable::ResetClassState);

}  // namespace

void TDLanguageTable::Initialize() {
  Tolvane::LanguageLookup::SetProvider([](std::string_view key) { return TDLanguageTable::Get(key); });
}

std::string TDLanguageTable::Get(std::string_view key) {
  if (!Helper::IsConfigStringValid(key)) return {};
  if (auto* row = GetData(key)) return row->Res;
  return std::string(key);
}

std::string TDLanguageTable::GetFormat(std::string_view key, const engine::ValueList& args) {
  std::string text = Get(key);
  if (text.empty()) return text;
  return Helper::SafeFormat(text, args);
}

const TDLanguage* TDLanguageTable::GetData(std::string_view key) {
  auto& cache = Data().cache;
  auto it = cache.find(std::string(key));
  return it == cache.end() ? nullptr : it->second.get();
}

bool TDLanguageTable::HasData(std::string_view key) { return GetData(key) != nullptr; }

int32_t TDLanguageTable::count() { return static_cast<int32_t>(Data().list.size()); }

const std::vector<std::shared_ptr<TDLanguage>>& TDLanguageTable::dataList() { return Data().list; }

void TDLanguageTable::AddRow(std::string id, std::string res) {
  Initialize();
  auto& d = Data();
  auto row = std::make_shared<TDLanguage>();
  row->Id = std::move(id);
  row->Res = std::move(res);
  auto [it, added] = d.cache.try_emplace(row->Id, row);
  if (added) {
    d.list.push_back(row);
  } else {
    for (auto& r : d.list)
      if (r == it->second) r = row;
    it->second = row;
  }
  CompleteRowAdd(*row);
}

void TDLanguageTable::Clear() {
  Data().cache.clear();
  Data().list.clear();
}

void TDLanguageTable::CompleteRowAdd(const TDLanguage&) { Helper::OnLanguageComplete(); }

void TDLanguageTable::ResetClassState() {
  Clear();
  Initialize();
}

}  // namespace Pellon
