#pragma once
// Badges: a small dot on any UI element (the carrier), at a local position or at one of nine
// anchor points pulled inward by an offset; at most one badge of each kind per carrier, and
// hidden badges wait in an inactive pool object for reuse. The manager is one per client.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

namespace Assets::Scripts::utils {

enum class RedDotType : int32_t { NormalRed = 0, NormalGreen = 1 };
enum class RedPosition : int32_t {
  Top_Left = 1, Top_Center = 2, Top_Right = 3, Middle_Left = 4, Middle_Center = 5, Middle_Right = 6,
  Bottom_Left = 7, Bottom_Center = 8, Bottom_Right = 9
};

struct RedToCenterOffset {
  static constexpr engine::Vector2 mainViewBottomBtn{0.04f, 0.04f};
  static constexpr engine::Vector2 friendTabBtn{0.13f, 0.05f};
  static constexpr engine::Vector2 dailyGoalsGetBtn{0.05f, 0.18f};
};

class RedDot : public engine::Component {
  ENGINE_COMPONENT(RedDot, "Assets.Scripts.utils.RedDot", engine::Component)

 public:
  RedDot() = default;
  bool m_isInitiative = true;
  RedDotType redDotType = RedDotType::NormalRed;
  std::function<void(RedDot*)> onDestroy;
  engine::Ref<engine::SceneObject> Obj;
  engine::Ref<engine::SceneObject> m_carrier;
  engine::Ref<engine::Image> m_image;
  engine::Vector2 offsetValue;
  engine::SceneObject* carrier() const { return m_carrier.get(); }

  void Show(engine::SceneObject* carrier, engine::Vector3 localPosition);
  void Show(engine::SceneObject* carrier, RedPosition redPosition, engine::Vector2 toCenterOffesetValue);
  void SetSize();
  void SetPosition(RedPosition redPosition);
  void Hide();
  void Dispose();

 protected:
  // A badge that dies with its carrier (not through Dispose) tells the manager.
  void OnDestroyed() override;

 private:
  void Attach(engine::SceneObject* carrier);
  engine::Image* image();
};

class RedDotCreater {
 public:
  static constexpr const char* kTemplateName = "UINormalRedDotPrefab";
  static constexpr const char* kGreenTemplateName = "UINormalGreenDotPrefab";
  // The current client's manager (made on first use).
  static RedDotCreater& Instance();
  ~RedDotCreater();

  void SetRedDotState(bool value, engine::SceneObject* carrier, engine::Vector3 localPosition, RedDotType type);
  void SetRedDotState(bool value, engine::SceneObject* carrier, RedPosition pos, RedDotType type);
  void SetRedDotState(bool value, engine::SceneObject* carrier, RedPosition pos, engine::Vector2 offset, RedDotType type);
  void ShowRedDot(engine::SceneObject* carrier, engine::Vector3 localPosition, RedDotType type);
  void ShowRedDot(engine::SceneObject* carrier, RedPosition pos, engine::Vector2 offset, RedDotType type);
  void ShowRedDot(engine::SceneObject* carrier, RedPosition pos, RedDotType type) { ShowRedDot(carrier, pos, {}, type); }
  void HideRedDot(engine::SceneObject* carrier, RedDotType type);
  RedDot* GetShowRedDot(RedDotType type, engine::SceneObject* carrier);
  bool RemoveShowRedDot(RedDotType type, engine::SceneObject* carrier);
  void AddShowRedDot(engine::SceneObject* carrier, RedDot* redDot);
  void GetRedDot(RedDotType type, const std::function<void(RedDot*)>& callback);
  void AsyncLoadRedDot(RedDotType type, const std::function<void(RedDot*)>& callback);
  void RecycleRedDot(RedDot* redDot);
  // Each kind has its own template.
  static std::string GetRedPath(RedDotType type);
  engine::SceneObject& goContainer();
  void OnDestroyRedDot(RedDot* redDot);
  void Dispose();

  // Badges on show and pooled (for tests and the debugger).
  size_t shownCount() const;
  size_t pooledCount(RedDotType type) const;

 private:
  // Carriers by weak handle: a dead carrier's entries are dropped on the next call.
  using Key = std::pair<uint32_t, uint32_t>;
  static Key KeyOf(engine::SceneObject* o);
  void PurgeDead();
  std::map<RedDotType, std::map<Key, std::pair<engine::Ref<engine::SceneObject>, engine::Ref<RedDot>>>> m_showRedDotDic;
  std::map<RedDotType, std::vector<engine::Ref<RedDot>>> m_hideRedDotList;
  engine::Ref<engine::SceneObject> m_goContainer;
};

}  // namespace Assets::Scripts::utils

namespace engine {
class TypeRegistry;
}
void RegisterBadgeTypes(engine::TypeRegistry& registry);
