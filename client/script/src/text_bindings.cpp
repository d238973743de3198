// The text widgets' operations as the scripts reach them: the blocked-word filter, the built-in
// strings, the rich text, the countdowns, the tool bar, the sprite animation, the sprite sets and
// the small labels. The filter and strings act on the current context's (or world's) instance.
#include <memory>
#include <optional>
#include <string>

#include "client_script/bindings.h"
#include "client_script/delegate_types.h"
#include "core/date_format_helper.h"
#include "core/logger.h"
#include "engine/ui_controls.h"
#include "platform_script/function.h"
#include "ui/rich_text.h"
#include "ui/shielded_word_data.h"
#include "ui/sprite_animation.h"
#include "ui/strings.h"
#include "ui/text_decorations.h"
#include "ui/time_down.h"

// Binds the text and small UI widgets to the scripts, mostly as thin functions that check the
// object with Need and forward the call. RegisterTextBindings makes one BindingTable and passes it
// to a function per widget group. Callbacks from scripts are stored in the widget as C++
// functions: typed ones arrive as an Action, and those that need special handling are read by hand
// through ObjectArgument and FunctionArgument. Wrong arguments raise a script error at once. The
// hand-wrapped callbacks run later, so their failures are logged instead.
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::RichText)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownBase)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownLabel)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownLabel2)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownDesLabel)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownStatusLabel)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownFillAmount)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownProgressImage)
TOLVANE_SCRIPT_ENGINE_OBJECT(TimeDownSlider)
TOLVANE_SCRIPT_ENGINE_OBJECT(NumDownLabel)
TOLVANE_SCRIPT_ENGINE_OBJECT(ToolBar)
TOLVANE_SCRIPT_ENGINE_OBJECT(SpriteAnimation)
TOLVANE_SCRIPT_ENGINE_OBJECT(SpritesDataHolder)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::Image)
TOLVANE_SCRIPT_ENGINE_OBJECT(ShowFPS)
TOLVANE_SCRIPT_ENGINE_OBJECT(LoadingValue)
TOLVANE_SCRIPT_ENGINE_OBJECT(engine::CanvasGroup)
TOLVANE_SCRIPT_ENGINE_OBJECT(pool::SpawnPool)

namespace Tolvane::Script {
// These names match the class names used in the bindings below, so a rename has to be made in both
// places. Image and CanvasGroup have no functions of their own here and occur only as arguments.
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::RichText, "Tolvane.RichText")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownBase, "TimeDownBase")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownLabel, "TimeDownLabel")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownLabel2, "TimeDownLabel2")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownDesLabel, "TimeDownDesLabel")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownStatusLabel, "TimeDownStatusLabel")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownFillAmount, "TimeDownFillAmount")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownProgressImage, "TimeDownProgressImage")
TOLVANE_SCRIPT_TYPE_NAME(TimeDownSlider, "TimeDownSlider")
TOLVANE_SCRIPT_TYPE_NAME(NumDownLabel, "NumDownLabel")
TOLVANE_SCRIPT_TYPE_NAME(ToolBar, "ToolBar")
TOLVANE_SCRIPT_TYPE_NAME(SpriteAnimation, "SpriteAnimation")
TOLVANE_SCRIPT_TYPE_NAME(SpritesDataHolder, "SpritesDataHolder")
TOLVANE_SCRIPT_TYPE_NAME(engine::Image, "Image")
TOLVANE_SCRIPT_TYPE_NAME(ShowFPS, "ShowFPS")
TOLVANE_SCRIPT_TYPE_NAME(LoadingValue, "LoadingValue")
TOLVANE_SCRIPT_TYPE_NAME(engine::CanvasGroup, "CanvasGroup")
TOLVANE_SCRIPT_TYPE_NAME(pool::SpawnPool, "pool.SpawnPool")

namespace {

// An empty Action has to become an empty std::function. Wrapped as it is, it could look set to a
// widget that tests the callback before calling it.
std::function<void()> Plain(const Action<>& fn) { return fn ? std::function<void()>(fn) : nullptr; }

// A script function as the first argument after the object; none clears.
std::optional<script::ScriptFunction> FunctionArgument(const engine::ValueList& args, size_t index) {
  // A missing argument and an explicit nil both give no function, which the callers take as a
  // request to clear. Any other value that is not a function throws. The index counts from 0 and
  // the message from 1, so index 1 is reported as argument #2.
  if (args.size() <= index || args[index].IsNone()) return std::nullopt;
  auto fn = script::ScriptFunction::From(args[index]);
  if (!fn)
    throw script::BindingError("bad argument #" + std::to_string(index + 1) + " (function expected, got " +
                               DescribeValue(args[index]) + ")");
  return fn;
}

// Reads the object of a setter bound with Raw, where no typed parameters do the conversion. Call
// it before FunctionArgument, as the callers do, so the argument count is checked first.
template <class T>
T* ObjectArgument(AppDomain& d, const engine::ValueList& args) {
  // The count includes the object itself. A setter called with the object alone is therefore
  // refused, and clearing takes an explicit nil.
  if (args.size() != 2) throw script::BindingError("expected 2 arguments, got " + std::to_string(args.size()));
  T* obj = nullptr;
  detail::ReadArgument(d, args[0], 0, obj);
  return &Need(obj);
}

// Keeps "absent" apart from "empty": no string becomes nil, while an empty string stays a string.
engine::Value Optional(const std::optional<std::string>& s) { return s ? engine::Value(*s) : engine::Value(); }

void RegisterRichText(BindingTable& t) {
  using Tolvane::RichText;
  t.Class("Tolvane.RichText")
      // The rich text on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<RichText>() : nullptr; })
      .Function("text", [](RichText* r) { return Need(r).GetText(); })
      .Function("set_text", [](RichText* r, std::string v) { Need(r).SetText(v); })
      .Function("UpdateText", [](RichText* r) { Need(r).UpdateText(); })
      .Function("faceSize", [](RichText* r) { return Need(r).faceSize; })
      .Function("set_faceSize", [](RichText* r, int32_t v) { Need(r).faceSize = v; })
      .Function("set_iconPool", [](RichText* r, pool::SpawnPool* p) { Need(r).iconPool = engine::Ref<pool::SpawnPool>(p); })
      .Function("iconCount", [](RichText* r) { return static_cast<int32_t>(Need(r).icons().size()); })
      .Function("underlineCount", [](RichText* r) { return static_cast<int32_t>(Need(r).underlines().size()); })
      .Function("set_loadDelegate", [](RichText* r, RichText::LoadIconDelegate fn) { Need(r).loadDelegate = std::move(fn); })
      .Function("set_onClickedDelegate", [](RichText* r, Action<> fn) {
        // Starts empty, so an empty Action overwrites the old delegate with an empty one. That is
        // how a script removes its click callback.
        RichText::OnClickedDelegate d;
        if (fn) d = RichText::OnClickedDelegate(std::function<void()>(fn));
        Need(r).onClickedDelegate = std::move(d);
      })
      // A click on a point of the text, in its local coordinates (what the input module's
      // click hook does after converting the pointer).
      .Function("ClickAtLocal", [](RichText* r, float x, float y) { Need(r).ClickAtLocal({x, y}); })
      // The handler gets (name, args); a missing one is nil.
      .Raw("set_clickHandler", [](AppDomain& d, const engine::ValueList& args) -> engine::Value {
        RichText* r = ObjectArgument<RichText>(d, args);
        auto fn = FunctionArgument(args, 1);
        if (!fn) {
          // Clearing stores a handler that does nothing instead of an empty function, so the
          // member can still be called without a test. The handler set before is dropped, not
          // restored.
          r->clickHandler = [](const std::optional<std::string>&, const std::optional<std::string>&) {};
          return {};
        }
        // The script function is captured by value because the handler lives on in the widget
        // after this call returns. What the script returns is ignored; only a failed call is
        // reported.
        r->clickHandler = [f = *fn](const std::optional<std::string>& name, const std::optional<std::string>& a) {
          auto res = f.Call({Optional(name), Optional(a)});
          if (!res.ok()) Tolvane::Logger::LogError("[RichText] click handler failed: " + res.error);
        };
        return {};
      }, "(Tolvane.RichText, function(name, args))");
}

// The countdown kinds each have their own SetCD because their argument lists differ; what they
// have in common is bound once on TimeDownBase. Times are passed as 64-bit milliseconds, and the
// end and free callbacks go through Plain, so an empty one clears the old one.
void RegisterCountdowns(BindingTable& t) {
  t.Class("TimeDownBase")
      // The countdown of any kind on an object (nil when it has none).
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<TimeDownBase>() : nullptr; })
      .Function("Value", [](TimeDownBase* b) { return Need(b).Value(); })
      .Function("IsStop", [](TimeDownBase* b) { return Need(b).IsStop(); })
      .Function("set_OnEnd", [](TimeDownBase* b, Action<> fn) { Need(b).OnEnd = Plain(fn); })
      .Function("set_OnFree", [](TimeDownBase* b, Action<> fn) { Need(b).OnFree = Plain(fn); });
  t.Class("TimeDownLabel")
      .Function("SetCD", [](TimeDownLabel* l, int64_t ms, std::string format, int32_t freeTime) {
        Need(l).SetCD(ms, format, freeTime);
      })
      .Function("SetNameInterval", [](TimeDownLabel* l, std::string name) { Need(l).SetNameInterval(name); });
  t.Class("TimeDownLabel2")
      .Function("SetCD", [](TimeDownLabel2* l, int64_t ms, std::string format, int32_t freeTime) {
        Need(l).SetCD(ms, format, freeTime);
      })
      .Function("SetNameInterval", [](TimeDownLabel2* l, std::string name) { Need(l).SetNameInterval(name); })
      // function(ms) -> text; a failing or non-text answer shows the core's format.
      .Raw("set_TimeFormatFunc", [](AppDomain& d, const engine::ValueList& args) -> engine::Value {
        TimeDownLabel2* l = ObjectArgument<TimeDownLabel2>(d, args);
        auto fn = FunctionArgument(args, 1);
        if (!fn) {
          // Here clearing really empties the function, unlike the rich text's click handler.
          l->TimeFormatFunc = nullptr;
          return {};
        }
        l->TimeFormatFunc = [f = *fn](int64_t ms) -> std::string {
          auto res = f.Call({engine::Value(ms)});
          // Only a real string is accepted: a function that returns the number 12 counts as giving
          // no text. The pointer refers into the call's result, so the text is copied out by the
          // return before that result is destroyed.
          if (const std::string* s = res.ok() ? res.value.TryGet<std::string>() : nullptr) return *s;
          Tolvane::Logger::LogError("[TimeDownLabel2] TimeFormatFunc gave no text" + (res.ok() ? "" : ": " + res.error));
          // Uses the same ms the script was given, so the label shows the right time even while
          // the script's function is broken. The error is logged again on each such call.
          return ::DateFormatHelper::FormatTime(ms);
        };
        return {};
      }, "(TimeDownLabel2, function(ms) -> string)");
  t.Class("TimeDownDesLabel").Function("SetCD", [](TimeDownDesLabel* l, std::string name, int64_t ms, int32_t freeTime, bool showDay) {
    Need(l).SetCD(name, ms, freeTime, showDay);
  });
  t.Class("TimeDownStatusLabel")
      .Function("SetCD", [](TimeDownStatusLabel* l, engine::CanvasGroup* g, std::string name, std::string status,
                            int64_t ms, int32_t freeTime) { Need(l).SetCD(g, name, status, ms, freeTime); })
      .Function("PlayFade", [](TimeDownStatusLabel* l, float delay) { Need(l).PlayFade(delay); });
  // This countdown and the next two take the same arguments, ms, from and to, with no format and
  // no freeTime.
  t.Class("TimeDownFillAmount").Function("SetCD", [](TimeDownFillAmount* l, int64_t ms, float from, float to) {
    Need(l).SetCD(ms, from, to);
  });
  t.Class("TimeDownProgressImage").Function("SetCD", [](TimeDownProgressImage* l, int64_t ms, float from, float to) {
    Need(l).SetCD(ms, from, to);
  });
  t.Class("TimeDownSlider").Function("SetCD", [](TimeDownSlider* l, int64_t ms, float from, float to) {
    Need(l).SetCD(ms, from, to);
  });
  // Two forms of four arguments: (value, speed, format, stop) or (ms, from, to, format).
  t.Raw("NumDownLabel.SetCD", [](AppDomain& d, const engine::ValueList& args) -> engine::Value {
    // Five because the label counts as the first argument, followed by the four of either form.
    if (args.size() != 5) throw script::BindingError("expected 5 arguments, got " + std::to_string(args.size()));
    NumDownLabel* l = nullptr;
    detail::ReadArgument(d, args[0], 0, l);
    // Called only for its check; the result is not needed, since both branches below use the
    // pointer directly.
    Need(l);
    // The fourth argument decides, as it is the format in one form and a number in the other.
    // (label, 100, 5, "{0}", 0) has text there and is read as value, speed, format, stop. (label,
    // 5000, 0, 1, "{0}") has a number there and is read as ms, from, to, format.
    if (args[3].TryGet<std::string>()) {
      float value = 0, speed = 0, stop = 0;
      std::string format;
      detail::ReadArgument(d, args[1], 1, value);
      detail::ReadArgument(d, args[2], 2, speed);
      detail::ReadArgument(d, args[3], 3, format);
      detail::ReadArgument(d, args[4], 4, stop);
      l->SetCD(value, speed, format, stop);
    } else {
      // The duration is read as a 64-bit integer and not as a float, which holds whole numbers
      // exactly only up to 16777216, less than five hours in milliseconds.
      int64_t ms = 0;
      float from = 0, to = 0;
      std::string format;
      detail::ReadArgument(d, args[1], 1, ms);
      detail::ReadArgument(d, args[2], 2, from);
      detail::ReadArgument(d, args[3], 3, to);
      detail::ReadArgument(d, args[4], 4, format);
      l->SetCD(ms, from, to, format);
    }
    return {};
  }, "(NumDownLabel, float value, float speedS, string format, float stopValue) | (NumDownLabel, long cdMs, float from, float to, string format)");
}

// Sprite sets cross as asset handles, as the bundle loads give them.
SpritesData& Set(const engine::AssetPtr& a) {
  // The cast is done on a pointer so that another kind of asset gives null and the script gets a
  // readable error; a cast to a reference would throw std::bad_cast. The returned reference lives
  // only as long as the handle, which the bindings hold by value during the call.
  auto* d = dynamic_cast<SpritesData*>(&NeedObject(a, "the sprite set"));
  if (!d) throw script::BindingError("the asset is not a sprite set");
  return *d;
}

void RegisterSpriteSets(BindingTable& t) {
  t.Class("SpritesData")
      .Function("atlasName", [](engine::AssetPtr d) { return Set(d).atlasName(); })
      .Function("atlasMat", [](engine::AssetPtr d) { return engine::AssetPtr(Set(d).atlasMat()); })
      // A missing sprite is ignored; another kind of asset is a script error.
      .Function("AddSprite", [](engine::AssetPtr d, engine::AssetPtr sprite) {
        SpritesData& set = Set(d);
        // The cast gives null both for a missing sprite and for an asset of another kind. Testing
        // the original handle as well tells the two apart: only an asset that exists and is no
        // sprite is an error.
        auto typed = std::dynamic_pointer_cast<engine::Sprite>(sprite);
        if (sprite && !typed) throw script::BindingError("bad argument #2 (a sprite expected)");
        set.AddSprite(engine::AssetRef<engine::Sprite>(typed));
      })
      .Function("ClearAllSprites", [](engine::AssetPtr d) { Set(d).ClearAllSprites(); })
      .Function("BuildMap", [](engine::AssetPtr d) { Set(d).BuildMap(); })
      .Function("Dump", [](engine::AssetPtr d) { Set(d).Dump(); })
      // (set, name) -> {found, sprite, atlas material}.
      .Function("Find", [](engine::AssetPtr d, std::string name) {
        // Find fills both of these, and its result is passed on as a list of three with fixed
        // positions. A part that was not filled becomes nil, so scripts should test the first
        // entry and not the length.
        engine::AssetRef<engine::Sprite> sprite;
        std::shared_ptr<engine::Material> mat;
        const bool found = Set(d).Find(name, sprite, mat);
        return engine::ValueList{engine::Value(found), sprite ? engine::Value(engine::AssetPtr(sprite.shared())) : engine::Value(),
                                 mat ? engine::Value(engine::AssetPtr(mat)) : engine::Value()};
      });
  t.Class("SpritesDataHolder")
      .Function("On", [](engine::SceneObject* go) { return go ? go->GetComponent<SpritesDataHolder>() : nullptr; })
      .Function("spritesData", [](SpritesDataHolder* h) { return engine::AssetPtr(Need(h).spritesData); });
  // (list of sets or nil, image, name) -> whether a set held the name; entries that are no
  // sprite set count as missing ones.
  t.Class("SpritesHandler").Function("SetSprite", [](engine::Value sets, engine::Image* image, std::string name) {
    std::vector<std::shared_ptr<SpritesData>> list;
    // A list keeps its length: {setA, 5, setB} becomes setA, null, setB. Nil is taken as an empty
    // list, so a script may pass sets that are not loaded yet. Any other value is an error.
    if (const auto* l = sets.TryGet<engine::ValueList>())
      for (const engine::Value& v : *l) {
        const auto* a = v.TryGet<engine::AssetPtr>();
        list.push_back(a ? std::dynamic_pointer_cast<SpritesData>(*a) : nullptr);
      }
    else if (!sets.IsNone())
      throw script::BindingError("bad argument #1 (a list of sprite sets expected, got " + DescribeValue(sets) + ")");
    return SpritesHandler::SetSprite(list, image, name);
  });
}

void RegisterWidgets(BindingTable& t) {
  t.Class("ToolBar")
      .Function("SelectedIndex", [](ToolBar* b) { return Need(b).SelectedIndex(); })
      .Function("set_SelectedIndex", [](ToolBar* b, int32_t v) { Need(b).SetSelectedIndex(v); })
      .Function("OnClick", [](ToolBar* b, int32_t v) { Need(b).OnClick(v); })
      .Function("SetClickAction", [](ToolBar* b, Action<int32_t> fn) {
        // The same rule as in Plain, for a callback that takes the index: an empty Action must end
        // as an empty function.
        Need(b).SetClickAction(fn ? std::function<void(int32_t)>(fn) : nullptr);
      })
      .Function("SetToolBar", [](ToolBar* b, engine::ValueList buttons, int32_t selected, bool sort) {
        // Buttons arrive as references to the engine's base object and are narrowed one by one. An
        // entry that is no button becomes an empty reference instead of being skipped, so the
        // following buttons keep their index and `selected` still points at the one the script
        // meant.
        std::vector<engine::Ref<engine::Button>> list;
        for (const auto& v : buttons) {
          const auto* ref = v.TryGet<engine::Ref<engine::EngineObject>>();
          list.push_back(engine::Ref<engine::Button>(ref ? dynamic_cast<engine::Button*>(ref->get()) : nullptr));
        }
        Need(b).SetToolBar(std::move(list), selected, sort);
      });
  t.Class("SpriteAnimation")
      .Function("Play", [](SpriteAnimation* a) { Need(a).Play(); })
      .Function("PlayReverse", [](SpriteAnimation* a) { Need(a).PlayReverse(); })
      .Function("Pause", [](SpriteAnimation* a) { Need(a).Pause(); })
      .Function("Resume", [](SpriteAnimation* a) { Need(a).Resume(); })
      .Function("Rewind", [](SpriteAnimation* a) { Need(a).Rewind(); })
      .Function("Stop", [](SpriteAnimation* a) { Need(a).Stop(); })
      .Function("SetSprite", [](SpriteAnimation* a, int32_t i) { Need(a).SetSprite(i); })
      .Function("IsPlaying", [](SpriteAnimation* a) { return Need(a).IsPlaying(); })
      .Function("FrameCount", [](SpriteAnimation* a) { return Need(a).FrameCount(); })
      .Function("curFrame", [](SpriteAnimation* a) { return Need(a).curFrame(); })
      .Function("playType", [](SpriteAnimation* a) { return static_cast<int32_t>(Need(a).playType()); })
      .Function("set_playType", [](SpriteAnimation* a, int32_t v) {
        // A cast from a number to an enum checks nothing, so the range has to be tested here. The
        // test comes before the object is looked at, so a bad number is reported first. The getter
        // returns the type as a number too, which means a value read can be passed straight back.
        if (v < 0 || v > 2) throw script::BindingError("bad argument #2 (play type 0, 1 or 2 expected, got " + std::to_string(v) + ")");
        Need(a).SetPlayType(static_cast<PlayType>(v));
      })
      .Function("fps", [](SpriteAnimation* a) { return Need(a).fps(); })
      .Function("set_fps", [](SpriteAnimation* a, int32_t v) { Need(a).SetFps(v); })
      .Function("set_Duration", [](SpriteAnimation* a, float s) { Need(a).SetDuration(s); })
      .Function("set_OnStop", [](SpriteAnimation* a, Action<> fn) { Need(a).OnStop = Plain(fn); })
      .Function("set_OnPlay", [](SpriteAnimation* a, Action<> fn) { Need(a).OnPlay = Plain(fn); });
  // The sprite sets are registered from here and not from RegisterTextBindings, so leaving out
  // this group leaves them out as well.
  RegisterSpriteSets(t);
  // Types with a single function are bound by their full dotted name, without a class block.
  t.Function("pool.SpawnPool.On", [](engine::SceneObject* go) { return go ? go->GetComponent<pool::SpawnPool>() : nullptr; });
  t.Function("ShowFPS.m_FPS", [](ShowFPS* f) { return Need(f).m_FPS; });
  t.Function("LoadingValue.set_value", [](LoadingValue* l, float v) { Need(l).value = v; });
}

}  // namespace

// The entry point for this group of bindings. The same table is passed by reference to the three
// functions at the end, so their classes land in the same domain as the functions bound directly
// here.
void RegisterTextBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  // The instance is fetched inside the function, at each call. Fetching it once while binding
  // would tie the scripts to whichever instance was current then, even after the context had
  // changed.
  t.Function("ShieldedWordData.Replace", [](std::string name) { return ShieldedWordData::Instance().Replace(name); });
  t.Function("ShieldedWordData.IsWord", [](std::string name) { return ShieldedWordData::Instance().IsWord(name); });
  t.Function("Tolvane.Strings.Get", [](std::string key) { return Strings::Instance().Get(key); });
  RegisterRichText(t);
  RegisterCountdowns(t);
  RegisterWidgets(t);
}

}  // namespace Tolvane::Script
