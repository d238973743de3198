#pragma once
// Inline table files for tests: header lines from (name, type) pairs, then rows of cells.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/game_event_manager.h"
#include "engine_testing/testing.h"
#include "tables/table_set.h"

namespace tables_test {

class TableText {
 public:
  TableText(std::initializer_list<std::pair<std::string, std::string>> columns) {
    std::string names, types;
    for (auto& [name, type] : columns) {
      names += (names.empty() ? "" : "\t") + name;
      types += (types.empty() ? "" : "\t") + type;
    }
    text_ = names + "\n" + types + "\n" + names + "\n";
  }
  TableText& Row(std::initializer_list<std::string> cells) {
    std::string line;
    for (auto& c : cells) line += (line.empty() ? "" : "\t") + c;
    text_ += line + "\n";
    return *this;
  }
  TableText& Raw(const std::string& text) {
    text_ += text;
    return *this;
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

#ifdef TABLES_WORLD_DIR
// The text of a committed world fixture file ("equip" reads world/equip.txt).
inline std::string WorldTable(const std::string& name) {
  std::ifstream in(std::string(TABLES_WORLD_DIR) + "/" + name + ".txt", std::ios::binary);
  EXPECT_TRUE(in) << "no world file " << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
#endif

// Records TableComplete ("TableComplete:<file>") and OnTableComplete events in order.
inline void RecordTableEvents(std::vector<std::string>& events) {
  for (auto t : {GameEventTypes::TableComplete, GameEventTypes::OnTableComplete})
    GameEventManager::RegisterEvent(t, [&events](GameEventTypes type, const engine::ValueList& args) {
      events.push_back(type == GameEventTypes::OnTableComplete ? std::string("OnTableComplete")
                                                               : "TableComplete:" + args.at(0).ToString());
    });
}

class TableFixture : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RecordTableEvents(events);
  }
  std::vector<std::string> events;
};

}  // namespace tables_test
