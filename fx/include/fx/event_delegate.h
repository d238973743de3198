#pragma once
// A serialisable callback: a method named on a target component (resolved by name through the
// component type's method table on first use, then cached) with optional arguments read from
// other objects' members at call time, or a plain callback set in code. Lists of delegates
// carry the effect tweens' finished callbacks; one-shot entries leave their list after their
// first call. Binding and call failures are logged, never thrown. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "engine/value.h"

namespace Tolvane {

class EventDelegate;
// A list of delegates; entries may be null (skipped).
using EventDelegateList = std::vector<std::shared_ptr<EventDelegate>>;

class EventDelegate {
 public:
  using Callback = Tolvane::Delegate<void()>;

  class Parameter {
   public:
    Parameter() = default;
    Parameter(engine::Ref<engine::EngineObject> obj, std::string field) : obj(obj), field(std::move(field)) {}

    engine::Ref<engine::EngineObject> obj;
    std::string field;  // a field of obj's type, or empty
    engine::ArgKind expectedType = engine::ArgKind::None;
    bool cached = false;

    // The member's current value, else obj itself.
    engine::Value value();
    // obj's type name, or empty without obj.
    std::string type() const;

   private:
    const engine::FieldInfo* fieldInfo_ = nullptr;
  };

  EventDelegate() = default;
  explicit EventDelegate(Callback callback) { Set(std::move(callback)); }
  EventDelegate(engine::Component* target, std::string methodName) { Set(target, std::move(methodName)); }

  bool oneShot = false;

  engine::Component* target() const { return mTarget.get(); }
  void SetTarget(engine::Component* target);
  const std::string& methodName() const { return mMethodName; }
  void SetMethodName(std::string name);
  // Resolves when needed; one entry per argument of the method.
  std::vector<std::shared_ptr<Parameter>>* parameters();
  bool isValid();
  bool isEnabled();

  void Set(Callback callback);
  void Set(engine::Component* target, std::string methodName);
  // Runs the callback or the method; false when there is nothing to run.
  bool Execute();
  void Clear();
  bool EqualsNull();
  bool Equals(const Callback& callback) const;
  bool Equals(const EventDelegate& other) const;
  // "TypeShortName/Method", "TypeShortName/[delegate]", "[delegate]", or none.
  std::optional<std::string> ToString() const;

  // ---- lists ----
  static void Execute(EventDelegateList* list);
  static bool IsValid(EventDelegateList* list);
  static void Set(EventDelegateList* list, Callback callback);
  static void Set(EventDelegateList* list, std::shared_ptr<EventDelegate> del);
  static void Add(EventDelegateList* list, Callback callback, bool oneShot = false);
  static void Add(EventDelegateList* list, const EventDelegate& ev);
  static void Add(EventDelegateList* list, const EventDelegate& ev, bool oneShot);
  static bool Remove(EventDelegateList* list, const Callback& callback);
  static bool Remove(EventDelegateList* list, const EventDelegate& ev);

 private:
  void Cache();
  void Forget();

  engine::Ref<engine::Component> mTarget;
  std::string mMethodName;
  std::shared_ptr<std::vector<std::shared_ptr<Parameter>>> mParameters;
  Callback mCachedCallback;
  bool mRawDelegate = false;
  bool mCached = false;
  const engine::MethodInfo* mMethod = nullptr;
  const engine::TypeInfo* mMethodType = nullptr;  // the type whose table holds mMethod
  std::optional<engine::Value> mArgs;
};

}  // namespace Tolvane
