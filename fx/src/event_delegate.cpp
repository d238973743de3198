/*
 * Binds an event either to a plain callback or to a method found by name on a component, and calls
 * it with at most one argument. Changing the target or the name only drops what was resolved
 * before; Cache resolves the binding again at the next query or Execute. Methods without an
 * argument are wrapped in the same cached callback that holds a plain one, while the others keep
 * the method and one Parameter that is read at call time. The static functions treat a list of
 * shared delegates as one event, with duplicate checks on adding and removal of one-shot entries
 * after they run.
 */
#include "fx/event_delegate.h"

#include "core/logger.h"
#include "engine/scene_object.h"

namespace Tolvane {

namespace {

const char* ArgName(engine::ArgKind k) {
  switch (k) {
    case engine::ArgKind::None: return "none";
    case engine::ArgKind::Int: return "int";
    case engine::ArgKind::Float: return "float";
    case engine::ArgKind::String: return "string";
    case engine::ArgKind::Value: return "Value";
  }
  return "?";
}

// The value must already hold the expected type, as nothing is converted here. Methods that take a
// Value accept whatever they get.
bool Fits(engine::ArgKind k, const engine::Value& v) {
  switch (k) {
    case engine::ArgKind::None:
    case engine::ArgKind::Value: return true;
    case engine::ArgKind::Int: return v.Is<int32_t>();
    case engine::ArgKind::Float: return v.Is<float>();
    case engine::ArgKind::String: return v.Is<std::string>();
  }
  return false;
}

std::string TypeName(const engine::EngineObject& o) { return std::string(o.type().fullName); }

}  // namespace

// ---- parameter ----

engine::Value EventDelegate::Parameter::value() {
  // The flag is set even when no field is found, so a failed lookup is not repeated at each call.
  // Only the lookup is cached; the field is read anew each time, so the method gets its current
  // value.
  if (!cached) {
    cached = true;
    fieldInfo_ = nullptr;
    if (obj && !field.empty()) fieldInfo_ = obj->type().FindField(field);
  }
  engine::EngineObject* o = obj.get();
  // Without a readable field, the object itself becomes the argument.
  if (o && fieldInfo_ && fieldInfo_->get) return fieldInfo_->get(o);
  return engine::Value(obj);
}

std::string EventDelegate::Parameter::type() const { return obj ? TypeName(*obj) : std::string(); }

// ---- delegate ----

void EventDelegate::Forget() {
  // Drops everything derived from the target and the name but keeps those two, so the next use
  // resolves them again. A plain callback lives in mCachedCallback and is lost as well.
  mCachedCallback = {};
  mMethod = nullptr;
  mMethodType = nullptr;
  mParameters.reset();
  mArgs.reset();
  mRawDelegate = false;
  mCached = false;
}

void EventDelegate::SetTarget(engine::Component* target) {
  mTarget = target;
  Forget();
}

void EventDelegate::SetMethodName(std::string name) {
  mMethodName = std::move(name);
  Forget();
}

void EventDelegate::Set(Callback callback) {
  // Must come first, because it wipes the callback and the raw flag that are set below. An empty
  // callback leaves the delegate unbound.
  Clear();
  if (!callback) return;
  mCachedCallback = std::move(callback);
  mRawDelegate = true;
  mMethodName.clear();
}

void EventDelegate::Set(engine::Component* target, std::string methodName) {
  Clear();
  mTarget = target;
  mMethodName = std::move(methodName);
}

void EventDelegate::Clear() {
  mTarget = {};
  mMethodName.clear();
  Forget();
}

// The flag is set before the lookup, so a method that is missing or returns a result is logged
// once and not at each Execute. Changing the target or the name allows another try.
void EventDelegate::Cache() {
  mCached = true;
  if (mRawDelegate) return;
  engine::Component* t = mTarget.get();
  if (!t || mMethodName.empty()) return;
  const engine::MethodInfo* m = nullptr;
  const engine::TypeInfo* where = nullptr;
  // Goes from the object's own type up through its bases, so a method of the derived type wins
  // over one of the same name in a base.
  for (const engine::TypeInfo* type = &t->type(); type && !m; type = type->base)
    if ((m = type->FindMethod(mMethodName))) where = type;
  if (!m) {
    Logger::LogError(engine::Value("Could not find method '" + mMethodName + "' on " + TypeName(*t)));
    return;
  }
  if (m->hasResult) {
    Logger::LogError(engine::Value(TypeName(*t) + "." + mMethodName + " must have a 'void' return type."));
    return;
  }
  mMethod = m;
  mMethodType = where;
  if (m->arg == engine::ArgKind::None) {
    mParameters.reset();
    mArgs.reset();
    // Held as a reference, so the stored callback does nothing once the component is gone.
    engine::Ref<engine::Component> self = mTarget;
    mCachedCallback = Callback([self, m] {
      if (auto* c = self.get()) m->call(*c, engine::Value());
    });
    return;
  }
  mCachedCallback = {};
  // A single existing parameter is kept, so the argument that Add copied into a new delegate
  // survives this step.
  if (!mParameters || mParameters->size() != 1) {
    mParameters = std::make_shared<std::vector<std::shared_ptr<Parameter>>>();
    mParameters->push_back(std::make_shared<Parameter>());
  }
  (*mParameters)[0]->expectedType = m->arg;
}

std::vector<std::shared_ptr<EventDelegate::Parameter>>* EventDelegate::parameters() {
  if (!mCached) Cache();
  return mParameters.get();
}

// A target with a method name counts as valid even if the method could not be resolved; Execute
// returns false in that case.
bool EventDelegate::isValid() {
  if (!mCached) Cache();
  if (mRawDelegate) return static_cast<bool>(mCachedCallback);
  return mTarget && !mMethodName.empty();
}

bool EventDelegate::isEnabled() {
  if (!mCached) Cache();
  if (mRawDelegate && mCachedCallback) return true;
  engine::Component* t = mTarget.get();
  return t && t->enabled();
}

// False means there was nothing to call. For a method with an argument, a value of the wrong kind
// or an exception is logged and still gives true.
bool EventDelegate::Execute() {
  if (!mCached) Cache();
  if (mCachedCallback) {
    mCachedCallback();
    return true;
  }
  engine::Component* t = mTarget.get();
  if (!mMethod || !t) return false;
  // A method resolved for another type (the target changed without a write) is not called.
  if (!t->type().IsA(*mMethodType)) return false;
  // Kept only for the length of the call and reset on each way out, so the delegate does not hold
  // on to the object it passed.
  mArgs = mParameters && !mParameters->empty() ? (*mParameters)[0]->value() : engine::Value();
  if (!Fits(mMethod->arg, *mArgs)) {
    std::string received = mParameters && !mParameters->empty() ? (*mParameters)[0]->type() : std::string();
    if (received.empty()) received = engine::Value::KindName(mArgs->kind());
    Logger::LogError(engine::Value("Error calling " + TypeName(*t) + "." + mMethodName +
                                   ": argument of the wrong kind\n  Expected: " + ArgName(mMethod->arg) +
                                   "\n  Received: " + received + "\n"));
    mArgs.reset();
    return true;
  }
  try {
    mMethod->call(*t, *mArgs);
  } catch (...) {
    mArgs.reset();
    Logger::LogException(std::current_exception(), t);
    return true;
  }
  mArgs.reset();
  return true;
}

bool EventDelegate::EqualsNull() { return !isValid(); }

bool EventDelegate::Equals(const Callback& callback) const {
  return mCachedCallback && callback && mCachedCallback == callback;
}

// A plain callback and a bound method are never equal. Bound methods compare by target and name
// only, so different parameters or oneShot values still count as the same delegate.
bool EventDelegate::Equals(const EventDelegate& other) const {
  if (mRawDelegate || other.mRawDelegate) return mRawDelegate == other.mRawDelegate && Equals(other.mCachedCallback);
  return mTarget == other.mTarget && mMethodName == other.mMethodName;
}

// A type with the short name Door and the method Open give "Door/Open". An unbound delegate gives
// no text.
std::optional<std::string> EventDelegate::ToString() const {
  if (engine::Component* t = mTarget.get()) {
    std::string name(t->type().shortName());
    return name + "/" + (mMethodName.empty() ? std::string("[delegate]") : mMethodName);
  }
  if (mRawDelegate) return std::string("[delegate]");
  return std::nullopt;
}

// ---- lists ----

void EventDelegate::Execute(EventDelegateList* list) {
  if (!list) return;
  // Uses an index because a callback may edit the list, and holds the delegate in its own pointer
  // so that it outlives its removal. After a one-shot entry is erased the index stays: with a
  // one-shot A before B, B moves to 0 and runs next.
  for (size_t i = 0; i < list->size();) {
    std::shared_ptr<EventDelegate> del = (*list)[i];
    if (!del) {
      ++i;
      continue;
    }
    del->Execute();
    if (i >= list->size()) break;
    if ((*list)[i] != del) continue;  // the callback edited the list: run what is at i now
    if (del->oneShot) list->erase(list->begin() + static_cast<ptrdiff_t>(i));
    else ++i;
  }
}

bool EventDelegate::IsValid(EventDelegateList* list) {
  if (!list) return false;
  for (auto& d : *list)
    if (d && d->isValid()) return true;
  return false;
}

void EventDelegate::Set(EventDelegateList* list, Callback callback) {
  if (!list) return;
  list->clear();
  list->push_back(std::make_shared<EventDelegate>(std::move(callback)));
}

void EventDelegate::Set(EventDelegateList* list, std::shared_ptr<EventDelegate> del) {
  if (!list) return;
  list->clear();
  list->push_back(std::move(del));
}

void EventDelegate::Add(EventDelegateList* list, Callback callback, bool oneShot) {
  if (!list) {
    Logger::LogWarning(engine::Value(std::string("Attempting to add a callback to a list that's null")));
    return;
  }
  // An equal entry stays as it is, including its own oneShot value.
  for (auto& d : *list)
    if (d && d->Equals(callback)) return;
  auto d = std::make_shared<EventDelegate>(std::move(callback));
  d->oneShot = oneShot;
  list->push_back(std::move(d));
}

void EventDelegate::Add(EventDelegateList* list, const EventDelegate& ev) { Add(list, ev, ev.oneShot); }

void EventDelegate::Add(EventDelegateList* list, const EventDelegate& ev, bool oneShot) {
  if (!ev.mTarget || ev.mMethodName.empty()) return Add(list, ev.mCachedCallback, oneShot);
  if (!list) {
    Logger::LogWarning(engine::Value(std::string("Attempting to add a callback to a list that's null")));
    return;
  }
  for (auto& d : *list)
    if (d && d->Equals(ev)) return;
  auto copy = std::make_shared<EventDelegate>(ev.mTarget.get(), ev.mMethodName);
  // Copies the list of pointers, not the parameters behind them, so a change to a shared Parameter
  // shows in both delegates.
  if (ev.mParameters) copy->mParameters = std::make_shared<std::vector<std::shared_ptr<Parameter>>>(*ev.mParameters);
  copy->oneShot = oneShot;
  list->push_back(std::move(copy));
}

bool EventDelegate::Remove(EventDelegateList* list, const Callback& callback) {
  if (!list) return false;
  // Removes the first match only and returns at once, as the erase makes the iterator unusable.
  for (auto it = list->begin(); it != list->end(); ++it)
    if (*it && (*it)->Equals(callback)) {
      list->erase(it);
      return true;
    }
  return false;
}

bool EventDelegate::Remove(EventDelegateList* list, const EventDelegate& ev) {
  if (!list) return false;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (*it && (*it)->Equals(ev)) {
      list->erase(it);
      return true;
    }
  return false;
}

}  // namespace Tolvane
