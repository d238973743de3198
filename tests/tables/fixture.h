#pragma once
// Inline table files for tests: header lines from (name, type) pairs, then rows of cells.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/current.h"
#include "core/date_format_helper.h"
#include "core/game_event_manager.h"
#include "core/helper_format.h"
#include "core/language_lookup.h"
#include "engine_testing/console_fixture.h"
#include "tables/table_services.h"
#include "tables/table_set.h"
#include "test_support/helper_words.h"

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

template <class Base>
class TableFixtureOn : public Base {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    Base::SetUp();
    RecordTableEvents(events);
  }
  std::vector<std::string> events;
};

// Tables need no scene or frames: the test hands them their services, event bus and the
// helpers' words (before its table set is made).
class TableState : public engine::testing::ConsoleFixture, protected test_support::HelperWords {
 protected:
  GameEventBus bus_;
  Tolvane::CurrentScope<GameEventBus> busScope_{bus_};
  Pellon::TableServices services_;
  Tolvane::CurrentScope<Pellon::TableServices> servicesScope_{services_};
};
class TableFixture : public TableFixtureOn<TableState> {};

}  // namespace tables_test
