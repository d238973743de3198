#pragma once
#include <functional>
#include <vector>

#include "core/mvc/notifier.h"

namespace Mevric::Patterns {

// A command whose Execute does nothing; scripted commands derive from it.
class SimpleCommand : public Notifier, public virtual Interfaces::ICommand {
 public:
  void Execute(const INotificationPtr& /*notification*/) override {}
};

// Runs its steps once, in order, each with this macro's key: a class step is made compiled
// (never through the script domain) and skipped when it is not a command. The step list is
// consumed, so a second Execute runs nothing.
class MacroCommand : public Notifier, public virtual Interfaces::ICommand {
 public:
  MacroCommand() = default;
  explicit MacroCommand(std::vector<Interfaces::CommandEntry> commandCollection)
      : m_subCommands(std::move(commandCollection)) {}

  void Execute(const INotificationPtr& notification) override;

 protected:
  // Where a derived macro adds its steps. A virtual call from a C++ constructor would not
  // reach the derived class, so this runs once, before the first Execute.
  virtual void InitializeMacroCommand() {}
  void AddSubCommand(const Mevric::Type& commandType) { m_subCommands.emplace_back(commandType); }
  void AddSubCommand(Interfaces::ICommandPtr command) { m_subCommands.emplace_back(std::move(command)); }

  std::vector<Interfaces::CommandEntry> m_subCommands;

 private:
  bool m_initialized = false;
};

// Calls its action with the notification (nothing without one).
class DelegateCommand : public Notifier, public virtual Interfaces::ICommand {
 public:
  using Action = std::function<void(const INotificationPtr&)>;
  DelegateCommand() = default;
  explicit DelegateCommand(Action action) : m_action(std::move(action)) {}
  void setAction(Action action) { m_action = std::move(action); }
  void Execute(const INotificationPtr& notification) override {
    if (m_action) m_action(notification);
  }

 private:
  Action m_action;
};

}  // namespace Mevric::Patterns
