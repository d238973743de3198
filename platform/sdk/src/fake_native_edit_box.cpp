/*
 * Keeps a record per constructed edit box, in a map ordered by instance id, and updates it from
 * the game's instance calls. The test triggers go the other way: Post picks the newest live
 * record, takes its object name and text, and Send queues the message on the current world. One
 * mutex guards the records. Destroyed fields stay in the map, so their recorded calls can still be
 * read.
 */
#include "platform_sdk/fake_native_edit_box.h"

#include "engine/world.h"

namespace sdk {

engine::Value FakeNativeEditBox::CallStatic(const std::string& className, const std::string& method,
                                            const engine::ValueList& args) {
  // This fake answers no static method itself, so even calls naming the edit box class are passed
  // on.
  return next_ ? next_->CallStatic(className, method, args) : engine::Value();
}

void FakeNativeEditBox::Constructed(int64_t instance, const std::string& className, const engine::ValueList& args) {
  if (className != kClass) {
    if (next_) next_->Constructed(instance, className, args);
    return;
  }
  std::lock_guard lock(mutex_);
  // Indexing alone creates the default record; its object name stays empty until "Init" arrives.
  fields_[instance];
}

engine::Value FakeNativeEditBox::Call(int64_t instance, const std::string& className, const std::string& method,
                                      const engine::ValueList& args) {
  if (className != kClass) return next_ ? next_->Call(instance, className, method, args) : engine::Value();
  std::lock_guard lock(mutex_);
  auto it = fields_.find(instance);
  // An id that was not constructed through this layer is ignored. A destroyed field is still found
  // here, so calls made after "Destroy" are recorded as well.
  if (it == fields_.end()) return {};
  Field& f = it->second;
  f.calls.push_back(method);
  // A missing or non-string argument reads as empty text, so "SetText" without a string clears the
  // field.
  auto text = [&](size_t i) -> std::string {
    const std::string* s = i < args.size() ? args[i].TryGet<std::string>() : nullptr;
    return s ? *s : std::string();
  };
  if (method == "Init") {
    f.objectName = text(0);
    const bool* b = args.size() > 1 ? args[1].TryGet<bool>() : nullptr;
    f.multiLine = b && *b;
  } else if (method == "SetText") {
    f.text = text(0);
  } else if (method == "SetFocus") {
    const bool* b = args.empty() ? nullptr : args[0].TryGet<bool>();
    f.focused = b && *b;
  } else if (method == "Destroy") {
    f.destroyed = true;
    f.focused = false;
  }
  return {};
}

std::optional<int64_t> FakeNativeEditBox::LiveField() const {
  std::lock_guard lock(mutex_);
  // The platform hands out rising ids, so the largest key is the newest field. With fields 3, 5
  // and 7, where 7 is destroyed, the answer is 5.
  for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
    if (!it->second.destroyed) return it->first;
  return std::nullopt;
}

std::optional<FakeNativeEditBox::Field> FakeNativeEditBox::GetField(int64_t instance) const {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(instance);
  if (it == fields_.end()) return std::nullopt;
  return it->second;
}

size_t FakeNativeEditBox::fieldCount() const {
  std::lock_guard lock(mutex_);
  // Destroyed fields count too, as records are not removed.
  return fields_.size();
}

bool FakeNativeEditBox::Post(const std::string& method, bool withText, std::optional<std::string> newText) {
  std::string name, text;
  {
    std::lock_guard lock(mutex_);
    Field* live = nullptr;
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
      if (!it->second.destroyed) {
        live = &it->second;
        break;
      }
    if (!live) return false;
    // Stored before the text is copied out, so Type("ab") sends "ab" and a following Submit()
    // sends "ab" again.
    if (newText) live->text = *newText;
    name = live->objectName;
    text = withText ? live->text : std::string();
  }
  // Sent after the lock is released, so the mutex is not held while the world takes the message.
  Send(name, method, text);
  return true;
}

bool FakeNativeEditBox::Type(const std::string& text) { return Post("Android_TextChanged", true, text); }
bool FakeNativeEditBox::Submit() { return Post("Android_SubmitPressed", true); }
bool FakeNativeEditBox::End() { return Post("Android_DidEnd", true); }
bool FakeNativeEditBox::TapOutside() { return Post("Android_TapOutside", false); }
// Only posts the message; the record's focused flag changes through the game's own "SetFocus" and
// "Destroy" calls.
bool FakeNativeEditBox::GotFocus() { return Post("Android_GotFocus", false); }

void FakeNativeEditBox::SetKeyboardHeight(const std::string& fraction) {
  Send(kKeyboardListener, "FromNative_KeyboardChange", fraction);
}

void FakeNativeEditBox::Send(const std::string& objectName, const std::string& method, const std::string& text) {
  // Without a current world the message is dropped, so true from a trigger means a live field was
  // found, not that anything was delivered.
  if (engine::World* w = engine::World::TryCurrent()) w->PostNativeMessage(objectName, method, text);
}

}  // namespace sdk
