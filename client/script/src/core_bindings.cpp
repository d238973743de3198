// The compiled operations scripts reach below the game root.
#include <memory>
#include <optional>
#include <string>

#include "city/rpg_ai_manager.h"
#include "city/stage_manager.h"
#include "city/trigger_manager.h"
#include "core/app_config.h"
#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/facade.h"
#include "core/mvc/notification.h"
#include "core/updater.h"
#include "client_script/adapters.h"
#include "client_script/bindings.h"
#include "client_script/script_support.h"
#include "client_script/text_translate_helper.h"
#include "client_script/type_names.h"
#include "fx/effect_manager.h"
#include "net/network_manager.h"
#include "entities/entity_manager.h"
#include "platform_script/function.h"
#include "ui/native_edit_box.h"
#include "ui/page_player.h"
#include "ui/pages.h"
#include "ui/safe_area.h"
#include "ui/ui_bind.h"
#include "ui/ui_helper.h"
#include "ui/ui_root.h"

// Gives scripts a set of named native calls: entries in a BindingTable pair a script name with a
// function, mostly a lambda that checks its object argument and forwards to a compiled class.
// RegisterCoreBindings makes one table for the domain and passes it by reference through the Bind
// functions, then hands the domain itself to three further Register functions. Bad arguments and
// null objects are reported to the script as script::BindingError. RegisterJsonRedirections is a
// second entry point with a table of its own, and RegisterCoreBindings does not call it.
TOLVANE_SCRIPT_ENGINE_OBJECT(Updater)

TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Image)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Text)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Button)
TOLVANE_SCRIPT_ENGINE_OBJECT(UIRoot)
TOLVANE_SCRIPT_ENGINE_OBJECT(UIPagePlayer)
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::UI::UIOrder)
TOLVANE_SCRIPT_ENGINE_OBJECT(Transition)
TOLVANE_SCRIPT_ENGINE_OBJECT(UISpritesData)
TOLVANE_SCRIPT_ENGINE_OBJECT(Pellon::TextPrint)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::UISafeAreaManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(RpgAIManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(TriggerManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(TriggerObject)

namespace Tolvane::Script {
// The string cannot be derived from the C++ name: engine::Image is plain Image, while
// engine::Button is UI.Button. A new type needs its script name spelled out here.
TOLVANE_SCRIPT_TYPE_NAME(engine::Image, "Image")
TOLVANE_SCRIPT_TYPE_NAME(engine::Text, "Text")
TOLVANE_SCRIPT_TYPE_NAME(engine::Button, "UI.Button")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::UISafeAreaManager, "Tolvane.UISafeAreaManager")
TOLVANE_SCRIPT_TYPE_NAME(UIRoot, "UIRoot")
TOLVANE_SCRIPT_TYPE_NAME(UIBind, "UIBind")
TOLVANE_SCRIPT_TYPE_NAME(UIPagePlayer, "UIPagePlayer")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::UI::UIOrder, "Pellon.UI.UIOrder")
TOLVANE_SCRIPT_TYPE_NAME(Transition, "Transition")
TOLVANE_SCRIPT_TYPE_NAME(UISpritesData, "UISpritesData")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TextPrint, "Pellon.TextPrint")
TOLVANE_SCRIPT_TYPE_NAME(RpgAIManager, "RpgAIManager")
TOLVANE_SCRIPT_TYPE_NAME(TriggerManager, "TriggerManager")
TOLVANE_SCRIPT_TYPE_NAME(TriggerObject, "TriggerObject")
}  // namespace Tolvane::Script

namespace Tolvane::Script {

namespace {

using engine::Value;
using engine::ValueList;
using Mevric::INotificationPtr;
using Mevric::Interfaces::ICommandPtr;
using Mevric::Interfaces::IMediatorPtr;
using Mevric::Interfaces::INotification;
using Mevric::Interfaces::IProxyPtr;
using Mevric::Patterns::Facade;
using Mevric::Patterns::Mediator;
using Mevric::Patterns::Notification;
using Mevric::Patterns::Proxy;
using Mevric::Patterns::SimpleCommand;
using Pellon::UI::AbstractPage;
using Pellon::UI::UIPage;

// Lambdas take this by value, so the parameter is an owner of its own and the object outlives the
// call even when the call drops another owner, as a Remove call may.
template <class T> using Ptr = std::shared_ptr<T>;

// Turns a null shared pointer into a script error before it is dereferenced. The result is a copy,
// so in Need(p)->Call() the temporary keeps the object alive until the whole expression ends.
template <class T>
Ptr<T> Need(const Ptr<T>& p) {
  // The text does not say which argument was null: RegisterProxy gives the same message for a null
  // facade and for a null proxy.
  if (!p) throw script::BindingError("the object is null");
  return p;
}

// For the Raw bindings, which receive unconverted values and read them one at a time. The index
// counts from 0, so args[1] is read with index 1, whereas the messages written by hand in this
// code count from 1 and call the same value argument #2.
template <class T>
T Read(AppDomain& d, const Value& v, size_t index) {
  // Value-initialised, so numbers start at 0 and pointers at null before ReadArgument fills them
  // in. T has to be default-constructible for this.
  T out{};
  detail::ReadArgument(d, v, index, out);
  return out;
}

// The view points into the caller's string and must not outlive it. The callers pass their own
// by-value parameter and use the result within the same call. An absent name stays absent, while
// an empty string stays a name that is present, so the two remain distinct for the facade.
std::optional<std::string_view> NameOf(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// Sending through any notifier, under each compiled base that scripts extend.
template <class N>
void BindNotifier(BindingTable& t, const std::string& prefix) {
  // The forms differ by argument count: 2, 3 or 4, the notifier included. N must offer
  // SendNotification in all three shapes and MultitonKey. With the prefix Mevric.Patterns.Proxy
  // the script name becomes Mevric.Patterns.Proxy.SendNotification.
  t.Overloads(
      prefix + ".SendNotification",
      [](Ptr<N> n, std::string name) { Need(n)->SendNotification(name); },
      [](Ptr<N> n, std::string name, Value body) { Need(n)->SendNotification(name, body); },
      [](Ptr<N> n, std::string name, Value body, std::string type) { Need(n)->SendNotification(name, body, type); });
  t.Function(prefix + ".MultitonKey", [](Ptr<N> n) { return Need(n)->MultitonKey(); });
}

void BindLogging(BindingTable& t) {
  // The message stays a Value, so the binding makes no string of it and Logger receives what the
  // script passed. Debugger.LogError below differs: it takes a string.
  t.Function("Tolvane.Logger.Log", [](Value message) { Logger::Log(message); });
  t.Function("Tolvane.Logger.LogWarning", [](Value message) { Logger::LogWarning(message); });
  t.Function("Tolvane.Logger.LogError", [](Value message) { Logger::LogError(message); });
  // The format arguments travel as one ValueList, apart from the format string, and are not
  // expanded here.
  t.Function("Tolvane.Logger.LogFormat", [](std::string format, ValueList args) { Logger::LogFormat(format, args); });
  t.Function("Tolvane.Debugger.LogError", [](std::string message) { Debugger::LogError(message); });
}

// Two shapes of call are mixed here. Events and network messages go through static functions and
// take no object; the trigger and RPG calls that act on an instance take it as their first
// argument, so a script fetches it with Instance or CreateInstance beforehand.
void BindManagers(BindingTable& t) {
  t.Function("GameEventManager.CreateInstance", [] { return GameEventManager::CreateInstance(); });
  t.Function("NetworkManager.CreateInstance", [] { return NetworkManager::CreateInstance(); });
  t.Function("EffectManager.CreateInstance", [] { return EffectManager::CreateInstance(); });
  t.Function("EntityManager.CreateInstance", [] { return EntityManager::CreateInstance(); });
  t.Function("StageManager.CreateInstance", [] { return StageManager::CreateInstance(); });
  // The manager is passed as a raw pointer, so these entries add no owner. rpgRuntimeType is cast
  // to int32_t and reaches the script as a plain number.
  t.Class("RpgAIManager")
      .Function("CreateInstance", [] { return RpgAIManager::CreateInstance(); })
      .Function("Instance", [] { return RpgAIManager::Instance(); })
      .Function("rpgRuntimeType",
                [](RpgAIManager* m) { return static_cast<int32_t>(NeedObject(m, "the manager").rpgRuntimeType()); })
      .Function("EnterRpgHandler", [](RpgAIManager* m) { NeedObject(m, "the manager").EnterRpgHandler(); });
  // ClearTrigger and triggerObjects work on the class and take no manager; CreateTrigger,
  // GetExits, PlayMax and current need one as their first argument. PlayMax also takes a second
  // value, which it ignores.
  t.Class("TriggerManager")
      .Function("CreateInstance", [] { return TriggerManager::CreateInstance(); })
      .Function("Instance", [] { return TriggerManager::Instance(); })
      .Function("ClearTrigger", [] { TriggerManager::ClearTrigger(); })
      .Function("triggerObjects", [] {
        ValueList out;
        // Inside the lambda, t is a trigger and not the binding table. Null entries are dropped,
        // so positions can shift against the native list: A, null, B comes out as A, B. An index
        // into the result is therefore no index into triggerObjects.
        for (const auto& t : TriggerManager::triggerObjects())
          if (t) out.push_back(Value(engine::Ref<engine::EngineObject>(t.get())));
        return out;
      })
      .Overloads(
          "CreateTrigger", [](TriggerManager* m) { NeedObject(m, "the manager").CreateTrigger(); },
          [](TriggerManager* m, std::shared_ptr<Pellon::TDRpgArrowGuide> row) -> TriggerObject* {
            // Argument #2 because the manager is the first. The row is tested before the manager,
            // so when both are null the script hears about the row.
            if (!row) throw script::BindingError("bad argument #2 (TDRpgArrowGuide expected, got nil)");
            return NeedObject(m, "the manager").CreateTrigger(row);
          })
      .Function("GetExits", [](TriggerManager* m, std::shared_ptr<Pellon::TDRpgArrowGuide> row) -> TriggerObject* {
        // This check has to come before the call, since GetExits takes the row by reference and
        // *row on a null pointer is undefined behaviour.
        if (!row) throw script::BindingError("bad argument #2 (TDRpgArrowGuide expected, got nil)");
        return NeedObject(m, "the manager").GetExits(*row);
      })
      .Function("PlayMax", [](TriggerManager* m, engine::Value) { NeedObject(m, "the manager").PlayMax(); })
      .Function("current", [](TriggerManager* m) { return NeedObject(m, "the manager").current(); });
  t.Class("TriggerObject")
      .Function("GetGroupId", [](TriggerObject* o) { return NeedObject(o, "the trigger").GetGroupId(); })
      .Function("IsRun", [](TriggerObject* o) { return NeedObject(o, "the trigger").IsRun(); })
      .Function("IsShowRun", [](TriggerObject* o) { return NeedObject(o, "the trigger").IsShowRun(); })
      .Function("IsHideRun", [](TriggerObject* o) { return NeedObject(o, "the trigger").IsHideRun(); });

  // The callback is moved into the registration, so nothing is left in this lambda once it
  // returns.
  t.Function("GameEventManager.RegisterEvent", [](GameEventTypes e, GameEventCallback cb) {
    GameEventManager::RegisterEvent(e, std::move(cb));
  });
  // The callback here is a different C++ object from the one RegisterEvent was given, so a match
  // cannot rest on the address of this parameter; it depends on how GameEventCallback values
  // compare.
  t.Function("GameEventManager.UnregisterEvent", [](GameEventTypes e, GameEventCallback cb) {
    GameEventManager::UnregisterEvent(e, cb);
  });
  // The short form passes an empty list, so RaiseEvent gets an argument list in both cases.
  t.Overloads(
      "GameEventManager.RaiseEvent", [](GameEventTypes e) { GameEventManager::RaiseEvent(e, {}); },
      [](GameEventTypes e, ValueList args) { GameEventManager::RaiseEvent(e, std::move(args)); });

  t.Function("NetworkManager.SendCustom", [](int32_t cmd, ValueList args) { NetworkManager::SendCustom(cmd, args); });
  t.Function("NetworkManager.RegisterServerCustom", [](SERVER_CUSTOM_MESSAGE_ENUM id, CustomMessageExplicitCallback cb) {
    NetworkManager::RegisterServerCustom(id, std::move(cb));
  });

  // The clock: delayed calls of a script function with the arguments given after it.
  t.Function("Updater.Instance", [] { return Updater::Instance(); });
  // Raw because the number of arguments is open: whatever follows the function is kept and passed
  // to it later.
  t.Raw("Updater.DelayCall", [](AppDomain& d, const ValueList& args) -> Value {
    // Guards args[0] and args[1], and also keeps args.begin() + 2 within the list further down.
    // With exactly two arguments the function is later called with an empty list.
    if (args.size() < 2) throw script::BindingError("(seconds, function, arguments...) expected");
    const float seconds = Read<float>(d, args[0], 0);
    auto fn = script::ScriptFunction::From(args[1]);
    if (!fn) throw script::BindingError("bad argument #2 (function expected, got " + DescribeValue(args[1]) + ")");
    // For (1.5, f, "a", 7) this holds "a" and 7.
    ValueList rest(args.begin() + 2, args.end());
    Updater* updater = Updater::Instance();
    // Without an updater nothing is scheduled and the script gets an empty value in place of a
    // handle; no error is raised.
    if (!updater) return {};
    // The lambda runs after this call has returned, so it owns copies of the function and the
    // arguments; a reference to args would dangle by then. What the script function returns is
    // discarded.
    engine::RoutineHandle h = updater->DelayCall(seconds, [f = *fn, rest = std::move(rest)] { f.Call(rest); });
    // A Raw binding returns a Value, so the handle is converted by hand. CancelDelayCall takes it
    // back as a RoutineHandle.
    return Marshal<engine::RoutineHandle>::To(d, h);
  });
  // Does nothing when there is no updater, which matches DelayCall scheduling nothing in that
  // case.
  t.Function("Updater.CancelDelayCall", [](engine::RoutineHandle h) {
    if (Updater* u = Updater::Instance()) u->CancelDelayCall(h);
  });

  // The settings are looked up on each call and not at registration, so the names can be
  // registered before the settings are loaded; a call made too early gets the error. The entries
  // below capture this lambda by copy, because the local variable is gone once BindManagers
  // returns.
  auto config = [] {
    AppConfig* c = AppConfig::Instance();
    if (!c) throw script::BindingError("the application settings are not loaded");
    return c;
  };
  t.Function("Tolvane.AppConfig.Locale", [config] { return config()->Locale(); });
  t.Function("Tolvane.AppConfig.ProductCode", [config] { return config()->ProductCode(); });
  t.Function("Tolvane.AppConfig.SwitchToLocale", [config](std::string locale) { return config()->SwitchToLocale(locale); });
  // A data member and not a call. The lambda's deduced return type is by value, so what goes to
  // marshalling is a copy of the member and not a reference into AppConfig.
  t.Function("Tolvane.AppConfig.SupportedLocales", [config] { return config()->SupportedLocales; });
  t.Function("Tolvane.AppConfig.UseServerListUpdate", [config] { return config()->UseServerListUpdate; });
}

// Offers the facade under two names: the wide set under Mevric.Patterns.Facade and four calls
// under Mevric.Interfaces.IFacade. Both take the same Ptr<Facade>, so a change to a shared call,
// such as GetMediator, has to be made in both places.
void BindFacade(BindingTable& t) {
  const std::string F = "Mevric.Patterns.Facade";
  BindNotifier<Facade>(t, F);
  t.Overloads(
      F + ".GetInstance", [] { return Facade::GetInstance(); },
      [](std::string key) { return Facade::GetInstance(key); });
  t.Function(F + ".HasCore", [](std::string key) { return Facade::HasCore(key); });
  t.Function(F + ".RemoveCore", [](std::string key) { Facade::RemoveCore(key); });
  t.Function(F + ".Init", [](Ptr<Facade> f, std::string key) { Need(f)->Init(key); });
  // The base form a script facade's override calls first.
  t.Function(F + ".InitializeFacade", [](Ptr<Facade> f) {
    // Only a facade made from a script class is an Adaptor; for another one the cast gives null
    // and the call is refused. Need runs first, so a null facade is reported as null and not as
    // unscripted.
    auto a = std::dynamic_pointer_cast<FacadeAdapter::Adaptor>(Need(f));
    if (!a) throw script::BindingError("not a scripted facade");
    a->InitializeFacade();
  });
  // Goes through the Adaptor in the same way as InitializeFacade, so it too is refused for a
  // facade that is not scripted.
  t.Function(F + ".CanCreateDirectly", [](Ptr<Facade> f, std::string name) {
    auto a = std::dynamic_pointer_cast<FacadeAdapter::Adaptor>(Need(f));
    if (!a) throw script::BindingError("not a scripted facade");
    return a->CanCreateDirectly(name);
  });
  // The form without a name passes nullopt, and so does the named form when its optional is empty.
  // NameOf yields a view into the parameter, which stays valid only until this lambda returns.
  t.Overloads(
      F + ".RegisterProxy", [](Ptr<Facade> f, IProxyPtr p) { Need(f)->RegisterProxy(std::nullopt, Need(p)); },
      [](Ptr<Facade> f, std::optional<std::string> name, IProxyPtr p) { Need(f)->RegisterProxy(NameOf(name), Need(p)); });
  t.Function(F + ".RetrieveProxy", [](Ptr<Facade> f, std::string name) { return Need(f)->RetrieveProxy(name); });
  t.Function(F + ".RemoveProxy", [](Ptr<Facade> f, std::string name) { return Need(f)->RemoveProxy(name); });
  t.Function(F + ".HasProxy", [](Ptr<Facade> f, std::string name) { return Need(f)->HasProxy(name); });
  // A command class (its full name or the script class) or a command object.
  t.Raw(F + ".RegisterCommand", [](AppDomain& d, const ValueList& args) -> Value {
    // Raw bindings receive the arguments as they came, so the count is checked before args[1] and
    // args[2] are touched.
    if (args.size() != 3) throw script::BindingError("(facade, name, command) expected");
    auto f = Need(Read<Ptr<Facade>>(d, args[0], 0));
    const std::string name = Read<std::string>(d, args[1], 1);
    Mevric::Type type;
    // The type conversion serves as a probe: false means the value names no class, and only then
    // is it read as a command object. The two paths end in different RegisterCommand overloads,
    // one given a type and the other an existing instance.
    if (Marshal<Mevric::Type>::From(d, args[2], type)) f->RegisterCommand(name, type);
    else f->RegisterCommand(name, Need(Read<ICommandPtr>(d, args[2], 2)));
    return {};
  });
  // The script learns only whether a command was removed, not which one. RemoveProxy and
  // RemoveMediator differ in that they pass on the facade's own result.
  t.Function(F + ".RemoveCommand", [](Ptr<Facade> f, std::string name) { return Need(f)->RemoveCommand(name).has_value(); });
  t.Function(F + ".HasCommand", [](Ptr<Facade> f, std::string name) { return Need(f)->HasCommand(name); });
  t.Overloads(
      F + ".RegisterMediator", [](Ptr<Facade> f, IMediatorPtr m) { Need(f)->RegisterMediator(std::nullopt, Need(m)); },
      [](Ptr<Facade> f, std::optional<std::string> name, IMediatorPtr m) {
        Need(f)->RegisterMediator(NameOf(name), Need(m));
      });
  t.Function(F + ".RemoveMediator", [](Ptr<Facade> f, std::string name) { return Need(f)->RemoveMediator(name); });
  t.Function(F + ".HasMediator", [](Ptr<Facade> f, std::string name) { return Need(f)->HasMediator(name); });
  t.Function(F + ".RetrieveMediator", [](Ptr<Facade> f, std::string name) { return Need(f)->RetrieveMediator(name); });
  t.Function(F + ".GetMediator", [](Ptr<Facade> f, std::string name) { return Need(f)->GetMediator(name); });
  t.Function(F + ".RetrieveOrCreateMediator",
             [](Ptr<Facade> f, std::string name) { return Need(f)->RetrieveOrCreateMediator(name); });
  // (facade, name[, param]) on a facade; (core name, mediator name, param) class-wide.
  t.Raw(F + ".CreateMediator", [](AppDomain& d, const ValueList& args) -> Value {
    // Tells the class-wide form from the facade form by its first argument, so it must run before
    // args[0] is read as a facade. ("Main", "Bag", 5) is class-wide and goes to core Main; a
    // facade followed by "Bag" and 5 falls through. The class-wide form needs all three arguments:
    // ("Main", "Bag") also falls through and is read as a facade call.
    if (args.size() == 3 && args[0].Is<std::string>())
      return Value(Facade::CreateMediator(args[0].As<std::string>(), Read<std::string>(d, args[1], 1), args[2]));
    if (args.size() < 2 || args.size() > 3) throw script::BindingError("(facade, name[, param]) expected");
    auto f = Need(Read<Ptr<Facade>>(d, args[0], 0));
    // The size test keeps args[2] from being read when only two arguments came; the mediator then
    // gets an empty Value as its parameter.
    return Value(f->CreateMediator(Read<std::string>(d, args[1], 1), args.size() == 3 ? args[2] : Value()));
  });
  t.Function(F + ".BindMediator",
             [](Ptr<Facade> f, std::string name, Mevric::Type type) { Need(f)->BindMediator(name, type); });
  t.Overloads(
      F + ".SetMediatorType",
      [](Ptr<Facade> f, std::string name, Facade::MediatorType type) { Need(f)->SetMediatorType(name, type); },
      [](Ptr<Facade> f, std::string name, Facade::MediatorType type, std::string ignoreName) {
        Need(f)->SetMediatorType(name, type, ignoreName);
      });
  // Called on the class, so the script passes no facade. Without a body the one-argument overload
  // is used.
  t.Overloads(
      F + ".BroadcastNotification", [](std::string name) { Facade::BroadcastNotification(name); },
      [](std::string name, Value body) { Facade::BroadcastNotification(name, body); });
  // The four data calls are class-wide too: the integer key is all that identifies an entry, so
  // scripts using different facades have to avoid picking the same number.
  t.Function(F + ".BindData", [](int32_t key, Value data) { Facade::BindData(key, std::move(data)); });
  t.Function(F + ".UnbindData", [](int32_t key) { Facade::UnbindData(key); });
  t.Function(F + ".GetData", [](int32_t key) { return Facade::GetData(key); });
  t.Function(F + ".HasData", [](int32_t key) { return Facade::HasData(key); });
  t.Function(F + ".IsExitPopup", [] { return Facade::IsExitPopup(); });

  const std::string I = "Mevric.Interfaces.IFacade";
  t.Function(I + ".GetMediator", [](Ptr<Facade> f, std::string name) { return Need(f)->GetMediator(name); });
  t.Function(I + ".HasProxy", [](Ptr<Facade> f, std::string name) { return Need(f)->HasProxy(name); });
  t.Function(I + ".RemoveProxy", [](Ptr<Facade> f, std::string name) { return Need(f)->RemoveProxy(name); });
  // Accepts a command object only. Registering by class goes through the Mevric.Patterns.Facade
  // form.
  t.Function(I + ".RegisterCommand",
             [](Ptr<Facade> f, std::string name, ICommandPtr c) { Need(f)->RegisterCommand(name, Need(c)); });
}

void BindPatterns(BindingTable& t) {
  const std::string N = "Mevric.Patterns.Notification";
  // The return types are written out so that each form hands back the INotification pointer that
  // Name, Body, SetBody and the other accessors take, whatever Make itself is declared to return.
  t.Overloads(
      N + ".New", [](std::string name) -> Ptr<INotification> { return Notification::Make(name); },
      [](std::string name, Value body) -> Ptr<INotification> { return Notification::Make(name, body); },
      [](std::string name, Value body, std::string type) -> Ptr<INotification> {
        return Notification::Make(name, body, type);
      });
  t.Function(N + ".Name", [](Ptr<INotification> n) { return Need(n)->Name(); });
  t.Function(N + ".Body", [](Ptr<INotification> n) { return Need(n)->Body(); });
  t.Function(N + ".Type", [](Ptr<INotification> n) { return Need(n)->Type(); });
  t.Function(N + ".SetBody", [](Ptr<INotification> n, Value body) { Need(n)->SetBody(std::move(body)); });
  t.Function(N + ".ToString", [](Ptr<INotification> n) { return Need(n)->ToString(); });

  const std::string M = "Mevric.Patterns.Mediator";
  BindNotifier<Mediator>(t, M);
  t.Function(M + ".MediatorName", [](Ptr<Mediator> m) { return Need(m)->MediatorName(); });
  t.Function(M + ".ViewComponent", [](Ptr<Mediator> m) { return Need(m)->ViewComponent(); });
  t.Function(M + ".SetViewComponent", [](Ptr<Mediator> m, Value v) { Need(m)->SetViewComponent(std::move(v)); });
  // The script name carries a get_ prefix that the C++ method lacks; scripts have to use the
  // prefixed form.
  t.Function(M + ".get_ListNotificationInterests",
             [](Ptr<Mediator> m) { return Need(m)->ListNotificationInterests(); });
  t.Function(M + ".HandleNotification", [](Ptr<Mediator> m, INotificationPtr n) { Need(m)->HandleNotification(n); });
  t.Function(M + ".OnRegister", [](Ptr<Mediator> m) { Need(m)->OnRegister(); });
  t.Function(M + ".OnReady", [](Ptr<Mediator> m, Value p) { Need(m)->OnReady(p); });
  t.Function(M + ".OnRemove", [](Ptr<Mediator> m) { Need(m)->OnRemove(); });
  t.Function(M + ".OnClosePage", [](Ptr<Mediator> m) { Need(m)->OnClosePage(); });
  t.Function(M + ".OnLoadComplete", [](Ptr<Mediator> m) { Need(m)->OnLoadComplete(); });
  t.Function(M + ".OnSubPageLoadComplete", [](Ptr<Mediator> m) { Need(m)->OnSubPageLoadComplete(); });

  const std::string P = "Mevric.Patterns.Proxy";
  BindNotifier<Proxy>(t, P);
  t.Function(P + ".ProxyName", [](Ptr<Proxy> p) { return Need(p)->ProxyName(); });
  t.Function(P + ".Data", [](Ptr<Proxy> p) { return Need(p)->Data(); });
  t.Function(P + ".SetData", [](Ptr<Proxy> p, Value v) { Need(p)->SetData(std::move(v)); });
  t.Function(P + ".OnRegister", [](Ptr<Proxy> p) { Need(p)->OnRegister(); });
  t.Function(P + ".OnRemove", [](Ptr<Proxy> p) { Need(p)->OnRemove(); });

  const std::string C = "Mevric.Patterns.SimpleCommand";
  BindNotifier<SimpleCommand>(t, C);
  t.Function(C + ".Execute", [](Ptr<SimpleCommand> c, INotificationPtr n) { Need(c)->Execute(n); });
}

void BindPages(BindingTable& t) {
  // Registers the same seven calls under both names, with AbstractPage as the receiver in both
  // cases. Calls that need a UIPage follow after the loop and exist only under the UIPage name.
  for (const std::string base : {"Pellon.UI.UIPage", "Pellon.UI.AbstractPage"}) {
    t.Function(base + ".OnClose", [](Ptr<AbstractPage> p) { Need(p)->OnClose(); });
    t.Function(base + ".OnHide", [](Ptr<AbstractPage> p) { Need(p)->OnHide(); });
    t.Function(base + ".OnShow", [](Ptr<AbstractPage> p) { Need(p)->OnShow(); });
    t.Function(base + ".OnLoadComplete", [](Ptr<AbstractPage> p, UIBind* bind) { Need(p)->OnLoadComplete(bind); });
    t.Function(base + ".IsLoadCompleted", [](Ptr<AbstractPage> p) { return Need(p)->m_IsLoadCompleted; });
    t.Function(base + ".IsClose", [](Ptr<AbstractPage> p) { return Need(p)->m_IsClose; });
    // Hands out a bare pointer that does not own the scene object, and null when the page has
    // none.
    t.Function(base + ".SceneObject", [](Ptr<AbstractPage> p) { return Need(p)->sceneObject.get(); });
  }
  const std::string U = "Pellon.UI.UIPage";
  t.Function(U + ".OnFadeInEnd", [](Ptr<UIPage> p) { Need(p)->OnFadeInEnd(); });
  t.Function(U + ".OnFadeOutEnd", [](Ptr<UIPage> p) { Need(p)->OnFadeOutEnd(); });
  t.Function(U + ".OnBackKeyPress", [](Ptr<UIPage> p) { return Need(p)->OnBackKeyPress(); });
  t.Function(U + ".Load", [](Ptr<UIPage> p, std::string name, bool isAsync) { Need(p)->Load(name, isAsync); });
  t.Function(U + ".Close", [](Ptr<UIPage> p) { Need(p)->Close(); });
  t.Function(U + ".SetHolder", [](Ptr<UIPage> p, Ptr<Mediator> holder) {
    // The cast is resolved at compile time, with no check at run time. A null mediator casts to a
    // null holder, so passing one clears the page's holder.
    Need(p)->holder = std::static_pointer_cast<Pellon::UI::IPageHolder>(holder);
  });
  t.Function(U + ".SetType", [](Ptr<UIPage> p, Pellon::UI::UIType type) { Need(p)->type = type; });
  t.Function(U + ".Name", [](Ptr<UIPage> p) { return Need(p)->m_Name; });
  t.Function(U + ".CreateSubPage", [](Ptr<UIPage> p, Mevric::Type type) { return Need(p)->CreateSubPage(type); });
  t.Function(U + ".FindPage", [](std::string name) { return UIPage::FindPage(name); });
  t.Function(U + ".TryCloseAll", [] { UIPage::TryCloseAll(); });
  t.Function(U + ".ClearAll", [] { UIPage::ClearAll(); });
  t.Class("Tolvane.NativeEditBox").Function("KeyboardHeight", &Tolvane::NativeEditBox::KeyboardHeight);
  // The page manager.
  t.Function(U + ".Show", [](Ptr<UIPage> p, bool updateMask) { Need(p)->Show(updateMask); });
  t.Function(U + ".Hide", [](Ptr<UIPage> p, bool updateMask) { Need(p)->Hide(updateMask); });
  // The number becomes a UIMode by plain conversion, so the integers used in scripts have to match
  // the values of that type.
  t.Function(U + ".SetMode", [](Ptr<UIPage> p, int32_t mode) { Need(p)->mode = Pellon::UI::UIMode(mode); });
  t.Function(U + ".SetIsShowMask", [](Ptr<UIPage> p, bool on) { Need(p)->IsShowMask = on; });
  t.Function(U + ".SetIsGCOnClose", [](Ptr<UIPage> p, bool on) { Need(p)->isGCOnClose = on; });
  t.Function(U + ".IsGCOnClose", [](Ptr<UIPage> p) { return Need(p)->isGCOnClose; });
  t.Function(U + ".IsShow", [](Ptr<UIPage> p) { return Need(p)->isShow; });
  t.Function(U + ".SortingOrder", [](Ptr<UIPage> p) { return Need(p)->sortingOrder(); });
  t.Function(U + ".Init", [] { UIPage::Init(); });
  t.Function(U + ".IsBeCurrentUIPage", [](Pellon::UI::UIType type, std::string name) { return UIPage::IsBeCurrentUIPage(type, name); });
  t.Function(U + ".GetTopUIPage", [] { return UIPage::GetTopUIPage(); });
  // The script names differ from the C++ ones: GetIsFullScreenShowing maps to IsFullScreenShowing,
  // and SetIsFullScreenShowing to SetFullScreenShowing. Both work on the class, not on a page.
  t.Function(U + ".GetIsFullScreenShowing", [] { return UIPage::IsFullScreenShowing(); });
  t.Function(U + ".SetIsFullScreenShowing", [](bool on) { UIPage::SetFullScreenShowing(on); });
}

// Components here arrive as raw pointers, so Need does not apply; most entries test for null
// themselves, with a message naming the kind of object.
void BindUiFramework(BindingTable& t) {
  const std::string R = "UIRoot";
  t.Function(R + ".S", [] { return UIRoot::S(); });
  t.Function(R + ".uiSize", [] { return UIRoot::uiSize(); });
  t.Function(R + ".isMatchHeight", [] { return UIRoot::isMatchHeight(); });
  t.Function(R + ".isMatchWidth", [] { return UIRoot::isMatchWidth(); });
  t.Function(R + ".uiScale", [](UIRoot* r) {
    if (!r) throw script::BindingError("the root is null");
    return r->uiScale();
  });
  t.Function(R + ".SetPageIsCanBack", [](UIRoot* r, bool on) {
    if (!r) throw script::BindingError("the root is null");
    r->pageIsCanBack = on;
  });
  t.Function(R + ".HidePanel", [](UIRoot* r) {
    if (!r) throw script::BindingError("the root is null");
    r->HidePanel();
  });
  // The result of Find goes through GetGo, so the script receives a scene object and not the item
  // that the bind stores.
  t.Function("UIBind.Find", [](UIBind* b, std::string name) -> engine::SceneObject* {
    if (!b) throw script::BindingError("the bind is null");
    return Pellon::EngineUtils::GetGo(b->Find(name));
  });
  // The sorting components: the scripts' callback of UIRendererSorting, and UIOrder.
  t.Raw("UIRendererSorting.SetUIRendererSorting", [](AppDomain&, const ValueList& args) -> Value {
    // No argument or nil removes the callback. Testing for this first keeps nil from reaching the
    // function check, which would refuse it.
    if (args.empty() || args[0].IsNone()) {
      UIRendererSorting::SetUIRendererSorting() = nullptr;
      return {};
    }
    auto fn = script::ScriptFunction::From(args[0]);
    if (!fn) throw script::BindingError("bad argument #1 (function expected, got " + DescribeValue(args[0]) + ")");
    // SetUIRendererSorting() returns a reference to the stored callback, and the assignment goes
    // through it. There is one slot, so a second call replaces the first. The script function is
    // copied into the lambda because the sorting runs after args is gone; the transform is wrapped
    // as an EngineObject reference and the offset widened to int64_t to become script values.
    UIRendererSorting::SetUIRendererSorting() = [f = *fn](engine::Transform* t, int32_t offset) {
      f.Call({engine::Value(engine::Ref<engine::EngineObject>(t)), engine::Value(static_cast<int64_t>(offset))});
    };
    return {};
  });
  t.Function("Pellon.UI.UIOrder.addObject", [](Pellon::UI::UIOrder* o, engine::SceneObject* obj) {
    if (!o) throw script::BindingError("the order is null");
    o->addObject(obj);
  });
  t.Function("Pellon.UI.UIOrder.setOrder", [](Pellon::UI::UIOrder* o) {
    if (!o) throw script::BindingError("the order is null");
    o->setOrder();
  });
  // Assigns the order field and nothing more; setOrder is not called here and stays a separate
  // call for the script.
  t.Function("Pellon.UI.UIOrder.SetOrderOffset", [](Pellon::UI::UIOrder* o, int32_t order) {
    if (!o) throw script::BindingError("the order is null");
    o->order = order;
  });
  // Play returns a reference. Its address is passed on, so a script can make its next call on the
  // result.
  t.Function("UIPagePlayer.Play", [](UIPagePlayer* p, std::string clip) -> UIPagePlayer* {
    if (!p) throw script::BindingError("the player is null");
    return &p->Play(clip);
  });
  t.Function("Transition.Play", [](Transition* x) {
    if (!x) throw script::BindingError("the transition is null");
    x->Play();
  });
  t.Function("Transition.Pause", [](Transition* x) {
    if (!x) throw script::BindingError("the transition is null");
    x->Pause();
  });
  t.Function("Transition.Resume", [](Transition* x) {
    if (!x) throw script::BindingError("the transition is null");
    return x->Resume();
  });
  t.Function("UISpritesData.SetSprite", [](UISpritesData* d, engine::Image* image, std::string name) {
    if (!d) throw script::BindingError("the sprite data is null");
    return d->SetSprite(image, name);
  });
  // A null scene object yields null and no error, so a script can try the lookup and test the
  // result. The check for a null text comes later, in get_text and set_text.
  t.Function("Text.On", [](engine::SceneObject* go) { return go ? go->GetComponent<engine::Text>() : nullptr; });
  t.Function("Text.get_text", [](engine::Text* x) { return NeedObject(x, "the text").text; });
  t.Function("Text.set_text", [](engine::Text* x, std::string v) { NeedObject(x, "the text").text = std::move(v); });
  t.Function("UIHelper.SetGray", [](engine::SceneObject* root, bool gray) { UIHelper::SetGray(root, gray); });
  t.Function("UIHelper.SetGrayRecursive", [](engine::SceneObject* root, bool gray) { UIHelper::SetGrayRecursive(root, gray); });
  t.Function("UIHelper.GetColorText", [](engine::Color c, std::string text) { return UIHelper::GetColorText(c, text); });
  const std::string P = "Pellon.TextPrint";
  t.Function(P + ".StartTyperEffect", [](Pellon::TextPrint* p, std::string s) {
    if (!p) throw script::BindingError("the typewriter is null");
    p->StartTyperEffect(s);
  });
  t.Function(P + ".FinishTyperEffect", [](Pellon::TextPrint* p) {
    if (!p) throw script::BindingError("the typewriter is null");
    p->FinishTyperEffect();
  });
  t.Function(P + ".IsActive", [](Pellon::TextPrint* p) {
    if (!p) throw script::BindingError("the typewriter is null");
    return p->IsActive();
  });
  const std::string E = "Pellon.EngineUtils";
  t.Function(E + ".SetLayer", [](engine::SceneObject* go, std::string layer, std::string ignoreTag) {
    Pellon::EngineUtils::SetLayer(go, layer, ignoreTag);
  });
  t.Function(E + ".ObjectDestroy", [](engine::SceneObject* go, float t) { Pellon::EngineUtils::ObjectDestroy(go, t); });
  t.Function(E + ".GetLayersMask", [](engine::ValueList names) {
    std::vector<std::string> list;
    // Entries that are not strings are skipped without an error: "UI", 3, "Map" gives a mask for
    // UI and Map only.
    for (const auto& n : names)
      if (const std::string* s = n.TryGet<std::string>()) list.push_back(*s);
    return Pellon::EngineUtils::GetLayersMask(list);
  });
  t.Function("Tolvane.UISafeAreaManager.Instance", [] { return Tolvane::UISafeAreaManager::Instance(); });
}

// A script makes an option with New, fills in the remaining fields through the setters, and passes
// it to the helper with SetTextTranslateOption. TranslateText does not check here that an option
// was set.
void BindTranslation(BindingTable& t) {
  using Tolvane::TextTranslateHelper;
  using Tolvane::TextTranslateOption;
  const std::string H = "Tolvane.TextTranslateHelper";
  t.Function(H + ".GetHelper", [] { return TextTranslateHelper::GetHelper(); });
  t.Function(H + ".SetTextTranslateOption", [](TextTranslateHelper* h, Ptr<TextTranslateOption> o) {
    if (!h) throw script::BindingError("the helper is null");
    // Moves the shared pointer and not the option, so the binding makes no second copy of the
    // settings.
    h->SetTextTranslateOption(std::move(o));
  });
  t.Function(H + ".TranslateText", [](TextTranslateHelper* h, std::string content, int32_t refId,
                                      engine::SystemLanguage language, Ptr<ITextTranslate> listener) {
    if (!h) throw script::BindingError("the helper is null");
    h->TranslateText(content, refId, language, std::move(listener));
  });
  const std::string O = "Tolvane.TextTranslateOption";
  // Takes only the five constructor values. User, role, server, device and version details have
  // setters of their own below, each of which refuses a null option.
  t.Function(O + ".New", [](int32_t productId, std::string apiKey, int64_t randomDigit, std::string split,
                            std::string exclude) {
    return std::make_shared<TextTranslateOption>(productId, std::move(apiKey), randomDigit, std::move(split),
                                                 std::move(exclude));
  });
  t.Function(O + ".SetSplitMatchRegex", [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->SplitMatchRegex = v; });
  t.Function(O + ".SetSS", [](Ptr<TextTranslateOption> o, int32_t v) { Need(o)->SS = v; });
  t.Function(O + ".SetUserId", [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->UserId = v; });
  t.Function(O + ".SetRoleId", [](Ptr<TextTranslateOption> o, int64_t v) { Need(o)->RoleId = v; });
  t.Function(O + ".SetServerId", [](Ptr<TextTranslateOption> o, int64_t v) { Need(o)->ServerId = v; });
  t.Function(O + ".SetImei", [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->Imei = v; });
  t.Function(O + ".SetGameVersion", [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->GameVersion = v; });
  t.Function(O + ".SetSDKVersion", [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->SDKVersion = v; });
  t.Function(O + ".SetMobileModel", [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->MobileModel = v; });
  t.Function(O + ".SetMobileSystemVersion",
             [](Ptr<TextTranslateOption> o, std::string v) { Need(o)->MobileSystemVersion = v; });
}

// Covers only the writing half of JSON. JsonMapper.ToObject is registered by
// RegisterJsonRedirections, so a domain needs that call as well before scripts can read JSON.
void BindSupport(BindingTable& t) {
  t.Function("TreeFileManager.Init", [] { TreeFileManager::Init(); });
  t.Function("JsonMapper.ToJson", [](Value v) { return JsonMapper::ToJson(v); });
}

}  // namespace

// These declarations must stay outside the unnamed namespace. Inside it they would name functions
// local to this translation unit, and the calls in RegisterCoreBindings would not link to the
// definitions elsewhere.
void BindEffects(BindingTable& t);
void BindSound(BindingTable& t);  // sound_bindings.cpp
void BindWorldMap(BindingTable& t);  // world_bindings.cpp
void BindMapCameras(BindingTable& t);  // map_camera_bindings.cpp
void BindScenePropsAndEffects(BindingTable& t);  // scene_prop_bindings.cpp
void BindContainers(BindingTable& t);  // container_bindings.cpp
void BindCutscene(BindingTable& t);  // cutscene_bindings.cpp
void BindAvatars(BindingTable& t);  // avatar_bindings.cpp

// Positions for the calls that take them (effects, entities).
void BindMath(BindingTable& t) {
  // Vectors pass by value and there are no setters, so a script changes a component by building a
  // new vector: Vector3.New(Vector3.x(v), 0, Vector3.z(v)) flattens v.
  t.Function("Vector3.New", [](float x, float y, float z) { return engine::Vector3(x, y, z); });
  t.Function("Vector3.x", [](engine::Vector3 v) { return v.x; });
  t.Function("Vector3.y", [](engine::Vector3 v) { return v.y; });
  t.Function("Vector3.z", [](engine::Vector3 v) { return v.z; });
  t.Function("Vector2.New", [](float x, float y) { return engine::Vector2(x, y); });
  t.Function("Vector2.x", [](engine::Vector2 v) { return v.x; });
  t.Function("Vector2.y", [](engine::Vector2 v) { return v.y; });
}
// These three take the domain and not the shared table, so they cannot be called from a Bind
// function, which sees only the table.
void RegisterTextBindings(const std::shared_ptr<AppDomain>& domain);  // text_bindings.cpp
void RegisterInputBindings(const std::shared_ptr<AppDomain>& domain);  // input_bindings.cpp
void RegisterWidgetBindings(const std::shared_ptr<AppDomain>& domain);  // widget_bindings.cpp

// A new Bind function takes effect only once it is called from this list; declaring it above is
// not enough. The table is a local that the Bind calls share by reference, so none of them may
// keep that reference after returning.
void RegisterCoreBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  BindMath(t);
  BindEffects(t);
  BindSound(t);
  BindWorldMap(t);
  BindMapCameras(t);
  BindScenePropsAndEffects(t);
  BindCutscene(t);
  BindLogging(t);
  BindManagers(t);
  BindFacade(t);
  BindPatterns(t);
  BindPages(t);
  BindUiFramework(t);
  BindTranslation(t);
  BindSupport(t);
  BindContainers(t);
  BindAvatars(t);
  RegisterTextBindings(domain);
  RegisterInputBindings(domain);
  RegisterWidgetBindings(domain);
}

}  // namespace Tolvane::Script

namespace Tolvane::Script {

// Has to be called for the domain in addition to RegisterCoreBindings; otherwise
// JsonMapper.ToObject is not registered by this code.
void RegisterJsonRedirections(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  // Parse to an object: plain values as they come; with a script class, a new instance whose
  // fields are the members of the JSON object (nested objects are not mapped).
  t.Raw("JsonMapper.ToObject", [](AppDomain& d, const ValueList& args) -> Value {
    if (args.empty() || args.size() > 2) throw script::BindingError("(json[, class]) expected");
    const std::string text = Read<std::string>(d, args[0], 0);
    // The last argument turns off the parser's exceptions: malformed text gives a discarded value,
    // which the next line turns into a script error. Without it a parse exception would leave the
    // binding in place of a BindingError.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw script::BindingError("malformed JSON");
    // With no class given, the document must be one that ReadAs can turn into a value by itself,
    // such as the text 5. Otherwise the script is told that a target class is needed.
    if (args.size() == 1) {
      auto v = JsonMapper::ReadAs(doc, engine::ValueKind::None);
      if (!v) throw script::BindingError("JSON objects need a target class");
      return *v;
    }
    Mevric::Type type;
    // Both tests are needed: the argument must convert to a type, and this domain must have a
    // script class of that name. A compiled type passes the first test but not the second unless a
    // script class shares its name.
    if (!Marshal<Mevric::Type>::From(d, args[1], type) || !d.HasClass(type.FullName()))
      throw script::BindingError("bad argument #2 (script class expected)");
    // Checked before CreateInstance, so a document such as [1, 2] fails without an instance having
    // been made.
    if (!doc.is_object()) throw script::BindingError("a JSON object is expected for " + type.FullName());
    script::CallResult made = d.domain().CreateInstance(type.FullName());
    // The pointer is taken from made.value, so made has to stay alive and unchanged while the loop
    // below uses obj. It may be null when creation failed, which is why the next line tests both.
    const script::ScriptObject* obj = script::AsScriptObject(made.value);
    if (!made.ok() || !obj) throw script::BindingError("could not create " + type.FullName() + ": " + made.error);
    for (const auto& [key, node] : doc.items()) {
      auto v = JsonMapper::ReadAs(node, engine::ValueKind::None);
      // Members that ReadAs cannot turn into a plain value are skipped, and their fields keep what
      // the new instance gave them. For {"id": 7, "pos": {"x": 1}} the field id is set to 7 and
      // pos is left alone.
      if (v) d.domain().SetField(*obj, key, *v);
    }
    return made.value;
  });
}

}  // namespace Tolvane::Script
