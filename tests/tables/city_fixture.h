/*
 * Gives derived tests a table fixture that also records entity bindings, and a helper that fills
 * the constant table with six resource ids. Each binding is appended as an (id, class) pair, so
 * the record keeps call order and repeats. SetUp does not load the constants, so a test that needs
 * them has to call the helper itself.
 */
#pragma once
// Shared set-up of the city and stage table tests: resource constants, a binding recorder.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "tables/entity_binder.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"

namespace tables_test {

// Silver 1001, Wood 1002, Food 1003, Iron 1004, Crystal 1005, DragonCrystal 1006.
inline void LoadResourceConsts() {
  Pellon::TDConstTable::ParseText(TableText({{"Id", "int"}, {"Key", "string"}, {"Value", "string"}})
                                      .Row({"1", "Silver", "1001"})
                                      .Row({"2", "Wood", "1002"})
                                      .Row({"3", "Food", "1003"})
                                      .Row({"4", "Iron", "1004"})
                                      .Row({"5", "Crystal", "1005"})
                                      .Row({"6", "DragonCrystal", "1006"})
                                      .str());
}

class CityTableTest : public TableFixture {
 protected:
  void SetUp() override {
    // An override replaces the base set-up, so it has to be called explicitly.
    TableFixture::SetUp();
    Pellon::EntityBinder::Install(
        [this](int32_t id, Pellon::EntityClass cls) { bindings.emplace_back(id, cls); });
  }
  std::vector<std::pair<int32_t, Pellon::EntityClass>> bindings;
};

}  // namespace tables_test
