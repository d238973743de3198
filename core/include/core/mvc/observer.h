#pragma once
// Delivers a notification to one operation of its context, named without regard to case.
// The core makes two kinds: "handleNotification" on a mediator (held strongly, so that a
// mediator removed while a delivery runs still receives it) and "executeCommand" on a
// controller (held weakly: the controller's view holds this observer). Main thread only.
#include <memory>
#include <string>

#include "core/mvc/interfaces.h"

namespace Mevric::Patterns {

class Observer : public Interfaces::IObserver {
 public:
  Observer(std::string notifyMethod, std::shared_ptr<Object> notifyContext);
  // An observer that does not keep its context alive.
  static std::shared_ptr<Observer> Weak(std::string notifyMethod, const std::shared_ptr<Object>& notifyContext);

  void SetNotifyMethod(std::string notifyMethod) override;
  void SetNotifyContext(std::shared_ptr<Object> notifyContext) override;
  // Calls the context's operation with the notification. A context without such an operation
  // is logged and skipped; a gone weak context is skipped.
  void NotifyObserver(const INotificationPtr& notification) override;
  bool CompareNotifyContext(const Object* obj) const override { return obj != nullptr && obj == m_contextId; }

  const std::string& NotifyMethod() const { return m_notifyMethod; }

 private:
  Observer() = default;
  // What a delivery reads comes first, so that it mostly shares one cache line.
  std::shared_ptr<Object> m_notifyContext;  // null for a weak observer
  NotifyCall m_call;                        // resolved on first delivery
  bool m_resolved = false;
  const Object* m_contextId = nullptr;
  std::weak_ptr<Object> m_weakContext;
  std::string m_notifyMethod;
};

}  // namespace Mevric::Patterns
