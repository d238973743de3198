#pragma once
#include <optional>
#include <string>

#include "core/mvc/notifier.h"

namespace Mevric::Patterns {

// Base of proxies: a named holder of data.
class Proxy : public Notifier, public virtual Interfaces::IProxy {
 public:
  static inline const std::string NAME = "Proxy";

  // None of the constructors stores its arguments.
  Proxy() = default;
  explicit Proxy(const std::string& /*proxyName*/) {}
  Proxy(const std::string& /*proxyName*/, const engine::Value& /*data*/) {}

  const std::string& ProxyName() const override { return m_proxyName; }
  const engine::Value& Data() const override { return m_data; }
  void SetData(engine::Value data) override { m_data = std::move(data); }
  // No name gives NAME; an empty name is stored as it is.
  void Init(std::optional<std::string_view> proxyName) override;
  void OnRegister() override {}
  void OnRemove() override {}

 protected:
  std::string m_proxyName;
  engine::Value m_data;
};

}  // namespace Mevric::Patterns
