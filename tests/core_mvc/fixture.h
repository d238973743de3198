#pragma once
// Shared doubles of the MVC tests: a recording mediator, proxy and command, a fake script
// domain, and a fixture that starts each test with empty registries over its own core services
// and event bus, with no world (world_fixture.h has the same over a fresh world).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/core_services.h"
#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/mvc/mvc.h"
#include "engine_testing/console_fixture.h"

namespace mvc_test {

using namespace Mevric;
using namespace Mevric::Patterns;
using Mevric::Interfaces::IMediatorPtr;

// Everything the doubles were told, as "<name>.<hook>[ <detail>]".
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
inline int CountOf(const std::string& entry) {
  int n = 0;
  for (const auto& e : Log()) n += e == entry;
  return n;
}

class RecMediator : public Mediator {
 public:
  RecMediator() = default;
  explicit RecMediator(std::vector<std::string> interests) { m_Notifications = std::move(interests); }
  void OnRegister() override { Log().push_back(MediatorName() + ".OnRegister"); }
  void OnReady(const engine::Value& param) override { Log().push_back(MediatorName() + ".OnReady " + param.ToString()); }
  void OnRemove() override { Log().push_back(MediatorName() + ".OnRemove"); }
  void HandleNotification(const INotificationPtr& n) override {
    Log().push_back(MediatorName() + ".Handle " + n->Name());
    if (onHandle) onHandle(n);
  }
  std::function<void(const INotificationPtr&)> onHandle;
};

// A mediator whose OnRemove closes its page, which asks the facade to remove it again.
class ClosingMediator : public RecMediator {
 public:
  void OnRemove() override {
    RecMediator::OnRemove();
    OnClosePage();
  }
};

class RecProxy : public Proxy {
 public:
  void OnRegister() override { Log().push_back(ProxyName() + ".OnRegister"); }
  void OnRemove() override { Log().push_back(ProxyName() + ".OnRemove"); }
};

class RecCommand : public SimpleCommand {
 public:
  explicit RecCommand(std::string tag = "cmd") : tag_(std::move(tag)) { ++made; }
  static inline int made = 0;
  void Execute(const INotificationPtr& n) override {
    Log().push_back(tag_ + ".Execute " + n->Name() + " key=" + MultitonKey());
    last = this;
  }
  static inline const RecCommand* last = nullptr;

 private:
  std::string tag_;
};

class NotACommand : public Object {};

// A script domain that knows a few class names and makes them from local factories.
class FakeDomain : public Extend::IScriptDomain {
 public:
  std::map<std::string, std::function<std::shared_ptr<Object>()>, std::less<>> classes;
  std::vector<std::string> made;  // "<class> as <base>"
  bool HasClass(std::string_view fullName) const override { return classes.count(fullName) != 0; }
  std::shared_ptr<Object> CreateInstance(std::string_view fullName, std::string_view base) override {
    made.push_back(std::string(fullName) + " as " + std::string(base));
    auto it = classes.find(fullName);
    return it == classes.end() ? nullptr : it->second();
  }
};

// OnCreateMediator events raised since the fixture began.
inline int& CreatedEvents() {
  static int n = 0;
  return n;
}

template <class Base>
class MvcFixtureOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    Facade::ResetClassState();
    Log().clear();
    RecCommand::last = nullptr;
    CreatedEvents() = 0;
    GameEventManager::RegisterEvent(GameEventTypes::OnCreateMediator,
                                    [](GameEventTypes, const engine::ValueList& args) {
                                      EXPECT_TRUE(args.empty());
                                      ++CreatedEvents();
                                    });
  }
  void TearDown() override {
    Facade::ResetClassState();
    Base::TearDown();
  }

  // An initialised facade under `key`.
  static std::shared_ptr<Facade> MakeFacade(const std::string& key) {
    auto f = std::make_shared<Facade>();
    f->Init(key);
    return f;
  }
};

// The core's state and the event bus the test hands in; no world.
class MvcState : public engine::testing::ConsoleFixture {
 protected:
  Tolvane::CoreServices services_;
  Tolvane::CurrentScope<Tolvane::CoreServices> servicesScope_{services_};
  GameEventBus bus_;
  Tolvane::CurrentScope<GameEventBus> busScope_{bus_};
};
class MvcFixture : public MvcFixtureOn<MvcState> {};

}  // namespace mvc_test
