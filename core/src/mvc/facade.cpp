/*
 * Keeps facades in a map by key and ties each one to the model, controller and view found under
 * the same key. Notifications, proxies, commands and mediators are forwarded to those three parts,
 * so Init has to run before anything can be registered. Mediator bindings, types, the opening list
 * and the waiting queue are shared by all facades and reached through S(). CreateMediator opens a
 * mediator at once or queues the request, and RemoveMediator gives the head of the queue another
 * try.
 */
#include "core/mvc/facade.h"

#include "core/core_services.h"
#include "core/world_owned.h"

#include <algorithm>
#include <stdexcept>

#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "core/mvc/controller.h"
#include "core/mvc/mediator.h"
#include "core/mvc/model.h"
#include "core/mvc/notification.h"
#include "core/mvc/view.h"

namespace Mevric::Patterns {

using Interfaces::CommandEntry;
using Interfaces::ICommandPtr;
using Interfaces::IMediator;
using Interfaces::IMediatorPtr;
using Interfaces::IProxyPtr;

namespace {

// Removes one occurrence only: erasing "A" from {A, B, A} leaves {B, A}. A name that is not listed
// changes nothing.
void EraseFirst(std::vector<std::string>& list, const std::string& name) {
  auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
}

}  // namespace

// Looked up on each call rather than cached, so the registries used are those of the CoreServices
// that is current at that moment.
Facade::State& Facade::S() { return Tolvane::CurrentOrWorld<Tolvane::CoreServices>().facades; }

// ---- class-wide ----

std::shared_ptr<Facade> Facade::GetInstance(const std::string& key) {
  if (auto* f = S().m_instanceMap.Find(key)) return *f;
  // Stored without a call to Init. The key is taken from then on, so a later Init with the same
  // key throws.
  auto bare = std::make_shared<Facade>();
  S().m_instanceMap.Insert(key, bare);
  return bare;
}

bool Facade::HasCore(const std::string& key) { return S().m_instanceMap.Contains(key); }

std::vector<std::string> Facade::ListCore() { return S().m_instanceMap.Keys(); }

void Facade::RemoveCore(const std::string& key) {
  auto* found = S().m_instanceMap.Find(key);
  if (!found) return;
  // This copy keeps the facade alive once the map entry is erased; found must not be used after
  // that.
  std::shared_ptr<Facade> facade = *found;
  // Erased before Dispose, whose own search of the map then no longer meets this entry.
  S().m_instanceMap.Erase(key);
  facade->Dispose();
  // Purges the requests this core had queued, from the map and the list together, so the two stay
  // in step. The iterator advances either through the result of erase or through ++it, never both.
  // Listed names without a map entry stay.
  for (auto it = S().m_waitingList.begin(); it != S().m_waitingList.end();) {
    auto info = S().m_waitingMap.find(*it);
    if (info != S().m_waitingMap.end() && info->second.facadeName == key) {
      S().m_waitingMap.erase(info);
      it = S().m_waitingList.erase(it);
    } else {
      ++it;
    }
  }
  Core::Model::RemoveModel(key);
  Core::Controller::RemoveController(key);
  Core::View::RemoveView(key);
}

bool Facade::CreateMediator(const std::string& core, const std::string& mediatorName, const engine::Value& param) {
  auto* found = S().m_instanceMap.Find(core);
  if (!found) throw std::out_of_range("The given key '" + core + "' was not present in the dictionary.");
  // Holds the facade for the whole call, since creating a mediator runs its OnReady, which may
  // change the instance map.
  std::shared_ptr<Facade> facade = *found;
  return facade->CreateMediator(mediatorName, param);
}

void Facade::BroadcastNotification(const INotificationPtr& notification) {
  auto facades = S().m_instanceMap.items();
  for (auto& [key, facade] : facades) facade->NotifyObservers(notification);
}

void Facade::BroadcastNotification(const std::string& notificationName) {
  BroadcastNotification(Notification::Make(notificationName));
}

void Facade::BroadcastNotification(const std::string& notificationName, const engine::Value& body) {
  BroadcastNotification(Notification::Make(notificationName, body));
}

void Facade::BroadcastNotification(const std::string& notificationName, const engine::Value& body,
                                   const std::string& type) {
  BroadcastNotification(Notification::Make(notificationName, body, type));
}

// Uses find rather than operator[], so asking for an unknown key yields an empty value without
// adding an entry.
engine::Value Facade::GetData(int32_t key) {
  auto it = S().Datas.find(key);
  return it == S().Datas.end() ? engine::Value() : it->second;
}

// True as soon as one open mediator has a recorded type other than Permanent. An open name with no
// recorded type does not count.
bool Facade::IsExitPopup() {
  for (const auto& name : S().m_openingMediatorList) {
    auto t = S().m_mediatorTypeMap.find(name);
    if (t != S().m_mediatorTypeMap.end() && t->second != MediatorType::Permanent) return true;
  }
  return false;
}

void Facade::ClearAll() {
  auto facades = S().m_instanceMap.items();
  // The facades are cleared while they can still be listed; ForgetRegistries empties the map they
  // come from.
  for (auto& [key, facade] : facades) facade->Clear();
  ForgetRegistries();
  Core::Model::ClearAll();
  Core::View::ClearAll();
  Core::Controller::ClearAll();
  Extend::MevricAppDomain::appdomain() = nullptr;
}

// Empties the registries as one set, because they refer to each other by name: a waiting list kept
// without its map, for example, would hold names with no request behind them.
void Facade::ForgetRegistries() {
  S().m_instanceMap.Clear();
  S().Datas.clear();
  S().MediatorMap.clear();
  S().m_openingMediatorList.clear();
  S().m_waitingList.clear();
  S().m_waitingMap.clear();
  S().m_mediatorTypeMap.clear();
  S().m_mediatorNameIgnoreMap.clear();
}

void Facade::RaiseMediatorCreated() { GameEventManager::RaiseEvent(GameEventTypes::OnCreateMediator, {}); }

// Unlike ClearAll, this does not call Clear on the individual facades first.
void Facade::ResetClassState() {
  ForgetRegistries();
  Core::Model::ResetClassState();
  Core::View::ResetClassState();
  Core::Controller::ResetClassState();
  Extend::MevricAppDomain::appdomain() = nullptr;
}

std::optional<Facade::CreatorInfo> Facade::WaitingRequest(const std::string& mediatorName) {
  auto it = S().m_waitingMap.find(mediatorName);
  if (it == S().m_waitingMap.end()) return std::nullopt;
  return it->second;
}

std::optional<Facade::MediatorType> Facade::GetMediatorType(const std::string& mediatorName) {
  auto it = S().m_mediatorTypeMap.find(mediatorName);
  if (it == S().m_mediatorTypeMap.end()) return std::nullopt;
  return it->second;
}

// ---- initialisation ----

void Facade::Init(const std::string& key) {
  // Checked first, so a duplicate key throws before this object or the map has changed.
  if (S().m_instanceMap.Contains(key)) throw std::logic_error(MULTITON_MSG + key);
  InitializeNotifier(key);
  // Needs the key set above and an object already owned by a shared_ptr, as shared_from_this
  // requires. Registering before InitializeFacade means that a GetInstance for this key during
  // initialisation finds this facade instead of making a bare one.
  S().m_instanceMap.Insert(key, std::dynamic_pointer_cast<Facade>(shared_from_this()));
  InitializeFacade();
}

void Facade::InitializeFacade() {
  InitializeModel();
  InitializeController();
  // The view comes last, which lets Initialised test m_view alone: once it is set here, the model
  // and controller steps have already run.
  InitializeView();
}

void Facade::InitializeController() {
  // A part that is already set is kept, so repeating the initialisation does not replace it. The
  // model and view steps follow the same rule.
  if (!m_controller) m_controller = Core::Controller::GetInstance(MultitonKey());
}

void Facade::InitializeModel() {
  if (!m_model) m_model = Core::Model::GetInstance(MultitonKey());
}

void Facade::InitializeView() {
  if (!m_view) m_view = Core::View::GetInstance(MultitonKey());
}

// ---- forwarding ----

void Facade::SendNotification(const std::string& notificationName) {
  NotifyObservers(Notification::Make(notificationName));
}

void Facade::SendNotification(const std::string& notificationName, const engine::Value& body) {
  NotifyObservers(Notification::Make(notificationName, body));
}

void Facade::SendNotification(const std::string& notificationName, const engine::Value& body,
                              const std::string& type) {
  NotifyObservers(Notification::Make(notificationName, body, type));
}

void Facade::NotifyObservers(const INotificationPtr& notification) {
  // Without a view the notification is dropped silently, so a broadcast passes over such facades.
  if (m_view) m_view->NotifyObservers(notification);
}

bool Facade::Initialised(const char* operation) const {
  if (m_view) return true;
  Tolvane::Logger::LogWarning(std::string("[Facade] ") + operation + " on a facade that is not initialised");
  return false;
}

void Facade::RegisterProxy(std::optional<std::string_view> proxyName, IProxyPtr proxy) {
  // The null test comes first, so a null proxy is ignored without a warning.
  if (!proxy || !Initialised("RegisterProxy")) return;
  // The model is handed the proxy alone, so its name has to be set before registration. With no
  // name given, Proxy::Init falls back to NAME.
  proxy->Init(proxyName);
  m_model->RegisterProxy(std::move(proxy));
}

IProxyPtr Facade::RetrieveProxy(const std::string& proxyName) {
  // Lookups and removals answer null, false or nullopt when the part is unset, without the warning
  // that registration logs.
  return m_model ? m_model->RetrieveProxy(proxyName) : nullptr;
}

IProxyPtr Facade::RemoveProxy(const std::string& proxyName) {
  return m_model ? m_model->RemoveProxy(proxyName) : nullptr;
}

bool Facade::HasProxy(const std::string& proxyName) { return m_model && m_model->HasProxy(proxyName); }

void Facade::RegisterCommand(const std::string& notificationName, ICommandPtr command) {
  if (!Initialised("RegisterCommand")) return;
  m_controller->RegisterCommand(notificationName, std::move(command));
}

void Facade::RegisterCommand(const std::string& notificationName, const Mevric::Type& commandType) {
  if (!Initialised("RegisterCommand")) return;
  m_controller->RegisterCommand(notificationName, commandType);
}

std::optional<CommandEntry> Facade::RemoveCommand(const std::string& notificationName) {
  return m_controller ? m_controller->RemoveCommand(notificationName) : std::nullopt;
}

bool Facade::HasCommand(const std::string& notificationName) {
  return m_controller && m_controller->HasCommand(notificationName);
}

void Facade::RegisterMediator(std::optional<std::string_view> mediatorName, IMediatorPtr mediator) {
  if (!mediator || !Initialised("RegisterMediator")) return;
  // Named before the view sees it, as with proxies; Mediator::Init uses NAME when no name is
  // given.
  mediator->Init(mediatorName);
  m_view->RegisterMediator(std::move(mediator));
}

std::shared_ptr<Mediator> Facade::GetMediator(const std::string& mediatorName) {
  return m_view ? m_view->GetMediator(mediatorName) : nullptr;
}

IMediatorPtr Facade::RetrieveMediator(const std::string& mediatorName) {
  return m_view ? m_view->RetrieveMediator(mediatorName) : nullptr;
}

bool Facade::HasMediator(const std::string& mediatorName) { return m_view && m_view->HasMediator(mediatorName); }

IMediatorPtr Facade::RetrieveOrCreateMediator(const std::string& mediatorName) {
  // The result can still be null, because CreateMediator may queue the request or fail to make the
  // object. If the name is already waiting, the empty parameter passed here replaces the one
  // stored with the request.
  if (!HasMediator(mediatorName)) CreateMediator(mediatorName, {});
  return RetrieveMediator(mediatorName);
}

// Empties the three parts but keeps the pointers to them, whereas Dispose lets go of the parts
// themselves.
void Facade::Clear() {
  if (m_view) m_view->Clear();
  if (m_controller) m_controller->Clear();
  if (m_model) m_model->Clear();
}

void Facade::Dispose() {
  m_model = nullptr;
  m_view = nullptr;
  m_controller = nullptr;
  // Searches by object identity, not by key, so it removes whichever entry holds this facade.
  // After RemoveCore that entry is already gone.
  for (const auto& [key, facade] : S().m_instanceMap.items())
    if (facade.get() == this) {
      // The key is copied and the loop left straight after the erase, so nothing refers to the
      // removed entry.
      std::string name = key;
      S().m_instanceMap.Erase(name);
      break;
    }
}

// ---- mediator names: bindings, types, opening and the waiting queue ----

void Facade::BindMediator(const std::string& mediatorName, const Mevric::Type& mediatorType) {
  // A second binding for a name throws and leaves the first one in place.
  if (!S().MediatorMap.emplace(mediatorName, mediatorType).second)
    throw std::invalid_argument("An item with the same key has already been added. Key: " + mediatorName);
  // Popup is only the default: a type set earlier through SetMediatorType survives, so the two
  // calls may come in either order.
  S().m_mediatorTypeMap.try_emplace(mediatorName, MediatorType::Popup);
}

void Facade::SetMediatorType(const std::string& name, MediatorType type, const std::string& mediatorName) {
  S().m_mediatorTypeMap[name] = type;
  // Records the one open mediator that will not hold this one back. An empty mediatorName leaves
  // an earlier record as it was.
  if (!mediatorName.empty()) S().m_mediatorNameIgnoreMap[name] = mediatorName;
}

// Tells whether an open mediator stands in the way of this one. If "B" ignores "A" and only the
// popup "A" is open, the answer is false; with a popup "C" open as well, it is true. Permanent
// mediators and names without a type never block.
bool Facade::HasPopTypeMediator(const std::string& mediatorName) {
  auto ig = S().m_mediatorNameIgnoreMap.find(mediatorName);
  const std::string ignore = ig == S().m_mediatorNameIgnoreMap.end() ? std::string() : ig->second;
  for (const auto& name : S().m_openingMediatorList) {
    auto t = S().m_mediatorTypeMap.find(name);
    if (t != S().m_mediatorTypeMap.end() && t->second != MediatorType::Permanent && name != ignore) return true;
  }
  return false;
}

// Only the AutoPopup type ever waits. Other types, and names with no recorded type, may open over
// existing popups.
bool Facade::CanCreateDirectly(const std::string& mediatorName) {
  auto t = S().m_mediatorTypeMap.find(mediatorName);
  bool autoPopup = t != S().m_mediatorTypeMap.end() && t->second == MediatorType::AutoPopup;
  return !(autoPopup && HasPopTypeMediator(mediatorName));
}

void Facade::Queue(const std::string& mediatorName, const engine::Value& param) {
  auto it = S().m_waitingMap.find(mediatorName);
  if (it == S().m_waitingMap.end()) {
    S().m_waitingList.push_back(mediatorName);
    S().m_waitingMap.emplace(mediatorName, CreatorInfo{MultitonKey(), mediatorName, param});
    return;
  }
  // A repeated request keeps its single entry and the facade that first asked, but takes the
  // newest parameter.
  it->second.param = param;
  auto pos = std::find(S().m_waitingList.begin(), S().m_waitingList.end(), mediatorName);
  // Asking again also moves the name to the front: with {A, B, C} waiting, queueing C gives {C, A,
  // B}. A name already at the front stays where it is.
  if (pos != S().m_waitingList.begin() && pos != S().m_waitingList.end()) {
    S().m_waitingList.erase(pos);
    S().m_waitingList.insert(S().m_waitingList.begin(), mediatorName);
  }
}

void Facade::DropWaiting(const std::string& mediatorName) {
  // The map decides: if no request was stored under the name, the list is not searched.
  if (S().m_waitingMap.erase(mediatorName)) EraseFirst(S().m_waitingList, mediatorName);
}

// Returns true when the mediator is registered, and false when it was queued, could not be made,
// or the facade has no view.
bool Facade::CreateMediator(const std::string& mediatorName, const engine::Value& param) {
  if (!m_view) {
    QV_DEBUG("[Facade] CreateMediator " + mediatorName + " on a facade that is not initialised");
    return false;
  }
  // An open mediator counts as success, but param is not used and OnReady does not run again.
  if (m_view->HasMediator(mediatorName)) return true;
  // Tested before the binding is looked up, so an unbound AutoPopup name can be queued and throws
  // only once it is really tried.
  if (!CanCreateDirectly(mediatorName)) {
    Queue(mediatorName, param);
    return false;
  }
  auto bound = S().MediatorMap.find(mediatorName);
  if (bound == S().MediatorMap.end())
    throw std::out_of_range("The given key '" + mediatorName + "' was not present in the dictionary.");
  const Mevric::Type type = bound->second;
  std::shared_ptr<Object> made = Extend::MevricAppDomain::CreateObject(type, Extend::kMediatorBase);
  if (!made) {
    Tolvane::Logger::LogError("[Facade] Can't create mediator " + mediatorName + " of class " + type.FullName());
    return false;
  }
  IMediatorPtr mediator = std::dynamic_pointer_cast<IMediator>(made);
  // Thrown before the view or any list has been touched.
  if (!mediator) throw std::logic_error("Class " + type.FullName() + " is not a mediator");
  RegisterMediator(mediatorName, mediator);
  // Registration, the opening list and the removal of a waiting request all precede OnReady, so
  // code run from there already sees this mediator as open and no longer waiting.
  S().m_openingMediatorList.push_back(mediatorName);
  DropWaiting(mediatorName);
  mediator->OnReady(param);
  RaiseMediatorCreated();
  return true;
}

IMediatorPtr Facade::RemoveMediator(const std::string& mediatorName) {
  IMediatorPtr removed = m_view ? m_view->RemoveMediator(mediatorName) : nullptr;
  DropWaiting(mediatorName);
  // Has to precede TryWaitingQueue, or the mediator being closed would still count as a blocking
  // popup. The queue is tried even when no mediator was found to remove.
  EraseFirst(S().m_openingMediatorList, mediatorName);
  TryWaitingQueue();
  return removed;
}

// Makes one attempt, for the first name only; later names wait for another call.
void Facade::TryWaitingQueue() {
  if (S().m_waitingList.empty()) return;
  const std::string name = S().m_waitingList.front();
  auto it = S().m_waitingMap.find(name);
  if (it == S().m_waitingMap.end()) {
    S().m_waitingList.erase(S().m_waitingList.begin());
    return;
  }
  // A copy, because a successful CreateMediator erases the map entry while it still uses the
  // parameter.
  CreatorInfo info = it->second;
  auto* facade = S().m_instanceMap.Find(info.facadeName);
  if (!facade) {
    // Its facade was disposed without RemoveCore: the request can never open, and left first
    // it would hold back every later one.
    Tolvane::Logger::LogWarning("[Facade] Dropped the waiting mediator " + name + " of the gone facade " +
                                info.facadeName);
    DropWaiting(name);
    return;
  }
  std::shared_ptr<Facade> owner = *facade;
  // If a popup still blocks the request, CreateMediator queues it again with the same parameter;
  // being first already, it keeps its place.
  if (owner->CreateMediator(info.mediatorName, info.param) && S().m_waitingMap.count(name)) {
    // Registered meanwhile by other means: nothing left to wait for.
    DropWaiting(name);
  }
}

}  // namespace Mevric::Patterns
