#include "core/logger.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/format.h"
#include "engine/world.h"

namespace Tolvane {
namespace {

using engine::Channel;
using engine::Console;

std::unique_ptr<AppenderAttachable>& Attachable() {
  static std::unique_ptr<AppenderAttachable> a;
  return a;
}

// Appenders come from single-threaded callers (the scripts), so they are called on the main
// thread only: lines logged on other threads wait here and are handed over at the next frame.
struct QueuedLine {
  LogLevel level;
  bool formatted;
  engine::Value message;
  std::string format;
  engine::ValueList args;
};

struct AppendQueue {
  static constexpr size_t kMaxLines = 4096;
  std::mutex mutex;
  std::vector<QueuedLine> lines;
  size_t dropped = 0;
  bool drainPosted = false;
  std::atomic<bool> pending{false};  // lines or a drop count wait
  std::atomic<bool> hasAppenders{false};
};

AppendQueue& Queue() {
  static AppendQueue q;
  return q;
}

void SyncHasAppenders() {
  auto& a = Attachable();
  Queue().hasAppenders = a && a->appenders() && !a->appenders()->empty();
}

// The live world when called off its main thread, else null.
engine::World* OffMainThread() {
  engine::World* world = engine::World::TryCurrent();
  return world && !engine::World::IsMainThread() ? world : nullptr;
}

void Enqueue(engine::World& world, QueuedLine&& line) {
  auto& q = Queue();
  if (!q.hasAppenders) return;
  bool post = false;
  {
    std::lock_guard lock(q.mutex);
    if (q.lines.size() >= AppendQueue::kMaxLines) ++q.dropped;
    else q.lines.push_back(std::move(line));
    q.pending = true;
    post = !q.drainPosted;
    q.drainPosted = true;
  }
  if (post) world.Post([] { Logger::DrainQueuedAppends(); });
}

void AppendNow(const QueuedLine& line) {
  auto& a = Attachable();
  if (!a) return;
  if (line.formatted) a->AppendLoopOnAppenders(line.level, line.format, line.args);
  else a->AppendLoopOnAppenders(line.level, line.message);
}

void Plain(Channel ch, LogLevel level, const engine::Value& message, const engine::EngineObject* context) {
  Console::Current().Write(ch, message.ToString(), context);
  // The context object is not handed across threads: it may be gone by the next frame.
  if (auto* world = OffMainThread()) return Enqueue(*world, {level, false, message, {}, {}});
  Logger::DrainQueuedAppends();
  if (auto& a = Attachable()) {
    if (context) a->AppendLoopOnAppenders(level, message, context);
    else a->AppendLoopOnAppenders(level, message);
  }
}

void Formatted(Channel ch, LogLevel level, const engine::EngineObject* context, std::string_view format,
               const engine::ValueList& args) {
  Console::Current().WriteFormat(ch, format, args, context);
  if (auto* world = OffMainThread()) return Enqueue(*world, {level, true, {}, std::string(format), args});
  Logger::DrainQueuedAppends();
  if (auto& a = Attachable()) {
    if (context) a->AppendLoopOnAppenders(level, context, format, args);
    else a->AppendLoopOnAppenders(level, format, args);
  }
}

}  // namespace

void Logger::DrainQueuedAppends() {
  auto& q = Queue();
  if (!q.pending) return;
  std::vector<QueuedLine> lines;
  size_t dropped = 0;
  {
    std::lock_guard lock(q.mutex);
    lines.swap(q.lines);
    dropped = std::exchange(q.dropped, 0);
    q.pending = false;
    q.drainPosted = false;
  }
  for (const auto& line : lines) AppendNow(line);
  if (dropped > 0)
    AppendNow({LogLevel::Warning, false,
               engine::Value("[Logger] " + std::to_string(dropped) + " log lines from other threads dropped"),
               {}, {}});
}

std::string DescribeException(std::exception_ptr e) {
  if (!e) return "null exception";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    // The message is what a reader can act on; the type only when there is no message.
    if (ex.what() && *ex.what()) return ex.what();
    int status = 0;
    const char* mangled = typeid(ex).name();
    char* dem = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && dem ? dem : mangled;
    std::free(dem);
    return name;
  } catch (...) {
    return "unknown exception";
  }
}

// ---- AppenderAttachable ----

void AppenderAttachable::AddAppender(const AppenderPtr& appender) {
  if (!appender) return;
  if (!m_AppenderList) m_AppenderList = std::make_unique<std::vector<AppenderPtr>>();
  if (std::find(m_AppenderList->begin(), m_AppenderList->end(), appender) == m_AppenderList->end())
    m_AppenderList->push_back(appender);
}

AppenderPtr AppenderAttachable::GetAppender(std::string_view appenderName) const {
  if (!m_AppenderList) return nullptr;
  for (auto& a : *m_AppenderList)
    if (a->Name() == appenderName) return a;
  return nullptr;
}

void AppenderAttachable::RemoveAppender(const AppenderPtr& appender, bool close) {
  if (!appender || !m_AppenderList) return;
  if (close) appender->Close();
  auto it = std::find(m_AppenderList->begin(), m_AppenderList->end(), appender);
  if (it != m_AppenderList->end()) m_AppenderList->erase(it);
  if (m_AppenderList->empty()) m_AppenderList.reset();
}

void AppenderAttachable::RemoveAppender(std::string_view appenderName, bool close) {
  RemoveAppender(GetAppender(appenderName), close);
}

void AppenderAttachable::RemoveAllAppenders(bool close) {
  if (!m_AppenderList) return;
  if (close)
    for (auto& a : *m_AppenderList) a->Close();
  m_AppenderList.reset();
}

// Loops walk a copy: an appender may remove itself while it is called.
void AppenderAttachable::AppendLoopOnAppenders(LogLevel level, const engine::Value& message) {
  if (!m_AppenderList) return;
  auto list = *m_AppenderList;
  for (auto& a : list) a->DoAppend(level, message);
}
void AppenderAttachable::AppendLoopOnAppenders(LogLevel level, const engine::Value& message,
                                               const engine::EngineObject* context) {
  if (!m_AppenderList) return;
  auto list = *m_AppenderList;
  for (auto& a : list) a->DoAppend(level, message, context);
}
void AppenderAttachable::AppendLoopOnAppenders(LogLevel level, std::string_view format, const engine::ValueList& args) {
  if (!m_AppenderList) return;
  auto list = *m_AppenderList;
  for (auto& a : list) a->DoAppend(level, format, args);
}
void AppenderAttachable::AppendLoopOnAppenders(LogLevel level, const engine::EngineObject* context,
                                               std::string_view format, const engine::ValueList& args) {
  if (!m_AppenderList) return;
  auto list = *m_AppenderList;
  for (auto& a : list) a->DoAppend(level, context, format, args);
}

// ---- Logger ----

void Logger::LogDebug(const engine::Value& message, const engine::EngineObject* context) {
  if constexpr (kDebugEnabled) Plain(Channel::Plain, LogLevel::Debug, message, context);
}
void Logger::LogDebugFormat(std::string_view format, const engine::ValueList& args) {
  if constexpr (kDebugEnabled) Formatted(Channel::Plain, LogLevel::Debug, nullptr, format, args);
}
void Logger::LogDebugFormat(const engine::EngineObject* context, std::string_view format, const engine::ValueList& args) {
  if constexpr (kDebugEnabled) Formatted(Channel::Plain, LogLevel::Debug, context, format, args);
}

#define QV_LOGGER_GROUP(NAME, SWITCH_ON, CHANNEL, LEVEL)                                               \
  void Logger::NAME(const engine::Value& message, const engine::EngineObject* context) {             \
    if (SWITCH_ON) Plain(CHANNEL, LEVEL, message, context);                                           \
  }                                                                                                  \
  void Logger::NAME##Format(std::string_view format, const engine::ValueList& args) {                \
    if (SWITCH_ON) Formatted(CHANNEL, LEVEL, nullptr, format, args);                                  \
  }                                                                                                  \
  void Logger::NAME##Format(const engine::EngineObject* context, std::string_view format,             \
                            const engine::ValueList& args) {                                         \
    if (SWITCH_ON) Formatted(CHANNEL, LEVEL, context, format, args);                                  \
  }

#ifdef QV_LOG_INFO
#define QV_INFO_ON true
#else
#define QV_INFO_ON false
#endif
#ifdef QV_LOG_WARNING
#define QV_WARNING_ON true
#else
#define QV_WARNING_ON false
#endif
#ifdef QV_LOG_ERROR
#define QV_ERROR_ON true
#else
#define QV_ERROR_ON false
#endif

QV_LOGGER_GROUP(Log, QV_INFO_ON, Channel::Plain, LogLevel::Infomation)
QV_LOGGER_GROUP(LogWarning, QV_WARNING_ON, Channel::Warning, LogLevel::Warning)
QV_LOGGER_GROUP(LogError, QV_ERROR_ON, Channel::Error, LogLevel::Error)

void Logger::LogException(std::exception_ptr exception, const engine::EngineObject* context) {
#ifdef QV_LOG_EXCEPTION
  Console::Current().Write(Channel::Exception, DescribeException(exception), context);
  auto boxed = engine::Value::Payload(std::make_shared<std::exception_ptr>(exception));
  if (auto* world = OffMainThread()) return Enqueue(*world, {LogLevel::Exception, false, boxed, {}, {}});
  DrainQueuedAppends();
  if (auto& a = Attachable()) {
    if (context) a->AppendLoopOnAppenders(LogLevel::Exception, boxed, context);
    else a->AppendLoopOnAppenders(LogLevel::Exception, boxed);
  }
#else
  (void)exception;
  (void)context;
#endif
}

void Logger::AddAppender(const AppenderPtr& appender) {
  auto& a = Attachable();
  if (!a) a = std::make_unique<AppenderAttachable>();
  a->AddAppender(appender);
  SyncHasAppenders();
}
void Logger::RemoveAppender(const AppenderPtr& appender, bool close) {
  if (auto& a = Attachable()) a->RemoveAppender(appender, close);
  SyncHasAppenders();
}
void Logger::RemoveAppender(std::string_view appenderName, bool close) {
  if (auto& a = Attachable()) a->RemoveAppender(appenderName, close);
  SyncHasAppenders();
}
void Logger::RemoveAllAppenders(bool close) {
  if (auto& a = Attachable()) a->RemoveAllAppenders(close);
  SyncHasAppenders();
}
AppenderAttachable* Logger::attachable() { return Attachable().get(); }
void Logger::ResetClassState() {
  Attachable().reset();
  auto& q = Queue();
  std::lock_guard lock(q.mutex);
  q.lines.clear();
  q.dropped = 0;
  q.drainPosted = false;
  q.pending = false;
  q.hasAppenders = false;
}

// ---- Debugger ----

void Debugger::Log(std::string_view message, const engine::EngineObject* context) {
  if (EnableLog) Console::Current().Write(Channel::Plain, message, context);
}
void Debugger::LogWarning(std::string_view message, const engine::EngineObject* context) {
  if (EnableLog) Console::Current().Write(Channel::Warning, message, context);
}
void Debugger::LogError(std::string_view message, const engine::EngineObject* context) {
  if (EnableLog) Console::Current().Write(Channel::Error, message, context);
}

}  // namespace Tolvane
