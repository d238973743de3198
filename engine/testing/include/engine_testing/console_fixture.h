#pragma once
// For tests of one class that needs no scene, frames or world: a console of the test's own,
// installed as the program's console while the test runs, with a capture on it. The class's
// state is handed in by the test (a CurrentScope over a local instance, or a constructor
// argument), so nothing outlives the test.
//
//   class ParseTest : public engine::testing::ConsoleFixture {};
//   TEST_F(ParseTest, WarnsOnce) { ...; EXPECT_TRUE(console().Has(engine::Channel::Warning, "x")); }
#include <cstdlib>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/console.h"
#include "engine_testing/testing.h"

namespace engine::testing {

class ConsoleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* echo = std::getenv("GC_ECHO_CONSOLE");
    console_.SetEchoToStderr(echo && std::string_view(echo) == "1");
    Console::SetCurrent(&console_);
    capture_ = std::make_unique<ConsoleCapture>(console_);
  }
  void TearDown() override {
    Console::SetCurrent(nullptr);
    capture_.reset();
  }

  ConsoleCapture& console() { return *capture_; }

 private:
  Console console_;
  std::unique_ptr<ConsoleCapture> capture_;
};

}  // namespace engine::testing
