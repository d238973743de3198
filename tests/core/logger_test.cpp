#include "core/logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Tolvane {
namespace {

struct Recorded {
  LogLevel level;
  std::string message;
  std::string format;
  size_t argCount = 0;
  bool exceptionPayload = false;
};

class RecordingAppender : public IAppender {
 public:
  explicit RecordingAppender(std::string name) : name_(std::move(name)) {}
  void DoAppend(LogLevel level, const engine::Value& message) override {
    got.push_back({level, message.ToString(), {}, 0, message.Is<std::exception_ptr>()});
  }
  void DoAppend(LogLevel level, const engine::Value& message, const engine::EngineObject*) override {
    DoAppend(level, message);
  }
  void DoAppend(LogLevel level, std::string_view format, const engine::ValueList& args) override {
    got.push_back({level, {}, std::string(format), args.size(), false});
  }
  void DoAppend(LogLevel level, const engine::EngineObject*, std::string_view format,
                const engine::ValueList& args) override {
    DoAppend(level, format, args);
  }
  void Close() override { ++closed; }
  std::string Name() const override { return name_; }
  void SetName(std::string n) override { name_ = std::move(n); }

  std::vector<Recorded> got;
  int closed = 0;

 private:
  std::string name_;
};

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_.SetEchoToStderr(false);
    engine::Console::SetCurrent(&console_);
    console_.AddSink([this](const engine::ConsoleEntry& e) { entries_.push_back(e); });
  }
  void TearDown() override {
    Logger::ResetClassState();
    engine::Console::SetCurrent(nullptr);
    Debugger::EnableLog = true;
  }
  engine::Console console_;
  std::vector<engine::ConsoleEntry> entries_;
};

TEST_F(LoggerTest, ConsoleOnlyWithoutAppenders) {
  Logger::Log("[X] a");
  Logger::LogWarning("[X] b");
  Logger::LogError("[X] c");
  ASSERT_EQ(entries_.size(), 3u);
  EXPECT_EQ(entries_[0].channel, engine::Channel::Plain);
  EXPECT_EQ(entries_[0].text, "[X] a");
  EXPECT_EQ(entries_[1].channel, engine::Channel::Warning);
  EXPECT_EQ(entries_[2].channel, engine::Channel::Error);
  EXPECT_EQ(Logger::attachable(), nullptr);
}

TEST_F(LoggerTest, AppenderListLifecycle) {
  auto a = std::make_shared<RecordingAppender>("a");
  Logger::AddAppender(a);
  Logger::AddAppender(a);
  Logger::Log("once");
  ASSERT_EQ(a->got.size(), 1u);
  EXPECT_EQ(a->got[0].level, LogLevel::Infomation);

  Logger::RemoveAppender("nobody", true);
  EXPECT_EQ(a->closed, 0);
  ASSERT_NE(Logger::attachable(), nullptr);
  EXPECT_EQ(Logger::attachable()->GetAppender("a"), a);

  Logger::RemoveAppender(a, false);
  EXPECT_EQ(Logger::attachable()->appenders(), nullptr);
  EXPECT_EQ(Logger::attachable()->GetAppender("a"), nullptr);
  Logger::Log("console only");
  EXPECT_EQ(a->got.size(), 1u);

  auto b = std::make_shared<RecordingAppender>("b");
  Logger::AddAppender(a);
  Logger::AddAppender(b);
  Logger::RemoveAllAppenders(false);
  EXPECT_EQ(a->closed + b->closed, 0);
  Logger::AddAppender(a);
  Logger::RemoveAllAppenders(true);
  EXPECT_EQ(a->closed, 1);
}

TEST_F(LoggerTest, FormatGoesFormattedToConsoleAndRawToAppenders) {
  auto a = std::make_shared<RecordingAppender>("a");
  Logger::AddAppender(a);
  Logger::LogWarningFormat("[X] value {0}", {engine::Value(int32_t{7})});
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].text, "[X] value 7");
  ASSERT_EQ(a->got.size(), 1u);
  EXPECT_EQ(a->got[0].level, LogLevel::Warning);
  EXPECT_EQ(a->got[0].format, "[X] value {0}");
  EXPECT_EQ(a->got[0].argCount, 1u);
}

TEST_F(LoggerTest, ExceptionReachesAppendersAsItself) {
  auto a = std::make_shared<RecordingAppender>("a");
  Logger::AddAppender(a);
  Logger::LogException(std::make_exception_ptr(std::runtime_error("boom")));
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].channel, engine::Channel::Exception);
  EXPECT_EQ(entries_[0].text, "boom");  // the message alone, no exception type
  ASSERT_EQ(a->got.size(), 1u);
  EXPECT_EQ(a->got[0].level, LogLevel::Exception);
  EXPECT_TRUE(a->got[0].exceptionPayload);
}

TEST_F(LoggerTest, AnExceptionWithoutAMessageIsNamedByItsType) {
  Logger::LogException(std::make_exception_ptr(std::runtime_error("")));
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].text, "std::runtime_error");
}

TEST_F(LoggerTest, AssertionsAndSwitches) {
  Logger::Assert(false, engine::Value("never"));
  Logger::LogAssertion("never");
  EXPECT_TRUE(entries_.empty());
  QV_DEBUG("debug line");
  EXPECT_EQ(entries_.size(), Logger::kDebugEnabled ? 1u : 0u);
  entries_.clear();
  Debugger::EnableLog = false;
  Debugger::LogError("hidden");
  EXPECT_TRUE(entries_.empty());
  Debugger::EnableLog = true;
  Debugger::LogError("shown");
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].channel, engine::Channel::Error);
}

}  // namespace
}  // namespace Tolvane
