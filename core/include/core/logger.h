#pragma once
// The framework's static logging front. Each call writes the message unchanged to the engine
// console and then hands it, with its level, to every registered appender.
//
// Log groups exist only when their switch is defined (QV_LOG_DEBUG, QV_LOG_INFO,
// QV_LOG_WARNING, QV_LOG_ERROR, QV_LOG_EXCEPTION); a group that is off compiles to nothing.
// Use the QV_DEBUG(...) macro for debug lines: with the switch off the arguments are not
// evaluated either. Callable from any thread. Appenders are called on the main thread only: a
// line logged on another thread reaches the console at once and the appenders at the start of
// the next frame (without its context object; at most 4096 lines wait, the rest are counted and
// reported). Appenders are added and removed on the main thread.
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/value.h"

namespace engine {
class EngineObject;
}

namespace Tolvane {

enum class LogLevel : int32_t { None = 0, Debug = 1, Infomation = 2, Warning = 3, Error = 4, Exception = 5 };

// A pluggable log sink (supplied by outside callers such as the scripts).
class IAppender {
 public:
  virtual ~IAppender() = default;
  virtual void DoAppend(LogLevel level, const engine::Value& message) = 0;
  virtual void DoAppend(LogLevel level, const engine::Value& message, const engine::EngineObject* context) = 0;
  virtual void DoAppend(LogLevel level, std::string_view format, const engine::ValueList& args) = 0;
  virtual void DoAppend(LogLevel level, const engine::EngineObject* context, std::string_view format,
                        const engine::ValueList& args) = 0;
  virtual void Close() = 0;
  virtual std::string Name() const = 0;
  virtual void SetName(std::string name) = 0;
};

using AppenderPtr = std::shared_ptr<IAppender>;

class AppenderAttachable {
 public:
  void AddAppender(const AppenderPtr& appender);
  AppenderPtr GetAppender(std::string_view appenderName) const;
  void RemoveAppender(const AppenderPtr& appender, bool close);
  void RemoveAppender(std::string_view appenderName, bool close);
  void RemoveAllAppenders(bool close);

  void AppendLoopOnAppenders(LogLevel level, const engine::Value& message);
  void AppendLoopOnAppenders(LogLevel level, const engine::Value& message, const engine::EngineObject* context);
  void AppendLoopOnAppenders(LogLevel level, std::string_view format, const engine::ValueList& args);
  void AppendLoopOnAppenders(LogLevel level, const engine::EngineObject* context, std::string_view format,
                             const engine::ValueList& args);

  // Null until the first addition, dropped again when the last appender goes.
  const std::vector<AppenderPtr>* appenders() const { return m_AppenderList.get(); }

 private:
  std::unique_ptr<std::vector<AppenderPtr>> m_AppenderList;
};

class Logger {
 public:
  Logger() = delete;

#ifdef QV_LOG_DEBUG
  static constexpr bool kDebugEnabled = true;
#else
  static constexpr bool kDebugEnabled = false;
#endif

  static void LogDebug(const engine::Value& message, const engine::EngineObject* context = nullptr);
  static void LogDebugFormat(std::string_view format, const engine::ValueList& args);
  static void LogDebugFormat(const engine::EngineObject* context, std::string_view format,
                             const engine::ValueList& args);

  static void Log(const engine::Value& message, const engine::EngineObject* context = nullptr);
  static void LogFormat(std::string_view format, const engine::ValueList& args);
  static void LogFormat(const engine::EngineObject* context, std::string_view format, const engine::ValueList& args);

  static void LogWarning(const engine::Value& message, const engine::EngineObject* context = nullptr);
  static void LogWarningFormat(std::string_view format, const engine::ValueList& args);
  static void LogWarningFormat(const engine::EngineObject* context, std::string_view format,
                               const engine::ValueList& args);

  static void LogError(const engine::Value& message, const engine::EngineObject* context = nullptr);
  static void LogErrorFormat(std::string_view format, const engine::ValueList& args);
  static void LogErrorFormat(const engine::EngineObject* context, std::string_view format,
                             const engine::ValueList& args);

  // The console gets "<type>: <what>"; appenders get the exception itself, boxed as a
  // std::exception_ptr payload.
  static void LogException(std::exception_ptr exception, const engine::EngineObject* context = nullptr);

  // Assertions are off in this configuration: they do nothing, whatever the condition.
  static void Assert(bool, const engine::EngineObject* = nullptr) {}
  static void Assert(bool, const engine::Value&, const engine::EngineObject* = nullptr) {}
  static void AssertFormat(bool, const engine::EngineObject*, std::string_view, const engine::ValueList&) {}
  static void LogAssertion(const engine::Value&, const engine::EngineObject* = nullptr) {}
  static void LogAssertionFormat(std::string_view, const engine::ValueList&) {}
  static void LogAssertionFormat(const engine::EngineObject*, std::string_view, const engine::ValueList&) {}

  static void AddAppender(const AppenderPtr& appender);
  static void RemoveAppender(const AppenderPtr& appender, bool close);
  static void RemoveAppender(std::string_view appenderName, bool close);
  static void RemoveAllAppenders(bool close);
  static AppenderAttachable* attachable();

  // Hands the lines queued on other threads to the appenders (main thread; the frame does this).
  static void DrainQueuedAppends();

  // Forgets the appender list and the queue (world teardown, so each test starts clean).
  static void ResetClassState();
};

// A smaller front with one run-time switch and no appenders.
class Debugger {
 public:
  Debugger() = delete;
  static inline std::atomic<bool> EnableLog{true};
  static void Log(std::string_view message, const engine::EngineObject* context = nullptr);
  static void LogWarning(std::string_view message, const engine::EngineObject* context = nullptr);
  static void LogError(std::string_view message, const engine::EngineObject* context = nullptr);
};

// The message of the exception inside `e`; its demangled type name when the message is empty.
std::string DescribeException(std::exception_ptr e);

}  // namespace Tolvane

#ifdef QV_LOG_DEBUG
#define QV_DEBUG(...) ::Tolvane::Logger::LogDebug(__VA_ARGS__)
#define QV_DEBUG_FORMAT(...) ::Tolvane::Logger::LogDebugFormat(__VA_ARGS__)
#else
#define QV_DEBUG(...) ((void)0)
#define QV_DEBUG_FORMAT(...) ((void)0)
#endif
