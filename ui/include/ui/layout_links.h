#pragma once
// Components page assets carry beside their widgets: a rect sized to a share of its parent, a
// size link that makes another rect follow (or scale to) this one, a double outline, and a
// set of one-purpose holders and switches. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "engine/ui_graphics.h"
#include "engine/ui_mesh.h"

class ContentSizeByParent : public engine::Component {
  ENGINE_COMPONENT(ContentSizeByParent, "ContentSizeByParent", engine::Component)

 public:
  ContentSizeByParent() = default;
  float scale() const { return m_scale; }
  void SetScale(float v);
  // The layout steps on axis 0 (horizontal) and 1 (vertical).
  void SetLayoutHorizontal() { Layout(engine::RectAxis::Horizontal); }
  void SetLayoutVertical() { Layout(engine::RectAxis::Vertical); }
  float m_scale = 1;
  int dirtyCount = 0;

  static void Describe(engine::TypeBuilder<ContentSizeByParent>& t) { t.Field("m_scale", &ContentSizeByParent::m_scale); }

 protected:
  void OnEnabled() override { SetDirty(); }
  void OnDisabled() override { SetDirty(); }
  void OnRectSizeChanged() override { SetDirty(); }
  void OnParentChanged() override { SetDirty(); }
  void OnLateStep() override;

 private:
  void SetDirty();
  void Layout(engine::RectAxis axis);
  bool dirty_ = true;
};

class SizeLink : public engine::Component {
  ENGINE_COMPONENT(SizeLink, "SizeLink", engine::Component)

 public:
  enum class Type : int32_t { None = 0, Width = 1, Height = 2, WidthAndHeight = 3, WidthScale = 4, HeightScale = 5, WidthAndHeightScale = 6 };
  SizeLink() = default;
  engine::Ref<engine::RectTransform> other;
  Type linkType = Type::WidthAndHeight;  // "type" in assets
  float offsetWidth = 0, offsetHeight = 0;
  void Apply();

  static void Describe(engine::TypeBuilder<SizeLink>& t);

 protected:
  void OnEnabled() override { Apply(); }
  void OnRectSizeChanged() override { Apply(); }
};

namespace Pellon::UI {

// Two outlines: four copies at the outer distance, four at the inner one, the graphic on top.
class Outline2 : public engine::ShadowEffect {
  ENGINE_COMPONENT(Outline2, "Pellon.UI.Outline2", engine::ShadowEffect)

 public:
  Outline2() = default;
  engine::Color effectColor2{0, 0, 0, 0.5f};
  engine::Vector2 effectDistance2{2, -2};
  void ModifyMesh(engine::VertexHelper& vh) override;
  // The same on a triangle list.
  void ModifyVertices(std::vector<engine::UiVertex>& verts) const;

  static void Describe(engine::TypeBuilder<Outline2>& t);

 private:
  std::vector<engine::UiVertex> verts;
};

}  // namespace Pellon::UI

struct ImageUtil {
  // The texture as JPEG bytes (quality 75); empty for a texture without pixels.
  static std::vector<uint8_t> EncodeToJpg(engine::Texture2D& t);
};

// The one routine host per client; a second Create throws.
class RoutineUtil : public engine::Component {
  ENGINE_COMPONENT(RoutineUtil, "RoutineUtil", engine::Component)

 public:
  RoutineUtil() = default;
  static RoutineUtil& Create(engine::SceneObject& root);
  static RoutineUtil* Instance();

 protected:
  void OnDestroyed() override;
};

class DataBehaviour : public engine::Component {
  ENGINE_COMPONENT(DataBehaviour, "DataBehaviour", engine::Component)

 public:
  DataBehaviour() = default;
  engine::Value data;
};

class FillAmountCasting : public engine::Component {
  ENGINE_COMPONENT(FillAmountCasting, "FillAmountCasting", engine::Component)

 public:
  FillAmountCasting() = default;
  engine::Ref<engine::Image> image;
  float minValue = 0, maxValue = 1;
  void SetFillAmount(float value) {
    if (auto* i = image.get()) i->SetFillAmount(minValue + (maxValue - minValue) * value);
  }
  static void Describe(engine::TypeBuilder<FillAmountCasting>& t);

 protected:
  void OnCreated() override {
    if (!image) image = GetComponent<engine::Image>();
  }
};

class Activation : public engine::Component {
  ENGINE_COMPONENT(Activation, "Activation", engine::Component)

 public:
  Activation() = default;
  engine::Ref<engine::SceneObject> go;
  void Active() {
    if (auto* g = go.get()) g->SetActive(true);
  }
  void Unactive() {
    if (auto* g = go.get()) g->SetActive(false);
  }
  static void Describe(engine::TypeBuilder<Activation>& t) { t.Field("go", &Activation::go); }
};

class SelfActivter : public engine::Component {
  ENGINE_COMPONENT(SelfActivter, "SelfActivter", engine::Component)

 public:
  SelfActivter() = default;
  void SetActive(bool isActive);
  void SetUnactive(bool unactive) { SetActive(!unactive); }
};

class ObjArray : public engine::Component {
  ENGINE_COMPONENT(ObjArray, "ObjArray", engine::Component)

 public:
  ObjArray() = default;
  std::vector<engine::Ref<engine::EngineObject>> objs;
  engine::EngineObject* Get(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= objs.size()) return nullptr;
    return objs[static_cast<size_t>(index)].get();
  }
  engine::EngineObject* GetBaseOne(int32_t index) const { return index <= 0 ? nullptr : Get(index - 1); }
  template <class T> T* Get(int32_t index) const { return dynamic_cast<T*>(Get(index)); }
  template <class T> T* GetBaseOne(int32_t index) const { return dynamic_cast<T*>(GetBaseOne(index)); }
};

namespace engine {
class TypeRegistry;
}
void RegisterLayoutLinkTypes(engine::TypeRegistry& registry);
void RegisterBlankAreaTypes(engine::TypeRegistry& registry);

namespace engine {
class GraphicRayCaster;
}

namespace Pellon {

// Closes a popup (or tells its owner) when the player taps outside it: both the press and the
// release must land on blank area (nothing white-listed under any tested raycaster).
class ClickBlankAreaBehaviour : public engine::Component {
  ENGINE_COMPONENT(ClickBlankAreaBehaviour, "Pellon.ClickBlankAreaBehaviour", engine::Component)

 public:
  enum class Type : int32_t { None = 0, Destroy = 1, Hide = 2 };
  ClickBlankAreaBehaviour() = default;
  Type m_Type = Type::Destroy;
  bool m_DisableWhenClose = true;
  engine::Event<> m_OnClose;
  std::vector<engine::Ref<engine::GraphicRayCaster>> m_GraphicRayCasterList;
  std::vector<engine::Ref<engine::Transform>> m_WhiteObjectList;
  bool m_HasDown = false;
  bool blockOneFrame = false;

  engine::Event<>& onClose() { return m_OnClose; }
  void SetDisableWhenClose(bool v) { m_DisableWhenClose = v; }
  void AddWhiteObject(engine::Transform* obj, bool findRaycaster);
  // Whether the pointer's position is blank now.
  bool BlankTest();

  static void Describe(engine::TypeBuilder<ClickBlankAreaBehaviour>& t);

 protected:
  void OnCreated() override;
  void OnStep() override;
  virtual void OnClickEmptyArea();

 private:
  void AddRaycaster(engine::GraphicRayCaster* r);
};

}  // namespace Pellon
