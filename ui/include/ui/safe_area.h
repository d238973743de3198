#pragma once
// The safe area: the platform's cutout insets as a rectangle of screen fractions for the current
// orientation (SafeAreaHelper), the safe rectangle in UI units on the UI root, recomputed when the
// orientation or the root's size changes (UISafeAreaManager), and panels that fit themselves to
// it while their background keeps covering the screen (UISafeArea). Main thread only.
#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace Tolvane {

struct SafeAreaHelper {
  static constexpr const char* kClass = "com.tolvane.core.SafeAreaHelper";
  // (x, y, width, height) as fractions of the screen; the whole screen without a cutout.
  static engine::Rect rectInPercent();
};

class UISafeAreaManager : public engine::Component {
  ENGINE_COMPONENT(UISafeAreaManager, "Tolvane.UISafeAreaManager", engine::Component)

 public:
  // The manager on the current UI root, else the first one in the loaded scenes; null for none.
  static UISafeAreaManager* Instance();

  bool ignoreWidthSide = false;
  bool ignoreHeightSide = false;
  bool useSimulateSafeArea = true;
  float simulateLeft = 0, simulateTop = 0, simulateRight = 0, simulateBottom = 0;

  bool IsDirty() const { return isDirty; }
  // x, y: the safe area's centre from the root's centre; width, height its size (UI units).
  const engine::Rect& SafeRect() const { return safeRect; }
  const engine::Rect& ScreenRect() const { return screenRect; }
  void CalcSafeRect();

  static void Describe(engine::TypeBuilder<UISafeAreaManager>& t);

 protected:
  void OnCreated() override;
  void OnStep() override;

 private:
  engine::Rect safeRect;
  engine::Rect screenRect;
  int32_t screenOrientation = 0;  // undetermined: the first frame computes
  bool isDirty = false;
};

class UISafeArea : public engine::Component {
  ENGINE_COMPONENT(UISafeArea, "Tolvane.UISafeArea", engine::Component)

 public:
  engine::Ref<engine::SceneObject> bgNode;

  void SetSafeArea(const UISafeAreaManager& manager);
  void InitBgNode(const UISafeAreaManager& manager);

  static void Describe(engine::TypeBuilder<UISafeArea>& t) { t.Field("bgNode", &UISafeArea::bgNode); }

 protected:
  // After the manager's step of the same frame.
  void OnLateStep() override;

 private:
  bool fitted_ = false;
};

}  // namespace Tolvane
