// The sound layer as the scripts call it: banks, event media, global events and parameters,
// the listener, global and following sources, and the click sound's default event and its
// name-to-id function.
#include <memory>
#include <optional>
#include <string>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "core/logger.h"
#include "engine/transform.h"
#include "fx/audio.h"
#include "fx/click_sound.h"
#include "platform_script/function.h"

// Binds the audio calls to script functions in one BindingTable. Script numbers pass through
// EventId or EventIds, which refuse anything outside 32 bits before the audio layer sees it. Audio
// sources travel as shared pointers to a handle: Wrap makes them when a source is handed out, and
// Source unpacks them again when a method is called. The click sound works the other way round, as
// it keeps a script function that is called later, and AnsweredId checks what that function
// returns. Bad arguments throw a BindingError into the calling script, while a failure inside the
// stored function is only logged.
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::Audio::ClickSound)

namespace Tolvane::Script {

// Scripts hold the handle but see it under the name of the object it leads to, which is also the
// class name the source methods are bound to in BindSound.
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::Audio::AudioSourceHandle, "Tolvane.Audio.AudioSourceObject")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::Audio::ClickSound, "Tolvane.Audio.ClickSound")

namespace {

using engine::Value;
using Tolvane::Audio::AudioManager;
using Tolvane::Audio::AudioSourceHandle;
using Tolvane::Audio::AudioSourceObject;
using SourcePtr = std::shared_ptr<AudioSourceHandle>;

// A released (recycled) source is stale: its calls are refused rather than reaching the
// source's next owner.
AudioSourceObject& Source(const SourcePtr& s) {
  // There are two ways to have no source: the script passed nil, or it kept a handle whose object
  // is gone. They get separate messages so that a script author can tell a missing source from one
  // used after Release.
  if (!s) throw script::BindingError("the audio source is null");
  AudioSourceObject* o = s->get();
  if (!o) throw script::BindingError("the audio source was released");
  return *o;
}

// An empty handle becomes nil, so scripts can test the result directly. Otherwise the handle moves
// into one shared allocation, and copies of the script value refer to that same handle. A Release
// through one of them is therefore seen by the others.
SourcePtr Wrap(AudioSourceHandle h) {
  if (!h) return nullptr;
  return std::make_shared<AudioSourceHandle>(std::move(h));
}

// Script integers arrive as 64 bits so that the whole unsigned range fits and a bad value can be
// noticed before it is narrowed. For example, -1 throws instead of turning into 4294967295. The
// RTPC and state ids go through here too, so they get the same range and the same message.
uint32_t EventId(int64_t id) {
  if (id < 0 || id > 0xFFFFFFFFll) throw script::BindingError("an event id is 0 to 4294967295, got " + std::to_string(id));
  return static_cast<uint32_t>(id);
}

// An id the scripts answered: a whole number of 32 bits, else none.
std::optional<uint32_t> AnsweredId(const Value& v) {
  // Unlike EventId this never throws; the caller decides what a bad answer means. A double is
  // tested for range before it is cast, because casting one too large for int64 is undefined. So
  // 7.0 gives 7, while 7.5, -1 and a string give none.
  int64_t n = 0;
  if (const auto* i = v.TryGet<int32_t>()) n = *i;
  else if (const auto* l = v.TryGet<int64_t>()) n = *l;
  else if (const auto* d = v.TryGet<double>(); d && *d >= 0 && *d <= 4294967295.0 && *d == static_cast<double>(static_cast<int64_t>(*d)))
    n = static_cast<int64_t>(*d);
  else return std::nullopt;
  // The double branch has already tested its range; this test is for the two integer branches.
  if (n < 0 || n > 0xFFFFFFFFll) return std::nullopt;
  return static_cast<uint32_t>(n);
}

// Ids as one number or a list of numbers.
std::vector<uint32_t> EventIds(const engine::ValueList& a) {
  // Arguments are flattened by one level: (1, {2, 3}) gives 1, 2, 3. A list inside a list is
  // refused, since the helper below takes numbers only. No arguments give an empty result.
  std::vector<uint32_t> ids;
  auto one = [&](const Value& v) {
    // The returned push_back is void; returning it just ends the helper, so the throw at its end
    // is reached only when no number form matched.
    if (const auto* i = v.TryGet<int32_t>()) return ids.push_back(EventId(*i));
    if (const auto* i = v.TryGet<int64_t>()) return ids.push_back(EventId(*i));
    if (const auto* d = v.TryGet<double>(); d && *d == static_cast<double>(static_cast<int64_t>(*d)))
      return ids.push_back(EventId(static_cast<int64_t>(*d)));
    throw script::BindingError("event ids expected, got " + DescribeValue(v));
  };
  for (const Value& v : a) {
    if (const auto* list = v.TryGet<engine::ValueList>())
      for (const Value& e : *list) one(e);
    else
      one(v);
  }
  return ids;
}

}  // namespace

void BindSound(BindingTable& t) {
  t.Class("Tolvane.Audio.AudioManager")
      .Function("Initialized", [] { return AudioManager::Initialized(); })
      .Function("LoadBank", [](std::string name) { AudioManager::LoadBank(name); })
      .Function("UnloadBank", [](std::string name) { AudioManager::UnloadBank(name); })
      .Raw("LoadEventMedia", [](AppDomain&, const engine::ValueList& a) -> Value {
        // The whole list is converted before the manager is called, so one bad id throws and
        // nothing from the list is loaded.
        AudioManager::LoadEventMedia(EventIds(a));
        return {};
      }, "(uint[])")
      .Raw("UnloadEventMedia", [](AppDomain&, const engine::ValueList& a) -> Value {
        AudioManager::UnloadEventMedia(EventIds(a));
        return {};
      }, "(uint[])")
      .Function("ClearEventMedia", [] { AudioManager::ClearEventMedia(); })
      .Function("PostGlobalEvent", [](int64_t id) { AudioManager::PostGlobalEvent(EventId(id)); })
      .Function("SetGlobalRTPC", [](int64_t id, float v) { AudioManager::SetGlobalRTPC(EventId(id), v); })
      .Function("ResetGlobalRTPC", [](int64_t id) { AudioManager::ResetGlobalRTPC(EventId(id)); })
      .Function("SetGlobalState", [](int64_t g, int64_t s) { AudioManager::SetGlobalState(EventId(g), EventId(s)); })
      .Function("StopAll", [] { AudioManager::StopAll(); })
      .Function("SetListenerTransform", [](engine::Transform* t) { AudioManager::SetListenerTransform(t); })
      .Function("GetGlobalAudioSource", [](int32_t type) { return Wrap(AudioManager::GlobalAudioSourceHandle(type)); })
      .Function("CreateAudioSourceFollow",
                [](engine::Transform* t) { return Wrap(AudioManager::CreateAudioSourceFollow(t)); })
      .Function("CreateAudioSourceAt", [](engine::Vector3 p) {
        return Wrap(AudioManager::CreateAudioSourceAt(p, engine::Quaternion::identity));
      });

  // The methods reach the object through Source and so throw on a nil or released one, except
  // Release and Expired. Those two accept both cases, so a script can clean up or ask about a
  // source without knowing its state.
  t.Class("Tolvane.Audio.AudioSourceObject")
      .Function("PostEvent", [](SourcePtr s, int64_t id) { Source(s).PostEvent(EventId(id)); })
      .Overloads("StopEvent", [](SourcePtr s, int64_t id) { Source(s).StopEvent(EventId(id)); },
                 [](SourcePtr s, int64_t id, float transition, int32_t curve) {
                   Source(s).StopEvent(EventId(id), transition, curve);
                 })
      .Function("StopAll", [](SourcePtr s) { Source(s).StopAll(); })
      .Function("SetRTPC", [](SourcePtr s, int64_t id, float v) { Source(s).SetRTPC(EventId(id), v); })
      .Function("Release", [](SourcePtr s) {
        if (s) s->Release();  // a second release does nothing
      })
      .Function("ID", [](SourcePtr s) { return std::to_string(Source(s).ID()); })
      .Function("Expired", [](SourcePtr s) { return !s || !s->get() || s->get()->Expired(); });

  // The id is read back as a 64-bit integer because an id above 2147483647 would turn negative in
  // a signed 32-bit one.
  t.Class("Tolvane.Audio.ClickSound")
      .Function("set_SoundEvent", [](int64_t id) { Tolvane::Audio::ClickSound::SetSoundEvent(EventId(id)); })
      .Function("get_SoundEvent", [] { return static_cast<int64_t>(Tolvane::Audio::ClickSound::SoundEvent()); })
      .Function("PlaySound", [](Tolvane::Audio::ClickSound* c) {
        if (!c) throw script::BindingError("the click sound is null");
        c->PlaySound();
      })
      .Function("Clear", [] { Tolvane::Audio::ClickSound::Clear(); })
      // How a click sound's own event name becomes an id; nil clears it. A failing function or
      // an answer that is no 32-bit id plays nothing and logs why.
      .Raw("set_GetSoundEvent", [](AppDomain&, const engine::ValueList& args) -> Value {
        // Clearing needs an explicit nil; a call with no argument at all is an error.
        if (args.size() != 1) throw script::BindingError("expected 1 argument, got " + std::to_string(args.size()));
        if (args[0].IsNone()) {
          Tolvane::Audio::ClickSound::SetGetSoundEvent(nullptr);
          return {};
        }
        auto fn = script::ScriptFunction::From(args[0]);
        if (!fn) throw script::BindingError("bad argument #1 (function expected, got " + DescribeValue(args[0]) + ")");
        // The lambda outlives this call, so it captures its own copy of the script function and
        // not a reference to the local one.
        Tolvane::Audio::ClickSound::SetGetSoundEvent([f = *fn](const std::string& name) -> uint32_t {
          script::CallResult r = f.Call({Value(name)});
          if (!r.ok()) {
            Tolvane::Logger::LogError("[ClickSound] GetSoundEvent failed for \"" + name + "\": " + r.error);
            return 0;
          }
          // An answer of 0 is a valid id to AnsweredId, so it is returned without a log line. A
          // script can use it to stay silent on purpose.
          if (auto id = AnsweredId(r.value)) return *id;
          Tolvane::Logger::LogError("[ClickSound] GetSoundEvent's answer for \"" + name + "\" is no event id (" +
                                    r.value.ToString() + ")");
          return 0;
        });
        return {};
      }, "(function(name) -> event id, or nil)");
}

}  // namespace Tolvane::Script
