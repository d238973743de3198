/*
 * Carries one message as a name, a body value and a type text; Make builds it already shared, so
 * holders of the same pointer see later changes to body or type.
 */
#pragma once
#include <string>

#include "core/mvc/interfaces.h"

namespace Mevric::Patterns {

class Notification : public Interfaces::INotification {
 public:
  explicit Notification(std::string name, engine::Value body = {}, std::string type = {})
      : m_name(std::move(name)), m_body(std::move(body)), m_type(std::move(type)) {}

  static INotificationPtr Make(std::string name, engine::Value body = {}, std::string type = {}) {
    return std::make_shared<Notification>(std::move(name), std::move(body), std::move(type));
  }

  // "Notification Name: <name>\nBody:<body text or null>"; the type is not part of it.
  std::string ToString() const override;
  const std::string& Name() const override { return m_name; }
  const engine::Value& Body() const override { return m_body; }
  void SetBody(engine::Value body) override { m_body = std::move(body); }
  const std::string& Type() const override { return m_type; }
  void SetType(std::string type) override { m_type = std::move(type); }

 private:
  // Const, so the name observers are looked up by cannot change during a delivery; it also rules
  // out assigning one Notification to another.
  const std::string m_name;
  engine::Value m_body;
  std::string m_type;
};

}  // namespace Mevric::Patterns
