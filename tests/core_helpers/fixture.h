#pragma once
// Resets every class-wide state the helpers keep and records console lines.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_config.h"
#include "core/date_format_helper.h"
#include "core/helper_format.h"
#include "core/language_lookup.h"
#include "engine/console.h"
#include "tables/td_language_table.h"

class HelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    auto& console = engine::Console::Current();
    console.SetEchoToStderr(false);
    sink_ = console.AddSink([this](const engine::ConsoleEntry& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back({e.channel, e.text});
    });
  }
  void TearDown() override {
    engine::Console::Current().RemoveSink(sink_);
    Reset();
  }

  static void Reset() {
    Tolvane::AppConfig::ResetClassState();
    DateFormatHelper::ResetClassState();
    Helper::ResetFormatState();
    Tolvane::LanguageLookup::ResetClassState();
    Pellon::TDLanguageTable::ResetClassState();
  }

  // Lines of a channel holding the text.
  int Count(engine::Channel channel, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (auto& l : lines_) n += l.first == channel && l.second.find(text) != std::string::npos;
    return n;
  }
  int Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(lines_.size());
  }

 private:
  engine::Console::SinkId sink_ = 0;
  std::mutex mutex_;
  std::vector<std::pair<engine::Channel, std::string>> lines_;
};
