#pragma once
#include <memory>
#include <string>

#include "core/mvc/interfaces.h"

namespace Mevric::Patterns {

class Facade;

// Base of every facade-bound object: knows the name of its facade and sends through it.
class Notifier : public virtual Interfaces::INotifier {
 public:
  static inline const std::string MULTITON_MSG = "Multiton key for this Notifier not yet initialized!";

  void InitializeNotifier(const std::string& key) override;
  const std::string& MultitonKey() const override { return m_multitonKey; }
  bool HasMultitonKey() const { return m_hasMultitonKey; }

  // Through the facade of the key (a bare one is made for a name no facade holds); throws
  // std::logic_error with MULTITON_MSG when no key is set.
  void SendNotification(const std::string& notificationName) override;
  void SendNotification(const std::string& notificationName, const engine::Value& body) override;
  void SendNotification(const std::string& notificationName, const engine::Value& body,
                        const std::string& type) override;

 protected:
  // The facade of the key; throws std::logic_error with MULTITON_MSG when no key is set.
  std::shared_ptr<Facade> facade() const;

  std::string m_multitonKey;
  bool m_hasMultitonKey = false;
};

}  // namespace Mevric::Patterns
