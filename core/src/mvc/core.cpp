// Model, view and controller registries of the MVC core.
#include <algorithm>

#include "core/core_services.h"
#include "core/world_owned.h"
#include <stdexcept>

#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "core/mvc/controller.h"
#include "core/mvc/mediator.h"
#include "core/mvc/model.h"
#include "core/mvc/observer.h"
#include "core/mvc/view.h"

namespace Mevric::Core {

using Interfaces::CommandEntry;
using Interfaces::ICommand;
using Interfaces::ICommandPtr;
using Interfaces::IMediatorPtr;
using Interfaces::IObserverPtr;
using Interfaces::IProxyPtr;

namespace {

// The multiton registries: one instance a key, made on first use and set up once it is listed.
template <class T, class Init>
std::shared_ptr<T> FindOrMake(detail::OrderedMap<std::shared_ptr<T>>& map, const std::string& key, Init init) {
  if (auto* found = map.Find(key)) return *found;
  auto instance = std::make_shared<T>(key);
  map.Insert(key, instance);
  init(*instance);
  return instance;
}

// Unlisted before it is disposed, so that its Dispose finds itself gone.
template <class T>
void RemoveInstance(detail::OrderedMap<std::shared_ptr<T>>& map, const std::string& key) {
  auto* found = map.Find(key);
  if (!found) return;
  std::shared_ptr<T> instance = *found;
  map.Erase(key);
  instance->Dispose();
}

template <class T>
void ClearInstances(detail::OrderedMap<std::shared_ptr<T>>& map) {
  auto all = map.items();
  for (auto& [key, instance] : all) instance->Clear();
  map.Clear();
}

}  // namespace

// ---- Model ----

Model::Model(std::string key) : m_multitonKey(std::move(key)) {
  if (S().m_instanceMap.Contains(m_multitonKey)) throw std::logic_error(MULTITON_MSG);
}

std::shared_ptr<Model> Model::GetInstance(const std::string& key) {
  return FindOrMake(S().m_instanceMap, key, [](Model& model) { model.InitializeModel(); });
}

void Model::RemoveModel(const std::string& key) { RemoveInstance(S().m_instanceMap, key); }

void Model::ClearAll() { ClearInstances(S().m_instanceMap); }

bool Model::Has(const std::string& key) { return S().m_instanceMap.Contains(key); }

void Model::ResetClassState() { S().m_instanceMap.Clear(); }

void Model::Clear() {
  // Taken out first: a hook that removes its proxy again finds nothing, so each proxy is told
  // exactly once.
  auto proxies = m_proxyMap.items();
  m_proxyMap.Clear();
  for (auto& [name, proxy] : proxies) proxy->OnRemove();
  m_proxyMap.Clear();
}

void Model::Dispose() {
  auto* found = S().m_instanceMap.Find(m_multitonKey);
  if (found && found->get() == this) RemoveModel(m_multitonKey);
  m_proxyMap.Clear();
}

void Model::RegisterProxy(IProxyPtr proxy) {
  if (!proxy) return;
  proxy->InitializeNotifier(m_multitonKey);
  m_proxyMap.Set(proxy->ProxyName(), proxy);
  proxy->OnRegister();
}

IProxyPtr Model::RetrieveProxy(const std::string& proxyName) {
  auto* p = m_proxyMap.Find(proxyName);
  return p ? *p : nullptr;
}

IProxyPtr Model::RemoveProxy(const std::string& proxyName) {
  if (!m_proxyMap.Contains(proxyName)) return nullptr;
  IProxyPtr proxy = RetrieveProxy(proxyName);
  m_proxyMap.Erase(proxyName);
  if (proxy) proxy->OnRemove();
  return proxy;
}

// ---- View ----

View::View(std::string key) : m_multitonKey(std::move(key)) {
  if (S().m_instanceMap.Contains(m_multitonKey)) throw std::logic_error(MULTITON_MSG);
}

std::shared_ptr<View> View::GetInstance(const std::string& key) {
  return FindOrMake(S().m_instanceMap, key, [](View& view) { view.InitializeView(); });
}

void View::RemoveView(const std::string& key) { RemoveInstance(S().m_instanceMap, key); }

void View::ClearAll() { ClearInstances(S().m_instanceMap); }

bool View::Has(const std::string& key) { return S().m_instanceMap.Contains(key); }

void View::ResetClassState() { S().m_instanceMap.Clear(); }

std::shared_ptr<Patterns::Mediator> View::GetMediator(const std::string& mediatorName) {
  return std::dynamic_pointer_cast<Patterns::Mediator>(RetrieveMediator(mediatorName));
}

void View::Clear() {
  // Taken out first, so that a mediator whose OnRemove closes its page (and so asks to be
  // removed) is told exactly once.
  auto mediators = m_mediatorMap.items();
  m_mediatorMap.Clear();
  for (auto& [name, mediator] : mediators) mediator->OnRemove();
  m_mediatorMap.Clear();
  m_observerMap.clear();
}

void View::Dispose() {
  auto* found = S().m_instanceMap.Find(m_multitonKey);
  if (found && found->get() == this) RemoveView(m_multitonKey);
  m_observerMap.clear();
  m_mediatorMap.Clear();
}

View::ObserverList& View::Writable(std::shared_ptr<ObserverList>& list) {
  // A delivery in progress holds a reference to the list it walks; change a copy then.
  if (list.use_count() > 1) list = std::make_shared<ObserverList>(*list);
  return *list;
}

void View::RegisterObserver(const std::string& notificationName, IObserverPtr observer) {
  auto& list = m_observerMap[notificationName];
  if (!list) list = std::make_shared<ObserverList>();
  Writable(list).push_back(std::move(observer));
}

void View::NotifyObservers(const INotificationPtr& notification) {
  if (!notification) return;
  auto it = m_observerMap.find(notification->Name());
  if (it == m_observerMap.end()) return;
  std::shared_ptr<const ObserverList> snapshot = it->second;
  for (const auto& observer : *snapshot) {
    try {
      observer->NotifyObserver(notification);
    } catch (...) {
      Tolvane::Logger::LogError("[View] A handler of " + notification->Name() + " failed");
      Tolvane::Logger::LogException(std::current_exception());
    }
  }
}

void View::RemoveObserver(const std::string& notificationName, const Object* notifyContext) {
  auto it = m_observerMap.find(notificationName);
  if (it == m_observerMap.end()) return;
  auto& list = Writable(it->second);
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const IObserverPtr& o) { return o->CompareNotifyContext(notifyContext); });
  if (found == list.end()) return;
  list.erase(found);
  if (list.empty()) m_observerMap.erase(it);
}

void View::RegisterMediator(IMediatorPtr mediator) {
  if (!mediator || m_mediatorMap.Contains(mediator->MediatorName())) return;
  mediator->InitializeNotifier(m_multitonKey);
  m_mediatorMap.Insert(mediator->MediatorName(), mediator);
  const auto& interests = mediator->ListNotificationInterests();
  if (!interests.empty()) {
    auto observer = std::make_shared<Patterns::Observer>("handleNotification", std::shared_ptr<Object>(mediator));
    std::vector<std::string> names = interests;  // a hook may change the list meanwhile
    for (const auto& name : names) RegisterObserver(name, observer);
  }
  mediator->OnRegister();
}

IMediatorPtr View::RetrieveMediator(const std::string& mediatorName) {
  auto* m = m_mediatorMap.Find(mediatorName);
  return m ? *m : nullptr;
}

IMediatorPtr View::RemoveMediator(const std::string& mediatorName) {
  auto* found = m_mediatorMap.Find(mediatorName);
  if (!found) return nullptr;
  IMediatorPtr mediator = *found;
  std::vector<std::string> interests = mediator->ListNotificationInterests();
  const Object* context = mediator.get();
  for (const auto& name : interests) RemoveObserver(name, context);
  m_mediatorMap.Erase(mediatorName);
  mediator->OnRemove();
  return mediator;
}

size_t View::ObserverCount(const std::string& notificationName) const {
  auto it = m_observerMap.find(notificationName);
  return it == m_observerMap.end() ? 0 : it->second->size();
}

// ---- Controller ----

Controller::Controller(std::string key) : m_multitonKey(std::move(key)) {
  if (S().m_instanceMap.Contains(m_multitonKey)) throw std::logic_error(MULTITON_MSG);
}

std::shared_ptr<Controller> Controller::GetInstance(const std::string& key) {
  return FindOrMake(S().m_instanceMap, key,
                    [&key](Controller& controller) { controller.m_view = View::GetInstance(key); });
}

void Controller::RemoveController(const std::string& key) { RemoveInstance(S().m_instanceMap, key); }

void Controller::ClearAll() { ClearInstances(S().m_instanceMap); }

bool Controller::Has(const std::string& key) { return S().m_instanceMap.Contains(key); }

void Controller::ResetClassState() { S().m_instanceMap.Clear(); }

void Controller::RegisterObserverFor(const std::string& notificationName) {
  if (m_commandMap.Contains(notificationName) || !m_view) return;
  m_view->RegisterObserver(notificationName, Patterns::Observer::Weak("executeCommand", shared_from_this()));
}

void Controller::RegisterCommand(const std::string& notificationName, const Mevric::Type& commandType) {
  RegisterObserverFor(notificationName);
  m_commandMap.Set(notificationName, CommandEntry(commandType));
}

void Controller::RegisterCommand(const std::string& notificationName, ICommandPtr command) {
  RegisterObserverFor(notificationName);
  if (command) command->InitializeNotifier(m_multitonKey);
  m_commandMap.Set(notificationName, CommandEntry(std::move(command)));
}

void Controller::ExecuteCommand(const INotificationPtr& notification) {
  if (!notification) return;
  const CommandEntry* found = m_commandMap.Find(notification->Name());
  if (!found) return;
  CommandEntry entry = *found;
  ICommandPtr command;
  if (auto* type = std::get_if<Mevric::Type>(&entry))
    command = std::dynamic_pointer_cast<ICommand>(Extend::MevricAppDomain::CreateObject(*type, Extend::kCommandBase));
  else
    command = std::get<ICommandPtr>(entry);
  if (!command) return;
  command->InitializeNotifier(m_multitonKey);
  command->Execute(notification);
}

std::optional<CommandEntry> Controller::RemoveCommand(const std::string& notificationName) {
  auto* entry = m_commandMap.Find(notificationName);
  if (!entry) return std::nullopt;
  CommandEntry out = *entry;
  if (m_view) m_view->RemoveObserver(notificationName, this);
  m_commandMap.Erase(notificationName);
  return out;
}

void Controller::Clear() { m_commandMap.Clear(); }

void Controller::Dispose() {
  auto* found = S().m_instanceMap.Find(m_multitonKey);
  if (found && found->get() == this) RemoveController(m_multitonKey);
  m_commandMap.Clear();
}

NotifyCall Controller::FindNotifyMethod(std::string_view method) {
  if (EqualsIgnoreCase(method, "ExecuteCommand"))
    return {this, [](void* self, const INotificationPtr& n) { static_cast<Controller*>(self)->ExecuteCommand(n); }};
  return Object::FindNotifyMethod(method);
}

Model::State& Model::S() { return Tolvane::CurrentOrWorld<Tolvane::CoreServices>().models; }
View::State& View::S() { return Tolvane::CurrentOrWorld<Tolvane::CoreServices>().views; }
Controller::State& Controller::S() { return Tolvane::CurrentOrWorld<Tolvane::CoreServices>().controllers; }

}  // namespace Mevric::Core
