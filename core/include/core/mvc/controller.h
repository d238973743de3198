#pragma once
// One controller per facade name: notification names bound to commands. Its observer in the
// view of the same name ("executeCommand") runs the command when the notification arrives.
#include <memory>
#include <optional>
#include <string>

#include "core/mvc/interfaces.h"
#include "core/mvc/ordered_map.h"

namespace Mevric::Core {

class Controller : public virtual Interfaces::IController {
 public:
  static inline const std::string DEFAULT_KEY = "Mevric";
  static inline const std::string MULTITON_MSG = "Controller instance for this Multiton key already constructed!";

  // Throws std::logic_error with MULTITON_MSG when the key is taken. Registration (and the
  // look-up of the view) happens in GetInstance, which is how controllers are made.
  explicit Controller(std::string key = DEFAULT_KEY);
  ~Controller() override = default;

  // Making a controller makes the view of the same key.
  static std::shared_ptr<Controller> GetInstance(const std::string& key);
  static std::shared_ptr<Controller> GetInstance() { return GetInstance(DEFAULT_KEY); }
  static std::shared_ptr<Controller> Instance() { return GetInstance(DEFAULT_KEY); }
  static void RemoveController(const std::string& key);
  static void ClearAll();
  static bool Has(const std::string& key);

  void RegisterCommand(const std::string& notificationName, const Mevric::Type& commandType) override;
  void RegisterCommand(const std::string& notificationName, Interfaces::ICommandPtr command) override;
  // A class entry gives a fresh command per delivery (made by the script domain when it has the
  // class, else compiled, and used only when it is a command); an object entry is reused.
  void ExecuteCommand(const INotificationPtr& notification) override;
  std::optional<Interfaces::CommandEntry> RemoveCommand(const std::string& notificationName) override;
  bool HasCommand(const std::string& notificationName) const override { return m_commandMap.Contains(notificationName); }
  std::vector<std::string> ListNotificationNames() const override { return m_commandMap.Keys(); }
  // Empties the command map only; the view keeps its observers until it is cleared.
  void Clear() override;
  void Dispose() override;

  NotifyCall FindNotifyMethod(std::string_view method) override;

  const std::string& key() const { return m_multitonKey; }

  static void ResetClassState();

 protected:
  void RegisterObserverFor(const std::string& notificationName);

  std::string m_multitonKey;
  std::shared_ptr<Interfaces::IView> m_view;
  detail::OrderedMap<Interfaces::CommandEntry> m_commandMap;

 private:

 public:
  // One client's controllers by key.
  struct State {
    detail::OrderedMap<std::shared_ptr<Controller>> m_instanceMap;
  };

 private:
  static State& S();
};

}  // namespace Mevric::Core
