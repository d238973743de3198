#pragma once
// Small tools of the game namespace: a pop-up option menu (a column of text buttons at a point
// of the UI), a label showing a localised text by key, an image taking its sprite's own size,
// a camera that rewrites its projection once, a flat grid mesh for ground decals, and a proxy
// for calls into a code module. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "engine/value.h"

namespace Pellon {

class OptionMenuPanel : public engine::Component {
  ENGINE_COMPONENT(OptionMenuPanel, "Pellon.OptionMenuPanel", engine::Component)

 public:
  struct Cell {
    std::string name;
    std::function<void()> listener;
  };
  OptionMenuPanel() = default;
  engine::Ref<engine::Transform> m_ButtonRoot;
  engine::Ref<engine::RectTransform> m_PrefabButton;
  engine::Ref<engine::RectTransform> m_Root;
  engine::Ref<engine::VerticalLayoutGroup> m_LayoutGroup;
  engine::Vector2 m_RootPosVec2;
  std::vector<Cell> m_CellList;

  void Add(const std::vector<Cell>& list);
  void Add(const std::string& buttonName, std::function<void()> l);
  void Show();
  void Reset();

  static void Describe(engine::TypeBuilder<OptionMenuPanel>& t);

 private:
  void AdjustUISize(size_t n);
};

class OptionMenu {
 public:
  static constexpr const char* kAssetPath = "assets/ui/panelui/tips/optionmenupanel.prefab";
  class OptionMenuBuilder {
   public:
    OptionMenuBuilder& Add(const std::string& name, std::function<void()> l) {
      m_CellList.push_back({name, std::move(l)});
      return *this;
    }
    void Show(float pos_x, float pos_y);
    void Close();
    engine::SceneObject* sceneObject() const { return m_SceneObject.get(); }

   private:
    std::vector<OptionMenuPanel::Cell> m_CellList;
    engine::Vector2 m_Pos;
    engine::Ref<engine::SceneObject> m_SceneObject;
  };
  static std::shared_ptr<OptionMenuBuilder> CreateBuilder() { return std::make_shared<OptionMenuBuilder>(); }
};

class Localizer : public engine::Component {
  ENGINE_COMPONENT(Localizer, "Pellon.Localizer", engine::Component)

 public:
  Localizer() = default;
  std::string m_Key;
  engine::Ref<engine::Text> m_Label;
  bool m_autoSize = false;
  std::string key() const;
  void SetKey(std::string k) {
    m_Key = std::move(k);
    RefreshUI();
  }
  const std::string& GetOriginKey() const { return m_Key; }
  void RefreshUI();

  static void Describe(engine::TypeBuilder<Localizer>& t);

 protected:
  void OnCreated() override;
};

class ImageAutoSize : public engine::Component {
  ENGINE_COMPONENT(ImageAutoSize, "Pellon.ImageAutoSize", engine::Component)

 public:
  ImageAutoSize() = default;
  bool m_autoSize = true;
  engine::Ref<engine::Image> m_img;
  void SetAutoSize();

 protected:
  void OnCreated() override {
    m_img = GetComponent<engine::Image>();
    SetAutoSize();
  }
};

class MirrorCamera : public engine::Component {
  ENGINE_COMPONENT(MirrorCamera, "Pellon.MirrorCamera", engine::Component)

 public:
  MirrorCamera() = default;

 protected:
  void OnStarted() override;
};

class HeightMapDecal : public engine::Component {
  ENGINE_COMPONENT(HeightMapDecal, "Pellon.HeightMapDecal", engine::Component)

 public:
  static constexpr int32_t DefaultSortingOrder = 0;
  HeightMapDecal() = default;
  std::shared_ptr<engine::Mesh> m_Mesh;
  float m_Width = 0, m_Height = 0, m_OffsetX = 0, m_OffsetZ = 0, m_TileScale = 1;
  std::vector<engine::Vector3> m_Vertices;
  std::vector<float> m_VerticesHeight;
  int32_t m_RowCount = 0, m_ColCount = 0;
  int32_t m_SortingOrder = DefaultSortingOrder;

  static HeightMapDecal& CreateHeightMapDecal(std::shared_ptr<engine::Material> mat, float width, float height, float offsetX,
                                              float offsetY);
  void Init(std::shared_ptr<engine::Material> mat, float width, float height, float offsetX, float offsetZ, float tileScale);
  void BuildMesh();
  void SetSortingOrder(int32_t order);

 protected:
  void OnDestroyed() override { m_Mesh.reset(); }
};

// Calls into a code module by class and method name. Code is never loaded from bytes: the
// calls go to the script interpreter's domain when the client routes them there, and are
// refused with a log line otherwise.
class NativeDllProxyObject {
 public:
  // (full class name, method name, arguments) -> whether the call was made.
  using Route = std::function<bool(const std::string&, const std::string&, const engine::ValueList&)>;
  struct Routing {
    Route route;
  };
  // The current client's routing (none: every call is refused).
  static Routing& routing();

  bool Load(const std::vector<uint8_t>& dll);
  bool Invoke(const std::string& fullClassName, const std::string& methodName, const engine::ValueList& args);
  bool InvokeStaticMember(const std::string& fullClassName, const std::string& methodName, int32_t invokeAttr,
                          const engine::Value& binder, const engine::Value& target, const engine::ValueList& args);
  void Unload() {}
};

}  // namespace Pellon

namespace engine {
class TypeRegistry;
}
void RegisterToolTypes(engine::TypeRegistry& registry);
