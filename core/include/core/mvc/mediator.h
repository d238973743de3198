#pragma once
// Base of mediators: the owner of a view component (usually a UI page) and of notification
// interests. A derived mediator fills m_Notifications in its constructor; the name comes from
// Init, the view component from its setter.
#include <optional>
#include <string>
#include <vector>

#include "core/mvc/notifier.h"
#include "core/mvc/page_holder.h"

namespace Mevric::Patterns {

class Mediator : public Notifier, public virtual Interfaces::IMediator, public Pellon::UI::IPageHolder {
 public:
  static inline const std::string NAME = "Mediator";

  // None of the constructors stores its arguments.
  Mediator() = default;
  explicit Mediator(const std::string& /*mediatorName*/) {}
  Mediator(const std::string& /*mediatorName*/, const engine::Value& /*viewComponent*/) {}

  const engine::Value& ViewComponent() const override { return m_viewComponent; }
  void SetViewComponent(engine::Value viewComponent) override { m_viewComponent = std::move(viewComponent); }
  // No name gives NAME; an empty name is stored as it is.
  void Init(std::optional<std::string_view> mediatorName) override;
  const std::vector<std::string>& ListNotificationInterests() const override { return m_Notifications; }
  void HandleNotification(const INotificationPtr& /*notification*/) override {}
  void OnRegister() override {}
  void OnReady(const engine::Value& /*param*/) override {}
  void OnRemove() override {}
  // The page closes: the facade removes this mediator by its name.
  void OnClosePage() override;
  void OnLoadComplete() override {}
  void OnSubPageLoadComplete() override {}
  const std::string& MediatorName() const override { return m_mediatorName; }
  virtual void SetMediatorName(std::string mediatorName) { m_mediatorName = std::move(mediatorName); }

  NotifyCall FindNotifyMethod(std::string_view method) override;

 protected:
  std::vector<std::string> m_Notifications;
  std::string m_mediatorName;
  engine::Value m_viewComponent;
};

}  // namespace Mevric::Patterns
