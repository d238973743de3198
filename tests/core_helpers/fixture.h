#pragma once
// A fresh world per test (manual clock, UTC zone, per-test prefs) with every class-wide state
// of the helpers reset, and counts of console lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/app_config.h"
#include "core/date_format_helper.h"
#include "core/helper_format.h"
#include "core/language_lookup.h"
#include "engine/console.h"
#include "engine_testing/testing.h"
#include "tables/td_language_table.h"
#include "tables/table_set.h"

class HelpersTest : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    console().Clear();
  }

  // Lines of a channel holding the text.
  int Count(engine::Channel channel, std::string_view text) {
    int n = 0;
    for (auto& e : console().entries()) n += e.channel == channel && e.text.find(text) != std::string::npos;
    return n;
  }
  int Lines() { return static_cast<int>(console().entries().size()); }
};
