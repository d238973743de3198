#pragma once
// Small components that prepared scene objects carry: a group of objects shown and hidden
// together, a scene position with an NPC name, and the attachment of a server object to a
// scene object.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "objects/net_object.h"

namespace engine {
class TypeRegistry;
}

class ArrayObj : public engine::Component {
  ENGINE_COMPONENT(ArrayObj, "ArrayObj", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<ArrayObj>& t) { t.Field("m_ObjectArray", &ArrayObj::m_ObjectArray); }

  // Activate / deactivate every object of the list in order (destroyed ones are passed over).
  void Show();
  void Hide();
  const std::vector<engine::Ref<engine::SceneObject>>& objectArray() const { return m_ObjectArray; }

  std::vector<engine::Ref<engine::SceneObject>> m_ObjectArray;
};

class ArrayPos : public engine::Component {
  ENGINE_COMPONENT(ArrayPos, "ArrayPos", engine::Component)

 public:
  static void Describe(engine::TypeBuilder<ArrayPos>& t) {
    t.Field("m_ObjectPos", &ArrayPos::m_ObjectPos).Field("m_ShowNpcName", &ArrayPos::m_ShowNpcName);
  }

  engine::Vector3 GetPos() const { return m_ObjectPos; }
  const std::string& GetShowNpcName() const { return m_ShowNpcName; }

  engine::Vector3 m_ObjectPos;
  std::string m_ShowNpcName;
};

// Attaches a server object to a scene object; arrayDict is then the object's own property map
// (not a copy), so later property changes show through it.
class LocalSceneObject : public engine::Component {
  ENGINE_COMPONENT(LocalSceneObject, "LocalSceneObject", engine::Component)

 public:
  // A null object is ignored with an error line.
  void SetNetObject(NetObjectPtr object);
  const NetObjectPtr& netObject() const { return netObj; }
  const PropertyMap& arrayDict() const { return *m_ArrayDict; }

 protected:
  void OnCreated() override;

 private:
  std::shared_ptr<PropertyMap> m_ArrayDict = std::make_shared<PropertyMap>();
  NetObjectPtr netObj;
};

// The component types of this library, for making them by name.
void RegisterObjectsTypes(engine::TypeRegistry& registry);
