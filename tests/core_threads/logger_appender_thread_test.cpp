// Appenders see lines logged on other threads only on the main thread, at the next frame.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/logger.h"
#include "engine_testing/testing.h"

namespace Tolvane {
namespace {

class ThreadCheckingAppender : public IAppender {
 public:
  void DoAppend(LogLevel level, const engine::Value& message) override { Got(level, message.ToString()); }
  void DoAppend(LogLevel level, const engine::Value& message, const engine::EngineObject*) override {
    Got(level, message.ToString());
  }
  void DoAppend(LogLevel level, std::string_view format, const engine::ValueList&) override {
    Got(level, std::string(format));
  }
  void DoAppend(LogLevel level, const engine::EngineObject*, std::string_view format,
                const engine::ValueList&) override {
    Got(level, std::string(format));
  }
  void Close() override {}
  std::string Name() const override { return "checker"; }
  void SetName(std::string) override {}

  // Written only on the main thread, or the test fails.
  std::vector<std::pair<LogLevel, std::string>> lines;
  int offMainThread = 0;

 private:
  void Got(LogLevel level, std::string text) {
    if (!engine::World::IsMainThread()) ++offMainThread;
    lines.emplace_back(level, std::move(text));
  }
};

class LoggerThreadTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    appender = std::make_shared<ThreadCheckingAppender>();
    Logger::AddAppender(appender);
  }
  void TearDown() override {
    Logger::ResetClassState();
    WorldFixture::TearDown();
  }
  std::shared_ptr<ThreadCheckingAppender> appender;
};

TEST_F(LoggerThreadTest, OtherThreadsLinesReachAppendersOnTheMainThreadInOrder) {
  std::thread worker([] {
    Logger::Log("one");
    Logger::LogWarningFormat("two {0}", {engine::Value(2)});
    Logger::LogException(std::make_exception_ptr(std::runtime_error("three")));
  });
  worker.join();
  // The console has them at once; the appender not yet.
  EXPECT_TRUE(console().Has(engine::Channel::Plain, "one"));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "two 2"));
  EXPECT_TRUE(appender->lines.empty());

  Step();
  ASSERT_EQ(appender->lines.size(), 3u);
  EXPECT_EQ(appender->lines[0], std::make_pair(LogLevel::Infomation, std::string("one")));
  EXPECT_EQ(appender->lines[1], std::make_pair(LogLevel::Warning, std::string("two {0}")));
  EXPECT_EQ(appender->lines[2].first, LogLevel::Exception);
  EXPECT_EQ(appender->offMainThread, 0);

  // A main-thread line hands over what waits first.
  std::thread([] { Logger::Log("queued"); }).join();
  Logger::Log("direct");
  ASSERT_EQ(appender->lines.size(), 5u);
  EXPECT_EQ(appender->lines[3].second, "queued");
  EXPECT_EQ(appender->lines[4].second, "direct");
  Step();
  EXPECT_EQ(appender->lines.size(), 5u);
}

TEST_F(LoggerThreadTest, ManyThreadsAtOnceAndABoundedQueue) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1500; ++i) Logger::Log("line");
    });
  for (auto& t : threads) t.join();
  Step();
  ASSERT_EQ(appender->lines.size(), 4096u + 1);
  EXPECT_EQ(appender->lines.back().second, "[Logger] 1904 log lines from other threads dropped");
  EXPECT_EQ(appender->offMainThread, 0);
  EXPECT_EQ(console().Count(engine::Channel::Plain), 6000);
}

}  // namespace
}  // namespace Tolvane
