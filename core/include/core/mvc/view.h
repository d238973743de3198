#pragma once
// One view per facade name: the facade's mediators by name and its observer lists by
// notification name. Delivery walks a snapshot of the list taken when it begins: an observer
// removed meanwhile still receives that notification, one added receives only later ones.
// Lists are copied on write while a delivery holds them, so a delivery copies nothing.
// Main thread only; hooks may re-enter the view.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/mvc/interfaces.h"
#include "core/mvc/ordered_map.h"

namespace Mevric::Core {

class View : public Interfaces::IView, public std::enable_shared_from_this<View> {
 public:
  static inline const std::string DEFAULT_KEY = "Mevric";
  static inline const std::string MULTITON_MSG = "View instance for this Multiton key already constructed!";

  // Throws std::logic_error with MULTITON_MSG when the key is taken. Registration happens in
  // GetInstance, which is how views are made.
  explicit View(std::string key = DEFAULT_KEY);
  ~View() override = default;

  static std::shared_ptr<View> GetInstance(const std::string& key);
  static std::shared_ptr<View> GetInstance() { return GetInstance(DEFAULT_KEY); }
  static std::shared_ptr<View> Instance() { return GetInstance(DEFAULT_KEY); }
  static void RemoveView(const std::string& key);
  static void ClearAll();
  static bool Has(const std::string& key);

  std::shared_ptr<Patterns::Mediator> GetMediator(const std::string& mediatorName) override;
  std::vector<std::string> ListMediatorNames() const override { return m_mediatorMap.Keys(); }
  // OnRemove on every mediator (observers are not removed one by one), then empties both maps.
  void Clear() override;
  void Dispose() override;
  void RegisterObserver(const std::string& notificationName, Interfaces::IObserverPtr observer) override;
  // A handler that throws is logged; the others still receive the notification.
  void NotifyObservers(const INotificationPtr& notification) override;
  // Removes the first observer of the name whose context is `notifyContext`; an emptied list
  // is dropped.
  void RemoveObserver(const std::string& notificationName, const Object* notifyContext) override;
  // A name already registered: nothing (the new mediator is neither stored nor told).
  void RegisterMediator(Interfaces::IMediatorPtr mediator) override;
  Interfaces::IMediatorPtr RetrieveMediator(const std::string& mediatorName) override;
  Interfaces::IMediatorPtr RemoveMediator(const std::string& mediatorName) override;
  bool HasMediator(const std::string& mediatorName) const override { return m_mediatorMap.Contains(mediatorName); }

  const std::string& key() const { return m_multitonKey; }
  // Observers listed under a name (0 when none).
  size_t ObserverCount(const std::string& notificationName) const;
  bool HasObservers(const std::string& notificationName) const { return m_observerMap.count(notificationName) != 0; }

  static void ResetClassState();

 protected:
  virtual void InitializeView() {}

  using ObserverList = std::vector<Interfaces::IObserverPtr>;
  // The list of a name ready for a change: copied first when a delivery holds it.
  ObserverList& Writable(std::shared_ptr<ObserverList>& list);

  std::string m_multitonKey;
  detail::OrderedMap<Interfaces::IMediatorPtr> m_mediatorMap;
  std::unordered_map<std::string, std::shared_ptr<ObserverList>> m_observerMap;

 private:

 public:
  // One client's views by key.
  struct State {
    detail::OrderedMap<std::shared_ptr<View>> m_instanceMap;
  };

 private:
  static State& S();
};

}  // namespace Mevric::Core
