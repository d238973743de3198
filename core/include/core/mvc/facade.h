#pragma once
// The named notification hub. Each facade has a name (its multiton key) and the model,
// controller and view of that name, and forwards to them. Class-wide, shared by every facade:
// the mediator classes bound to mediator names, the mediator type of each name, the names
// opened through CreateMediator, the waiting queue of auto-popups that may not open yet, and
// data slots keyed by integers. Main thread only.
//
// A facade that GetInstance makes for a name no facade holds is bare (no key, model, view or
// controller) until the scripts initialise one under that name: its forwarding operations do
// nothing and answer none or false.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/mvc/interfaces.h"
#include "core/mvc/notifier.h"
#include "core/mvc/ordered_map.h"

namespace Mevric::Patterns {

class Facade : public Notifier, public virtual Interfaces::IFacade {
 public:
  enum class MediatorType : int32_t { Permanent = 0, Popup = 1, AutoPopup = 2 };

  // A queued request to open a mediator.
  struct CreatorInfo {
    std::string facadeName;
    std::string mediatorName;
    engine::Value param;
  };

  static inline const std::string DEFAULT_KEY = "Mevric";
  static inline const std::string MULTITON_MSG = "Facade instance for this Multiton key already constructed!  ";

  // Neither constructor does more than make the object (the key is given by Init).
  Facade() = default;
  explicit Facade(const std::string& /*key*/) {}
  ~Facade() override = default;

  // ---- class-wide ----
  // The facade of the name; a bare one is made and registered when none is.
  static std::shared_ptr<Facade> GetInstance(const std::string& key);
  static std::shared_ptr<Facade> GetInstance() { return GetInstance(DEFAULT_KEY); }
  static std::shared_ptr<Facade> Instance() { return GetInstance(DEFAULT_KEY); }
  static bool HasCore(const std::string& key);
  static std::vector<std::string> ListCore();
  // Unregisters and disposes the facade, drops the requests it queued, and removes the model,
  // controller and view of the name.
  static void RemoveCore(const std::string& key);
  // CreateMediator on the facade registered under `core`; std::out_of_range when none is.
  static bool CreateMediator(const std::string& core, const std::string& mediatorName, const engine::Value& param);
  // One notification, passed to every registered facade in registration order.
  static void BroadcastNotification(const INotificationPtr& notification);
  static void BroadcastNotification(const std::string& notificationName);
  static void BroadcastNotification(const std::string& notificationName, const engine::Value& body);
  static void BroadcastNotification(const std::string& notificationName, const engine::Value& body,
                                    const std::string& type);
  static void BindData(int32_t key, engine::Value data) { S().Datas[key] = std::move(data); }
  static void UnbindData(int32_t key) { S().Datas.erase(key); }
  static engine::Value GetData(int32_t key);
  static bool HasData(int32_t key) { return S().Datas.count(key) != 0; }
  static void ClearAllData() { S().Datas.clear(); }
  // True when an opened mediator name has a type other than Permanent (untyped names do not count).
  static bool IsExitPopup();
  // Clears every facade (every mediator and proxy gets OnRemove once), forgets every facade,
  // binding, type, queue and data slot, every model, view and controller, and the script domain.
  static void ClearAll();

  // ---- instance ----
  void SendNotification(const std::string& notificationName) override;
  void SendNotification(const std::string& notificationName, const engine::Value& body) override;
  void SendNotification(const std::string& notificationName, const engine::Value& body,
                        const std::string& type) override;

  using IFacade::RetrieveMediator;
  using IFacade::RetrieveOrCreateMediator;
  using IFacade::RetrieveProxy;
  // proxy.Init(name), then the model's registration.
  void RegisterProxy(std::optional<std::string_view> proxyName, Interfaces::IProxyPtr proxy) override;
  Interfaces::IProxyPtr RetrieveProxy(const std::string& proxyName) override;
  Interfaces::IMediatorPtr RetrieveMediator(const std::string& mediatorName) override;
  // CreateMediator(name) when the view has no such mediator, then the look-up (none when the
  // creation was queued).
  Interfaces::IMediatorPtr RetrieveOrCreateMediator(const std::string& mediatorName) override;
  Interfaces::IProxyPtr RemoveProxy(const std::string& proxyName) override;
  bool HasProxy(const std::string& proxyName) override;
  // Registers this facade (which a std::shared_ptr must own) under the key and initialises it;
  // std::logic_error with MULTITON_MSG + key when the name is held (a bare facade made by
  // GetInstance counts).
  void Init(const std::string& key) override;
  void RegisterCommand(const std::string& notificationName, Interfaces::ICommandPtr command) override;
  void RegisterCommand(const std::string& notificationName, const Mevric::Type& commandType) override;
  std::optional<Interfaces::CommandEntry> RemoveCommand(const std::string& notificationName) override;
  bool HasCommand(const std::string& notificationName) override;
  // mediator.Init(name), then the view's registration.
  void RegisterMediator(std::optional<std::string_view> mediatorName, Interfaces::IMediatorPtr mediator) override;
  std::shared_ptr<Mediator> GetMediator(const std::string& mediatorName) override;
  // Removes it from the view, the waiting queue and the opened list, then tries the queue once.
  Interfaces::IMediatorPtr RemoveMediator(const std::string& mediatorName) override;
  bool HasMediator(const std::string& mediatorName) override;
  // Binds the name to a class (std::invalid_argument when already bound); an untyped name
  // becomes Popup.
  void BindMediator(const std::string& mediatorName, const Mevric::Type& mediatorType) override;
  // Sets the name's type; a non-empty `mediatorName` also becomes its ignore name.
  void SetMediatorType(const std::string& name, MediatorType type, const std::string& mediatorName = {});
  // True when the mediator is (now) registered; false when the request was queued. An
  // unbound name that the gate lets through throws std::out_of_range.
  bool CreateMediator(const std::string& mediatorName, const engine::Value& param = {}) override;
  void NotifyObservers(const INotificationPtr& notification) override;
  // True when an opened name other than the ignore name of `mediatorName` has a type other
  // than Permanent.
  bool HasPopTypeMediator(const std::string& mediatorName) override;
  // The view's Clear, then the controller's, then the model's.
  void Clear() override;
  // Drops model, view and controller and unregisters this facade.
  void Dispose() override;

  bool IsInitialized() const { return m_view != nullptr; }

  // Class-wide state for tests and tools.
  static std::vector<std::string> OpeningMediators() { return S().m_openingMediatorList; }
  static std::vector<std::string> WaitingMediators() { return S().m_waitingList; }
  static std::optional<CreatorInfo> WaitingRequest(const std::string& mediatorName);
  static std::optional<MediatorType> GetMediatorType(const std::string& mediatorName);

  // Forgets this client's facades, data and registries without hooks.
  static void ResetClassState();

 protected:
  // Model, controller and view of the key; a derived facade calls this first and then
  // registers its proxies, commands, mediator types and bindings.
  virtual void InitializeFacade();
  virtual void InitializeController();
  virtual void InitializeModel();
  virtual void InitializeView();
  // False exactly when the name is AutoPopup and a popup (other than its ignore name) is open.
  virtual bool CanCreateDirectly(const std::string& mediatorName);

  std::shared_ptr<Interfaces::IController> m_controller;
  std::shared_ptr<Interfaces::IModel> m_model;
  std::shared_ptr<Interfaces::IView> m_view;

 private:
  // Warns and answers false for a bare facade.
  bool Initialised(const char* operation) const;
  void Queue(const std::string& mediatorName, const engine::Value& param);
  static void TryWaitingQueue();
  static void ForgetRegistries();
  static void DropWaiting(const std::string& mediatorName);
  // Raises the game event OnCreateMediator with no arguments.
  static void RaiseMediatorCreated();

 public:
  // One client's facades, data and mediator registries.
  struct State {
    detail::OrderedMap<std::shared_ptr<Facade>> m_instanceMap;
    std::map<int32_t, engine::Value> Datas;
    std::unordered_map<std::string, Mevric::Type> MediatorMap;
    std::vector<std::string> m_openingMediatorList;
    std::vector<std::string> m_waitingList;
    std::unordered_map<std::string, CreatorInfo> m_waitingMap;
    std::unordered_map<std::string, MediatorType> m_mediatorTypeMap;
    std::unordered_map<std::string, std::string> m_mediatorNameIgnoreMap;
  };

 private:
  static State& S();
};

}  // namespace Mevric::Patterns
