#include "ui/native_edit_box.h"

#include "core/world_owned.h"
#include "engine/camera.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"

namespace Tolvane {

namespace {
struct KeyboardHeightSource {
  std::function<float()> provider;
};
}  // namespace

std::function<float()>& NativeEditBox::KeyboardHeightProvider() {
  return CurrentOrWorld<KeyboardHeightSource>().provider;
}

float NativeEditBox::KeyboardHeight() {
  auto* source = FindCurrentOrWorld<KeyboardHeightSource>();
  return source && source->provider ? source->provider() : 0.0f;
}

void NativeEditBox::ResetClassState() {
  if (auto* source = FindCurrentOrWorld<KeyboardHeightSource>()) source->provider = nullptr;
}

namespace {
// The next number that makes an edit box's object name unique, per client.
struct EditBoxIds {
  int32_t uniqueId = 1;
};
engine::Value F(float v) { return engine::Value(v); }
}  // namespace

engine::SceneObject* NativeEditBox::SetupGlobalListener() {
  if (auto* existing = engine::SceneObject::FindByName(GlobalListenerName)) return existing;
  auto& go = engine::SceneObject::Create(GlobalListenerName);
  engine::MarkPersistent(go);
  go.AddComponentByName(GlobalListenerType);
  return &go;
}

void NativeEditBox::OnCreated() {
  SetupGlobalListener();
  auto& ids = CurrentOrWorld<EditBoxIds>();
  owner().SetName(owner().name() + "NEB" + std::to_string(ids.uniqueId));
  ++ids.uniqueId;
  if (!inputField) inputField = GetComponent<engine::InputField>();
}

void NativeEditBox::OnEnabled() {
  if (auto* f = inputField.get()) f->interactable = false;
  if (!switchBetweenNativeAndEngine) StartRoutine(CreateNow(false));
  if (watcher_) StopRoutine(watcher_);
  watcher_ = StartRoutine(CoCheckPosition());
}

void NativeEditBox::OnDisabled() {
  // The watcher stops with the box: a disabled box sends nothing.
  if (watcher_) StopRoutine(watcher_);
  watcher_ = {};
  if (coUpdatePlacement_) StopRoutine(coUpdatePlacement_);
  coUpdatePlacement_ = {};
  DestroyNow();
}

void NativeEditBox::OnDestroyed() { DestroyNow(); }

void NativeEditBox::OnPointerClick(engine::PointerEventData&) {
  if (editBox_ || creating_) return;
  StartRoutine(CreateNow(true));
}

void NativeEditBox::ActivateInputField() {
  if (editBox_) {
    Send("SetFocus", {engine::Value(true)});
    return;
  }
  if (!creating_ && owner().activeInTree()) StartRoutine(CreateNow(true));
}

engine::Routine NativeEditBox::CreateNow(bool doFocus) {
  creating_ = true;
  co_await engine::EndOfFrame{};
  creating_ = false;
  if (editBox_) co_return;
  SetupInputField();
  if (!editBox_) co_return;
  ShowEngineText(false);
  if (doFocus) Send("SetFocus", {engine::Value(true)});
}

void NativeEditBox::SetupInputField() {
  engine::InputField* f = inputField.get();
  if (!f) return;
  engine::Text* text = f->textComponent.get();
  auto* placeholder = dynamic_cast<engine::Text*>(f->placeholder.get());
  if (!text || !placeholder) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "[NativeEditBox] " + owner().name() + ": the input field needs a text and a placeholder text");
    return;
  }
  editBox_.emplace(kNativeClass);
  Send("Init", {engine::Value(owner().name()), engine::Value(f->multiLine())});
  UpdatePlacementNow();
  const float sw = static_cast<float>(engine::World::Current().app().screenWidth);
  Send("SetFontSize", {F(sw > 0 ? static_cast<float>(text->fontSize) / sw : 0.0f)});
  Send("SetFontColor", {F(text->color.r), F(text->color.g), F(text->color.b), F(text->color.a)});
  Send("SetPlaceholder", {engine::Value(placeholder->text), F(placeholder->color.r), F(placeholder->color.g),
                          F(placeholder->color.b), F(placeholder->color.a)});
  Send("SetTextAlignment", {engine::Value(static_cast<int32_t>(text->alignment))});
  Send("SetInputType", {engine::Value(static_cast<int32_t>(f->inputType))});
  Send("SetKeyboardType", {engine::Value(static_cast<int32_t>(f->keyboardType))});
  Send("SetReturnButtonType", {engine::Value(static_cast<int32_t>(returnButtonType))});
  Send("SetCharacterLimit", {engine::Value(f->characterLimit)});
  Send("SetText", {engine::Value(f->text())});
}

void NativeEditBox::Send(const char* method, engine::ValueList args) {
  if (editBox_) editBox_->Call(method, std::move(args));
}

void NativeEditBox::UpdatePlacementNow() {
  if (!editBox_) return;
  engine::InputField* f = inputField.get();
  engine::Text* text = f ? f->textComponent.get() : nullptr;
  engine::RectTransform* rt = text ? text->rectTransform() : nullptr;
  if (!rt) return;
  engine::Canvas* canvas = text->canvas();
  engine::Camera* cam = canvas ? canvas->eventCamera() : nullptr;
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool first = true;
  for (const engine::Vector3& c : rt->GetWorldCorners()) {
    const engine::Vector3 s = cam ? cam->WorldToScreen(c) : c;
    if (first) {
      xMin = xMax = s.x;
      yMin = yMax = s.y;
      first = false;
    } else {
      xMin = std::min(xMin, s.x), xMax = std::max(xMax, s.x);
      yMin = std::min(yMin, s.y), yMax = std::max(yMax, s.y);
    }
  }
  const auto& app = engine::World::Current().app();
  const float sw = static_cast<float>(app.screenWidth), sh = static_cast<float>(app.screenHeight);
  if (sw <= 0 || sh <= 0) return;
  Send("SetPlacement", {F(xMin / sw), F(1 - yMax / sh), F(xMax / sw), F(1 - yMin / sh)});
  ++placementsSent_;
}

engine::Routine NativeEditBox::CoCheckPosition() {
  engine::Vector3 last = transform().position();
  for (;;) {
    co_await engine::NextFrame{};
    const engine::Vector3 now = transform().position();
    if (!(now == last)) {
      last = now;
      RequestPlacement();
    }
  }
}

void NativeEditBox::RequestPlacement() {
  engine::InputField* f = inputField.get();
  if (!f || !f->textComponent || coUpdatePlacement_ || !owner().activeInTree() || !activeAndEnabled()) return;
  coUpdatePlacement_ = StartRoutine(CoUpdatePlacement());
}

engine::Routine NativeEditBox::CoUpdatePlacement() {
  co_await engine::EndOfFrame{};
  UpdatePlacementNow();
  coUpdatePlacement_ = {};
}

engine::Routine NativeEditBox::CoSelectAll() {
  for (int i = 0; i < 3; ++i) {
    if (i > 0) co_await engine::NextFrame{};
    SelectRange(0, static_cast<int32_t>(text().size()));
  }
}

void NativeEditBox::SetText(const std::string& t) {
  if (auto* f = inputField.get()) f->SetText(t);
  Send("SetText", {engine::Value(t)});
}

void NativeEditBox::SelectRange(int32_t from, int32_t to) { Send("SelectRange", {engine::Value(from), engine::Value(to)}); }

void NativeEditBox::ShowEngineText(bool show) {
  engine::InputField* f = inputField.get();
  if (!f) return;
  if (auto* p = f->placeholder.get()) p->owner().SetActive(show);
  if (auto* t = f->textComponent.get()) t->SetEnabled(show);
}

void NativeEditBox::DestroyNow() {
  if (!editBox_) return;
  Send("Destroy");
  editBox_.reset();
  ShowEngineText(true);
}

void NativeEditBox::Android_GotFocus(std::string) {
  OnGotFocus.Invoke();
  if (selectAllOnFocus && owner().activeInTree()) StartRoutine(CoSelectAll());
}

void NativeEditBox::Android_TextChanged(std::string t) {
  if (auto* f = inputField.get()) f->SetText(t);
  OnTextChanged.Invoke(t);
}

void NativeEditBox::Android_SubmitPressed(std::string t) {
  if (auto* f = inputField.get()) f->SetText(t);
  OnSubmit.Invoke(t);
}

void NativeEditBox::Android_DidEnd(std::string t) {
  if (auto* f = inputField.get()) {
    f->SetText(t);
    f->onEndEdit.Invoke(t);
  }
  if (switchBetweenNativeAndEngine) DestroyNow();
  OnDidEnd.Invoke();
}

void NativeEditBox::Android_TapOutside(std::string) {
  if (switchBetweenNativeAndEngine) DestroyNow();
  OnTapOutside.Invoke();
}

void NativeEditBox::Describe(engine::TypeBuilder<NativeEditBox>& t) {
  t.Field("returnButtonType", &NativeEditBox::returnButtonType)
      .Field("selectAllOnFocus", &NativeEditBox::selectAllOnFocus)
      .Field("switchBetweenNativeAndEngine", &NativeEditBox::switchBetweenNativeAndEngine)
      .Method("Android_GotFocus", &NativeEditBox::Android_GotFocus)
      .Method("Android_TextChanged", &NativeEditBox::Android_TextChanged)
      .Method("Android_SubmitPressed", &NativeEditBox::Android_SubmitPressed)
      .Method("Android_DidEnd", &NativeEditBox::Android_DidEnd)
      .Method("Android_TapOutside", &NativeEditBox::Android_TapOutside);
}

}  // namespace Tolvane
