#pragma once
// Small pieces pages use: dropdown items with shaded rows, the reward icon that flies to its
// target, pools of reusable objects and lists for mesh effects, and a lazily made single
// instance per client. Main thread only.
#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <vector>

#include "core/world_owned.h"
#include "engine/component.h"
#include "engine/console.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"

class DropdownHandler : public engine::Component {
  ENGINE_COMPONENT(DropdownHandler, "DropdownHandler", engine::Component)

 public:
  DropdownHandler() = default;
};

class DropdownItem : public engine::Component {
  ENGINE_COMPONENT(DropdownItem, "DropdownItem", engine::Component)

 public:
  DropdownItem() = default;
  engine::Ref<engine::Toggle> toggle;
  engine::Ref<engine::Text> label, selectLabel;
  engine::Ref<engine::Image> maskImage;
  // Positions 3 and 4, 7 and 8 ... up to 299 are shaded.
  static bool isNeedGray(int index);
  void OnToggleValueChanged(bool isOn);

  static void Describe(engine::TypeBuilder<DropdownItem>& t);

 protected:
  void OnStarted() override;
};

class GiftEffectController : public engine::Component {
  ENGINE_COMPONENT(GiftEffectController, "GiftEffectController", engine::Component)

 public:
  GiftEffectController() = default;
  engine::Ref<engine::Transform> target;
  engine::Vector3 oldPost;
  engine::Ref<engine::Transform> Ower;
  void ShowEffect(engine::Vector3 oldPost, engine::Transform* targetTransform, float time);
  void OnProgressPositionUpdate(engine::Vector3 v);

  static void Describe(engine::TypeBuilder<GiftEffectController>& t);

 protected:
  void OnStarted() override;

 private:
  int tweenId_ = 0;
};

namespace Pellon::UI {

template <class T>
class UiEffectObjectPool {
 public:
  using Action = std::function<void(T&)>;
  UiEffectObjectPool(Action onGet = {}, Action onRelease = {})
      : m_ActionOnGet(std::move(onGet)), m_ActionOnRelease(std::move(onRelease)) {}
  int countAll = 0;
  int countInactive() const { return static_cast<int>(m_Stack.size()); }
  int countActive() const { return countAll - countInactive(); }

  std::shared_ptr<T> Get() {
    std::shared_ptr<T> e;
    if (m_Stack.empty()) {
      e = std::make_shared<T>();
      ++countAll;
    } else {
      e = std::move(m_Stack.back());
      m_Stack.pop_back();
    }
    if (m_ActionOnGet) m_ActionOnGet(*e);
    return e;
  }
  // Handing back what was just handed back is refused with a log line.
  void Release(std::shared_ptr<T> element) {
    if (!element) return;
    if (!m_Stack.empty() && m_Stack.back().get() == element.get()) {
      engine::Console::Current().Write(engine::Channel::Error,
                                       "Internal error. Trying to destroy object that is already released to pool.");
      return;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(std::move(element));
  }
  // The object on top of the released ones (for the double-release check of shared lists).
  const T* top() const { return m_Stack.empty() ? nullptr : m_Stack.back().get(); }

 private:
  std::vector<std::shared_ptr<T>> m_Stack;
  Action m_ActionOnGet, m_ActionOnRelease;
};

// Lists for mesh effects: one pool per element type and client.
template <class T>
class UiEffectListPool {
 public:
  using List = std::vector<T>;
  struct Pool {
    UiEffectObjectPool<List> s_ListPool{{}, [](List& l) { l.clear(); }};
  };
  static std::shared_ptr<List> Get() { return pool().Get(); }
  static void Release(std::shared_ptr<List> list) { pool().Release(std::move(list)); }
  static UiEffectObjectPool<List>& pool() { return Tolvane::CurrentOrWorld<Pool>().s_ListPool; }
};

}  // namespace Pellon::UI

namespace Pellon {

struct ISingleton {
  virtual ~ISingleton() = default;
};

// One instance per client (its game context's, else its world's), made on first use.
template <class T>
class TSingleton : public ISingleton {
 public:
  struct Slot {
    std::unique_ptr<T> m_Instance;
  };
  static T& S() {
    auto& slot = Tolvane::CurrentOrWorld<Slot>();
    if (!slot.m_Instance) Make(slot);
    return *slot.m_Instance;
  }
  static T& ResetInstance() {
    auto& slot = Tolvane::CurrentOrWorld<Slot>();
    Make(slot);
    return *slot.m_Instance;
  }
  virtual void OnSingletonInit() {}

 private:
  static void Make(Slot& slot) {
    slot.m_Instance = std::make_unique<T>();
    slot.m_Instance->OnSingletonInit();
  }
};

}  // namespace Pellon

namespace engine {
class TypeRegistry;
}
void RegisterSmallComponentTypes(engine::TypeRegistry& registry);
