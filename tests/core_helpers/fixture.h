#pragma once
// Helpers that need no scene, clock or prefs, with counts of console lines: no world, and the
// helpers' own state (amount units, date words, the language port, tables) lives in the test.
// HelpersTest (world_fixture.h) gives a fresh world instead.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/app_config.h"
#include "core/current.h"
#include "core/date_format_helper.h"
#include "core/helper_format.h"
#include "core/language_lookup.h"
#include "engine/console.h"
#include "engine_testing/console_fixture.h"
#include "tables/td_language_table.h"
#include "tables/table_set.h"
#include "test_support/helper_words.h"

template <class Base>
class HelpersBase : public Base {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

  // Lines of a channel holding the text.
  int Count(engine::Channel channel, std::string_view text) {
    int n = 0;
    for (auto& e : this->console().entries())
      n += e.channel == channel && e.text.find(text) != std::string::npos;
    return n;
  }
  int Lines() { return static_cast<int>(this->console().entries().size()); }
};

// What the helpers keep per client, handed in by the test (before its table set is made).
class HelperState : public engine::testing::ConsoleFixture, protected test_support::HelperWords {};

class PlainHelpersTest : public HelpersBase<HelperState> {};

