/*
 * Looks up type descriptions by full name and uses them to call methods and to read or clone
 * fields without knowing the C++ type. RegisterEngineTypes fills a registry with the engine's
 * components, and Find gets a TypeInfo back by name. A MethodInfo found in it goes to
 * InvokeMethod, which checks the argument and contains exceptions. The struct helpers in detail
 * walk the same field list, leaving the work on each value to the field's own functions.
 */
#include "engine/type_registry.h"
#include "engine/ui_mesh.h"

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/event_trigger.h"
#include "engine/input_module.h"
#include "engine/line_renderer.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/rect_transform.h"
#include "engine/render.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "engine/ui_scroll.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

// The part after the last dot: "Game.UI.Panel" gives "Panel". A name without a dot is returned
// whole. The view shares fullName's storage, so nothing is copied.
std::string_view TypeInfo::shortName() const {
  auto dot = fullName.rfind('.');
  return dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
}

// Exact match, first hit, null if there is none. The pointer refers to an element of `fields`, so
// it is valid only while that list stays unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

// Matches on the name alone and does not look at the argument kind, so of two methods with one
// name the first listed is found.
const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (const auto& m : methods)
    if (m.name == name) return &m;
  return nullptr;
}

// Stores the address, not a copy: the TypeInfo must outlive the registry's use of it. A second
// type with the same full name replaces the first.
void TypeRegistry::Add(const TypeInfo& info) { byName_[std::string(info.fullName)] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view fullName) const {
  auto it = byName_.find(fullName);
  return it == byName_.end() ? nullptr : it->second;
}

// A new engine component has to be added here, or registered elsewhere, before Find can return it
// by name. Base types such as Renderer, Graphic and LayoutGroup are listed beside the types meant
// for direct use.
void RegisterEngineTypes(TypeRegistry& registry) {
  registry.Add<Component>();
  registry.Add<Transform>();
  registry.Add<Camera>();
  registry.Add<RectTransform>();
  registry.Add<Renderer>();
  registry.Add<MeshFilter>();
  registry.Add<MeshRenderer>();
  registry.Add<SkinnedMeshRenderer>();
  registry.Add<ParticleSystem>();
  registry.Add<TrailRenderer>();
  registry.Add<LineRenderer>();
  registry.Add<Collider>();
  registry.Add<BoxCollider>();
  registry.Add<SphereCollider>();
  registry.Add<CapsuleCollider>();
  registry.Add<RigidBody>();
  registry.Add<NavAgent>();
  registry.Add<CharacterController>();
  registry.Add<Animator>();
  registry.Add<ClipAnimation>();
  registry.Add<Canvas>();
  registry.Add<Graphic>();
  registry.Add<RayCaster>();
  registry.Add<GraphicRayCaster>();
  registry.Add<EventSystem>();
  registry.Add<CanvasScaler>();
  registry.Add<CanvasGroup>();
  registry.Add<CanvasRenderer>();
  registry.Add<RectMask2D>();
  registry.Add<MaskableGraphic>();
  registry.Add<Image>();
  registry.Add<ShadowEffect>();
  registry.Add<OutlineEffect>();
  registry.Add<RawImage>();
  registry.Add<Text>();
  registry.Add<Selectable>();
  registry.Add<Button>();
  registry.Add<ToggleGroup>();
  registry.Add<Toggle>();
  registry.Add<AudioSource>();
  registry.Add<AudioListener>();
  registry.Add<EventTrigger>();
  registry.Add<BaseInputModule>();
  registry.Add<PointerInputModule>();
  registry.Add<StandaloneInputModule>();
  registry.Add<LayoutElement>();
  registry.Add<LayoutGroup>();
  registry.Add<HorizontalOrVerticalLayoutGroup>();
  registry.Add<HorizontalLayoutGroup>();
  registry.Add<VerticalLayoutGroup>();
  registry.Add<GridLayoutGroup>();
  registry.Add<ContentSizeFitter>();
  registry.Add<Scrollbar>();
  registry.Add<ScrollRect>();
  registry.Add<Slider>();
  registry.Add<Dropdown>();
  registry.Add<InputField>();
}

namespace {
// Wording for the bad-argument message in InvokeMethod. The switch has no default, so compilers
// can warn when a new kind is not handled; the final return covers a value outside the enum.
const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int32";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Value: return "value";
  }
  return "?";
}
}  // namespace

// Returns false when the argument is of the wrong kind or the method throws, and true otherwise.
// Both failures are logged against the target if there is a current world; without one the return
// value is the only sign.
bool InvokeMethod(EngineObject& target, const MethodInfo& method, const Value& arg) {
  bool ok = true;
  // Nothing is converted here: a method that wants a float is not called unless the value already
  // holds one. None and Value accept anything, and the argument is handed on in both cases.
  switch (method.arg) {
    case ArgKind::None:
    case ArgKind::Value: break;
    case ArgKind::Int: ok = arg.Is<int32_t>(); break;
    case ArgKind::Float: ok = arg.Is<float>(); break;
    case ArgKind::String: ok = arg.Is<std::string>(); break;
  }
  World* w = World::TryCurrent();
  std::string where = std::string(target.type().fullName) + "." + method.name;
  if (!ok) {
    if (w)
      w->console().Write(Channel::Error,
                         "[World] Bad argument for " + where + ": expected " + ArgKindName(method.arg) + ", got " +
                             Value::KindName(arg.kind()),
                         &target);
    return false;
  }
  try {
    method.call(target, arg);
  } catch (...) {
    if (w) w->LogException(where, &target);
    return false;
  }
  return true;
}

namespace detail {

// Fields the input lacks keep the value already in `object`, so defaults survive. A field that
// fails does not stop the loop: the others are still read, and false then means that at least one
// failed, not that nothing was written.
bool ReadStructFields(const TypeInfo& info, void* object, const FieldReader& r) {
  if (!r.isObject()) return false;
  bool ok = true;
  for (const auto& f : info.fields) {
    if (!r.Has(f.name)) continue;
    if (!f.read(object, r.Member(f.name))) ok = false;
  }
  return ok;
}

// The two pointers must both be objects of the type `info` describes. One context is passed to all
// the fields, so their clone functions can share what it holds.
void CloneStructFields(const TypeInfo& info, const void* src, void* dst, CloneContext& ctx) {
  for (const auto& f : info.fields) f.clone(src, dst, ctx);
}

}  // namespace detail
}  // namespace engine
