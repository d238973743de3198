/*
 * Implements the messaging base of the pattern classes. An observer turns a method name into a
 * call on its context and caches it, a notifier reaches its facade through its key, and a macro
 * command runs its sub-commands in turn. Objects are made from a script class where the app domain
 * has one, and from the compiled type otherwise.
 */
#include <cctype>

#include "core/core_services.h"
#include "core/world_owned.h"

#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "core/mvc/commands.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "core/mvc/notification.h"
#include "core/mvc/observer.h"
#include "core/mvc/proxy.h"

namespace Mevric {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y && std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// The default knows no methods; the empty call it returns is what makes NotifyObserver log an
// error.
NotifyCall Object::FindNotifyMethod(std::string_view /*method*/) { return {}; }

namespace Extend {

bool MevricAppDomain::IsScriptClass(const Type& type) {
  return S().appdomain && type && S().appdomain->HasClass(type.FullName());
}

std::shared_ptr<Object> MevricAppDomain::CreateObject(const Type& type, std::string_view baseFullName) {
  // A script class wins over a compiled one with the same full name. The base name matters only on
  // the script path.
  if (IsScriptClass(type)) return S().appdomain->CreateInstance(type.FullName(), baseFullName);
  return type.CreateCompiled();
}

}  // namespace Extend

namespace Patterns {

std::string Notification::ToString() const {
  return "Notification Name: " + m_name + "\nBody:" + (m_body.IsNone() ? std::string("null") : m_body.ToString());
}

// ---- Observer ----

Observer::Observer(std::string notifyMethod, std::shared_ptr<Object> notifyContext)
    : m_notifyMethod(std::move(notifyMethod)) {
  SetNotifyContext(std::move(notifyContext));
}

std::shared_ptr<Observer> Observer::Weak(std::string notifyMethod, const std::shared_ptr<Object>& notifyContext) {
  std::shared_ptr<Observer> o(new Observer());
  o->m_notifyMethod = std::move(notifyMethod);
  // Only a weak reference is kept, so this observer does not prolong the life of its context.
  o->m_weakContext = notifyContext;
  o->m_contextId = notifyContext.get();
  return o;
}

void Observer::SetNotifyMethod(std::string notifyMethod) {
  m_notifyMethod = std::move(notifyMethod);
  // The cached call belongs to the old name, so the next notification must look it up again.
  m_resolved = false;
}

void Observer::SetNotifyContext(std::shared_ptr<Object> notifyContext) {
  m_contextId = notifyContext.get();
  m_weakContext = notifyContext;
  // The move comes last because it empties the parameter, which the two lines above still read.
  m_notifyContext = std::move(notifyContext);
  m_resolved = false;
}

void Observer::NotifyObserver(const INotificationPtr& notification) {
  std::shared_ptr<Object> locked;
  Object* context = m_notifyContext.get();
  if (!context) {
    // The lock keeps a weakly held context alive until the call returns. If it has already gone,
    // the notification is skipped silently.
    locked = m_weakContext.lock();
    if (!locked) return;
    context = locked.get();
  }
  if (!m_resolved) {
    m_call = context->FindNotifyMethod(m_notifyMethod);
    // Set even when the lookup found nothing, so a missing method is searched for once, though
    // each notification still logs the error.
    m_resolved = true;
  }
  if (!m_call) {
    Tolvane::Logger::LogError("[Observer] The notify context has no method " + m_notifyMethod);
    return;
  }
  m_call(notification);
}

// ---- Notifier ----

void Notifier::InitializeNotifier(const std::string& key) {
  m_multitonKey = key;
  m_hasMultitonKey = true;
}

std::shared_ptr<Facade> Notifier::facade() const {
  if (!m_hasMultitonKey) throw std::logic_error(MULTITON_MSG);
  // GetInstance creates a facade when none is stored under the key, so sending through a notifier
  // can add one to the map.
  return Facade::GetInstance(m_multitonKey);
}

void Notifier::SendNotification(const std::string& notificationName) { facade()->SendNotification(notificationName); }

void Notifier::SendNotification(const std::string& notificationName, const engine::Value& body) {
  facade()->SendNotification(notificationName, body);
}

void Notifier::SendNotification(const std::string& notificationName, const engine::Value& body,
                                const std::string& type) {
  facade()->SendNotification(notificationName, body, type);
}

// ---- Mediator, Proxy ----

void Mediator::Init(std::optional<std::string_view> mediatorName) {
  m_mediatorName = mediatorName ? std::string(*mediatorName) : NAME;
}

void Mediator::OnClosePage() { facade()->RemoveMediator(MediatorName()); }

NotifyCall Mediator::FindNotifyMethod(std::string_view method) {
  // Letter case is ignored, so "handlenotification" matches too. The returned call holds a plain
  // pointer to this mediator and does not keep it alive; the observer's reference does so during
  // the call.
  if (EqualsIgnoreCase(method, "HandleNotification"))
    return {this, [](void* self, const INotificationPtr& n) { static_cast<Mediator*>(self)->HandleNotification(n); }};
  return Notifier::FindNotifyMethod(method);
}

void Proxy::Init(std::optional<std::string_view> proxyName) {
  m_proxyName = proxyName ? std::string(*proxyName) : NAME;
}

// ---- MacroCommand ----

void MacroCommand::Execute(const INotificationPtr& notification) {
  if (!m_initialized) {
    // Set before the call, so a nested Execute cannot initialise a second time.
    m_initialized = true;
    InitializeMacroCommand();
  }
  while (!m_subCommands.empty()) {
    Interfaces::CommandEntry entry = std::move(m_subCommands.front());
    // Each entry leaves the list before it runs, so a sub-command may change the list without
    // disturbing this loop. Afterwards the list is empty.
    m_subCommands.erase(m_subCommands.begin());
    Interfaces::ICommandPtr command;
    if (auto* type = std::get_if<Type>(&entry)) command = std::dynamic_pointer_cast<Interfaces::ICommand>(type->CreateCompiled());
    else command = std::get<Interfaces::ICommandPtr>(entry);
    // A type that yields no command is skipped, and the rest still run.
    if (!command) continue;
    // The key must be set before Execute, since facade() throws without one.
    command->InitializeNotifier(MultitonKey());
    command->Execute(notification);
  }
}

}  // namespace Patterns
}  // namespace Mevric

namespace Mevric::Extend {
MevricAppDomain::State& MevricAppDomain::S() { return Tolvane::CurrentOrWorld<Tolvane::CoreServices>().appDomain; }
}  // namespace Mevric::Extend
