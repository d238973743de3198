#pragma once
// Tab strips and radio groups: a tab group with one selected tab (optionally asking a check
// callback before it switches), a toggle strip that is exclusive or lets the selected tab be
// clicked off, a radio group with a veto, and the colour switch of a tab's graphic. Main
// thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"
#include "ui/pages.h"  // ITabPanel

namespace Pellon::UI {

class GraphicColor : public engine::Component {
  ENGINE_COMPONENT(GraphicColor, "Pellon.UI.GraphicColor", engine::Component)

 public:
  struct ColorPair {
    bool enable = false;
    engine::Color onColor{0, 0, 0, 1};
    engine::Color offColor{0, 0, 0, 1};
  };
  GraphicColor() = default;
  engine::Ref<engine::Graphic> graphic;
  engine::Color onColor{1, 1, 1, 1};
  engine::Color offColor{1, 1, 1, 1};
  ColorPair outline, shadow;
  // The outline and shadow colours on the graphic's object (effect components are plain
  // colours here: the mesh effects live in the graphic's own mesh step).
  engine::Color* m_Outline = nullptr;
  engine::Color* m_Shadow = nullptr;

  void SetIsOn(bool isOn);
  void SetIsNotOn(bool isOn) { SetIsOn(!isOn); }

 protected:
  void OnCreated() override;
};

class TabButton : public engine::Component {
  ENGINE_COMPONENT(TabButton, "Pellon.UI.TabButton", engine::Component)

 public:
  TabButton() = default;
  engine::Ref<engine::SceneObject> activeGraphic;
  engine::Ref<engine::SceneObject> panel;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> label, selectLabel;
  std::function<void(TabButton*)> checkCallBack;
  std::function<void(TabButton*)> callback;
  int32_t index = 0;
  std::shared_ptr<ITabPanel> tabPanel;

  // The selected or unselected look (and the panel, the scripted panel and the callback).
  void SetSelected(bool selected);

  static void Describe(engine::TypeBuilder<TabButton>& t);
};

class TabGroup : public engine::Component {
  ENGINE_COMPONENT(TabGroup, "Pellon.UI.TabGroup", engine::Component)

 public:
  TabGroup() = default;
  bool needCheck = false;
  engine::Ref<engine::SceneObject> m_BtnPrefab;
  engine::Ref<engine::Transform> m_Root;
  std::vector<engine::Ref<TabButton>> m_Tabs;
  std::map<std::string, engine::Ref<TabButton>> m_Buttons;
  std::function<void()> onReady;
  const std::vector<engine::Ref<TabButton>>& Tabs() const { return m_Tabs; }

  void SelectTab(int32_t index);
  void SelectTab(const std::string& tabName);
  void InitSelectTab(int32_t index) { SelectTab(index); }
  TabButton* GetButton(const std::string& name) const;
  void AddTabEvent(const std::string& tabName, std::function<void(TabButton*)> action);
  void HideTab(int32_t index);
  // A name already registered is a programming error (std::invalid_argument).
  TabButton* AddTab(const std::string& name, engine::SceneObject* panel, std::function<void(TabButton*)> action = {});
  TabButton* AddTab(const std::string& name, std::shared_ptr<ITabPanel> panel, std::function<void(TabButton*)> action = {});

  static void Describe(engine::TypeBuilder<TabGroup>& t);

 protected:
  void OnCreated() override;

 private:
  void Connect(TabButton& tab);
  void Register(const std::string& name, TabButton& tab);
  void Select(TabButton* chosen);
};

class TabToggleGroup : public engine::Component {
  ENGINE_COMPONENT(TabToggleGroup, "Pellon.UI.TabToggleGroup", engine::Component)

 public:
  TabToggleGroup() = default;
  bool isNoneSelect = false;
  std::vector<engine::Ref<TabButton>> m_Tabs;
  std::map<std::string, std::function<void(bool)>> m_Actions;
  std::map<std::string, engine::Ref<TabButton>> m_Buttons;
  engine::Ref<TabButton> curTabButton;

  void SelectTab(int32_t index);
  // The first registration of a name stays.
  void AddTabEvent(const std::string& tabName, std::function<void(bool)> action);
  void InitSelectTab(int32_t index);
  void HideTab(int32_t index);
  TabButton* GetButton(const std::string& name) const;
  // The click rule with one tab.
  void Click(TabButton& tab);

  static void Describe(engine::TypeBuilder<TabToggleGroup>& t);

 protected:
  void OnCreated() override;
};

class Radio : public engine::Component, public engine::IPointerClickHandler {
  ENGINE_COMPONENT(Radio, "Pellon.UI.Radio", engine::Component)

 public:
  Radio() = default;
  engine::Ref<engine::SceneObject> highlight;
  std::function<void(bool)> setSelectedFun;
  int32_t intValue = 0;
  float floatValue = 0;
  std::string strValue;
  engine::Value objValue;
  std::function<void(Radio*)> onClick;
  engine::Event<bool> onValueChange;

  void OnPointerClick(engine::PointerEventData&) override { Click(); }
  void Click() {
    if (onClick) onClick(this);
  }
  void SetSelected(bool selected);

  static void Describe(engine::TypeBuilder<Radio>& t);
};

class RadioGroup : public engine::Component {
  ENGINE_COMPONENT(RadioGroup, "Pellon.UI.RadioGroup", engine::Component)

 public:
  RadioGroup() = default;
  std::function<void(int32_t, Radio*)> onSelectedChange;
  std::function<bool(int32_t, Radio*, int32_t, Radio*)> checkWillSwitch;
  engine::Ref<Radio> m_DefaultSelected;
  std::vector<engine::Ref<Radio>> m_Radios;
  int32_t m_SelectedIdx = -1;

  int32_t SelectedIdx() const { return m_SelectedIdx; }
  // A value not below the count is ignored; a negative one unmarks every radio.
  void SetSelectedIdx(int32_t value);
  Radio* SelectedRadio() const;
  const std::vector<engine::Ref<Radio>>& Radios() const { return m_Radios; }
  void AddRadio(Radio* radio);

  static void Describe(engine::TypeBuilder<RadioGroup>& t);

 protected:
  void OnCreated() override;

 private:
  void OnRadioClick(Radio* r);
};

}  // namespace Pellon::UI

namespace engine {
class TypeRegistry;
}
void RegisterTabTypes(engine::TypeRegistry& registry);
