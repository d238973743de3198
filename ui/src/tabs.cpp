/*
 * Switches between tabs and between radio buttons, showing the chosen entry and turning the others
 * off. A click on a tab reaches its group through a listener holding references to both, and the
 * group then walks its list. TabGroup leaves the switching to TabButton::SetSelected, while
 * TabToggleGroup switches the objects itself and can also let no tab be chosen. Tabs are found by
 * name through a map filled in OnCreated, so a name lookup finds nothing before that. RadioGroup
 * works by index and lets a callback refuse a switch.
 */
#include "ui/tabs.h"

#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/ui_mesh.h"

namespace Pellon::UI {

namespace {
void Show(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}
void SetInteractable(const engine::Ref<engine::Button>& b, bool on) {
  if (auto* p = b.get()) p->interactable = on;
}
// The first colour switch on the tab's object or its active descendants.
GraphicColor* FindColor(const TabButton& tab) { return tab.owner().GetComponentBelow<GraphicColor>(); }
}  // namespace

// ---- GraphicColor ----

void GraphicColor::OnCreated() {
  // A graphic that is already set is kept; otherwise the one on this object is used.
  if (!graphic) graphic = GetComponent<engine::Graphic>();
  m_Outline = nullptr;
  m_Shadow = nullptr;
  if (auto* g = graphic.get()) {
    // An outline is also a shadow; the shadow slot takes a plain shadow only.
    if (auto* o = g->owner().GetComponent<engine::OutlineEffect>()) m_Outline = &o->effectColor;
    // The cast filters out outlines, which this search can also return, so one effect never fills
    // both slots.
    for (auto* s : g->owner().GetComponents<engine::ShadowEffect>())
      if (!dynamic_cast<engine::OutlineEffect*>(s)) {
        m_Shadow = &s->effectColor;
        break;
      }
  }
}

// Each part is optional: the outline and shadow change only when the effect was found in OnCreated
// and its enable flag is set.
void GraphicColor::SetIsOn(bool isOn) {
  if (auto* g = graphic.get()) g->color = isOn ? onColor : offColor;
  if (m_Outline && outline.enable) *m_Outline = isOn ? outline.onColor : outline.offColor;
  if (m_Shadow && shadow.enable) *m_Shadow = isOn ? shadow.onColor : shadow.offColor;
}

// ---- TabButton ----

void TabButton::SetSelected(bool selected) {
  // The chosen tab's button stops taking clicks, so the same tab cannot be chosen twice in a row
  // by clicking.
  SetInteractable(button, !selected);
  Show(activeGraphic, selected);
  Show(panel, selected);
  // On selection the panel hears OnSelect before the callback runs. Deselection only reaches the
  // panel; the callback is not told.
  if (selected) {
    if (tabPanel) tabPanel->OnSelect();
    if (callback) callback(this);
  } else if (tabPanel) {
    tabPanel->OffSelect();
  }
  if (auto* c = FindColor(*this)) c->SetIsOn(selected);
}

void TabButton::Describe(engine::TypeBuilder<TabButton>& t) {
  t.Field("activeGraphic", &TabButton::activeGraphic)
      .Field("panel", &TabButton::panel)
      .Field("button", &TabButton::button)
      .Field("label", &TabButton::label)
      .Field("selectLabel", &TabButton::selectLabel)
      .Field("index", &TabButton::index);
}

// ---- TabGroup ----

void TabGroup::OnCreated() {
  // Empty slots are skipped but still count: in a list of A, empty, C, the tab C gets index 2,
  // which is also what SelectTab(2) looks up.
  for (size_t i = 0; i < m_Tabs.size(); ++i) {
    TabButton* tab = m_Tabs[i].get();
    if (!tab) continue;
    tab->index = static_cast<int32_t>(i);
    Connect(*tab);
    Register(tab->owner().name(), *tab);
  }
  // The first tab is chosen directly, without asking checkCallBack even when needCheck is set. Its
  // callback therefore runs before onReady.
  if (!m_Tabs.empty()) SelectTab(0);
  if (onReady) onReady();
}

// Names must be unique within a group. A second tab with the same name throws and the first entry
// stays in place.
void TabGroup::Register(const std::string& name, TabButton& tab) {
  if (!m_Buttons.emplace(name, engine::Ref<TabButton>(tab)).second)
    throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
}

void TabGroup::Connect(TabButton& tab) {
  auto* b = tab.button.get();
  if (!b) return;
  engine::Ref<TabButton> ref(tab);
  engine::Ref<TabGroup> self(*this);
  // Both references are resolved again at each click, and the click does nothing if either comes
  // back null.
  b->onClick.AddListener([ref, self] {
    TabButton* t = ref.get();
    TabGroup* g = self.get();
    if (!t || !g) return;
    // With needCheck set, a click only reports to checkCallBack and selects nothing itself, so the
    // switch has to come from a later Select or SelectTab call. The flag is read at each click and
    // may change at run time.
    if (g->needCheck) {
      if (t->checkCallBack) t->checkCallBack(t);
    } else {
      g->Select(t);
    }
  });
}

// Tabs are switched in list order, not old one first. Choosing tab 0 of three runs on, off, off,
// so its callback fires while a later tab may still be showing. A null choice turns every tab off.
void TabGroup::Select(TabButton* chosen) {
  auto tabs = m_Tabs;  // a callback may add tabs
  for (auto& r : tabs)
    if (TabButton* t = r.get()) t->SetSelected(t == chosen);
}

void TabGroup::SelectTab(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Tabs.size()) return;
  Select(m_Tabs[static_cast<size_t>(index)].get());
}

void TabGroup::SelectTab(const std::string& tabName) {
  if (TabButton* t = GetButton(tabName)) Select(t);
}

TabButton* TabGroup::GetButton(const std::string& name) const {
  auto it = m_Buttons.find(name);
  return it == m_Buttons.end() ? nullptr : it->second.get();
}

// needCheck is read here to pick the slot, so set it before adding the action. A new action
// replaces the earlier one in that slot, and an unknown name is ignored.
void TabGroup::AddTabEvent(const std::string& tabName, std::function<void(TabButton*)> action) {
  TabButton* t = GetButton(tabName);
  if (!t) return;
  (needCheck ? t->checkCallBack : t->callback) = std::move(action);
}

// Only the tab's own object is switched off. It keeps its place in the list, so other indexes do
// not shift, and its panel stays as it was.
void TabGroup::HideTab(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Tabs.size()) return;
  if (TabButton* t = m_Tabs[static_cast<size_t>(index)].get()) t->owner().SetActive(false);
}

TabButton* TabGroup::AddTab(const std::string& name, engine::SceneObject* panel, std::function<void(TabButton*)> action) {
  // Checked before cloning, so a duplicate name throws without leaving a half-built tab in the
  // scene.
  if (m_Buttons.count(name))
    throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
  engine::SceneObject* prefab = m_BtnPrefab.get();
  if (!prefab) return nullptr;
  auto clone = engine::Instantiate(*prefab, m_Root.get());
  engine::SceneObject* o = clone.get();
  if (!o) return nullptr;
  o->SetName(name);
  o->SetActive(true);
  TabButton* tab = o->GetComponent<TabButton>();
  if (!tab) return nullptr;
  tab->panel = panel;
  if (auto* l = tab->label.get()) l->text = name;
  if (auto* l = tab->selectLabel.get()) l->text = name;
  // Taken before the tab joins the list: with two tabs present the new one gets index 2.
  tab->index = static_cast<int32_t>(m_Tabs.size());
  // The action goes to callback whatever needCheck says, unlike in AddTabEvent. An empty action
  // leaves the clone's callback alone.
  if (action) tab->callback = std::move(action);
  m_Tabs.emplace_back(*tab);
  Register(name, *tab);
  Connect(*tab);
  return tab;
}

TabButton* TabGroup::AddTab(const std::string& name, std::shared_ptr<ITabPanel> panel,
                            std::function<void(TabButton*)> action) {
  TabButton* tab = AddTab(name, panel ? panel->sceneObject() : nullptr, std::move(action));
  // Setting tabPanel this late misses no OnSelect, because adding a tab does not select it.
  if (tab) tab->tabPanel = std::move(panel);
  return tab;
}

void TabGroup::Describe(engine::TypeBuilder<TabGroup>& t) {
  t.Field("needCheck", &TabGroup::needCheck)
      .Field("m_BtnPrefab", &TabGroup::m_BtnPrefab)
      .Field("m_Root", &TabGroup::m_Root)
      .Field("m_Tabs", &TabGroup::m_Tabs);
}

// ---- TabToggleGroup ----

void TabToggleGroup::OnCreated() {
  curTabButton = nullptr;
  for (auto& r : m_Tabs) {
    TabButton* tab = r.get();
    if (!tab) continue;
    if (auto* b = tab->button.get()) {
      engine::Ref<TabButton> ref(*tab);
      engine::Ref<TabToggleGroup> self(*this);
      b->onClick.AddListener([ref, self] {
        if (ref && self) self->Click(*ref);
      });
    }
    // With duplicate names the first tab keeps the entry and nothing is thrown, unlike in
    // TabGroup.
    m_Buttons.emplace(tab->owner().name(), engine::Ref<TabButton>(*tab));
  }
  // Only a group that must have a choice starts with one. Actions are looked up during this call,
  // so one added later does not hear about it.
  if (!isNoneSelect && !m_Tabs.empty() && m_Tabs.front()) Click(*m_Tabs.front());
}

// With isNoneSelect off, one tab is always on and its button is locked. With it on, buttons stay
// clickable, because a second click on the current tab is what turns it off.
void TabToggleGroup::Click(TabButton& tab) {
  auto find = [this](TabButton& t) -> std::function<void(bool)>* {
    auto it = m_Actions.find(t.owner().name());
    return it == m_Actions.end() ? nullptr : &it->second;
  };
  if (!isNoneSelect) {
    for (auto& r : m_Tabs) {
      TabButton* t = r.get();
      if (!t) continue;
      bool sel = t == &tab;
      Show(t->panel, sel);
      Show(t->activeGraphic, sel);
      SetInteractable(t->button, !sel);
    }
    if (auto* a = find(tab); a && *a) (*a)(true);
    return;
  }
  // This path hides the active graphic but does not touch the panel, so an action that wants the
  // panel closed must do it when called with false.
  if (curTabButton.get() == &tab) {
    auto* a = find(tab);
    if (!a) return;  // without an action the tab cannot be clicked off
    if (*a) (*a)(false);
    Show(tab.activeGraphic, false);
    curTabButton = nullptr;
    return;
  }
  for (auto& r : m_Tabs) {
    TabButton* t = r.get();
    if (!t) continue;
    bool sel = t == &tab;
    Show(t->panel, sel);
    Show(t->activeGraphic, sel);
  }
  // Moving from tab A to tab B calls only B's action, with true; A's action gets no false.
  if (auto* a = find(tab); a && *a) (*a)(true);
  curTabButton = tab;
}

// Goes through Click, so with isNoneSelect on, selecting the current tab again can turn it off.
void TabToggleGroup::SelectTab(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Tabs.size()) return;
  if (TabButton* t = m_Tabs[static_cast<size_t>(index)].get()) Click(*t);
}

// The first action for a name stays; later ones are dropped. The tab need not exist yet, since the
// name is matched at click time.
void TabToggleGroup::AddTabEvent(const std::string& tabName, std::function<void(bool)> action) {
  m_Actions.emplace(tabName, std::move(action));
}

// Sets the look only: no panel, action or curTabButton changes. An index that matches no tab, such
// as -1, leaves all of them off.
void TabToggleGroup::InitSelectTab(int32_t index) {
  for (size_t i = 0; i < m_Tabs.size(); ++i) {
    TabButton* t = m_Tabs[i].get();
    if (!t) continue;
    bool sel = static_cast<int64_t>(i) == index;
    SetInteractable(t->button, !sel);
    Show(t->activeGraphic, sel);
  }
}

void TabToggleGroup::HideTab(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Tabs.size()) return;
  if (TabButton* t = m_Tabs[static_cast<size_t>(index)].get()) t->owner().SetActive(false);
}

TabButton* TabToggleGroup::GetButton(const std::string& name) const {
  auto it = m_Buttons.find(name);
  return it == m_Buttons.end() ? nullptr : it->second.get();
}

void TabToggleGroup::Describe(engine::TypeBuilder<TabToggleGroup>& t) {
  t.Field("isNoneSelect", &TabToggleGroup::isNoneSelect).Field("m_Tabs", &TabToggleGroup::m_Tabs);
}

// ---- Radio ----

void Radio::SetSelected(bool selected) {
  // A custom function replaces the highlight rather than adding to it. onValueChange fires on
  // every call, even when the state is the same as before.
  if (setSelectedFun)
    setSelectedFun(selected);
  else
    Show(highlight, selected);
  onValueChange.Invoke(selected);
}

void Radio::Describe(engine::TypeBuilder<Radio>& t) {
  t.Field("highlight", &Radio::highlight)
      .Field("intValue", &Radio::intValue)
      .Field("floatValue", &Radio::floatValue)
      .Field("strValue", &Radio::strValue);
}

void RadioGroup::OnCreated() {
  engine::Ref<RadioGroup> self(*this);
  for (auto& r : m_Radios)
    if (Radio* radio = r.get())
      radio->onClick = [self](Radio* x) {
        if (self) self->OnRadioClick(x);
      };
  // An index that is already zero or more is kept and no radio is redrawn. Otherwise the default
  // radio's position is used, or -1 when there is none, which turns all radios off.
  if (m_SelectedIdx < 0) {
    int32_t idx = -1;
    if (Radio* d = m_DefaultSelected.get())
      for (size_t i = 0; i < m_Radios.size(); ++i)
        if (m_Radios[i].get() == d) {
          idx = static_cast<int32_t>(i);
          break;
        }
    SetSelectedIdx(idx);
  }
}

// Any negative value means no selection, while one past the end is ignored. This does not raise
// onSelectedChange; only a click does.
void RadioGroup::SetSelectedIdx(int32_t value) {
  if (value >= 0 && static_cast<size_t>(value) >= m_Radios.size()) return;
  m_SelectedIdx = value;
  m_DefaultSelected = nullptr;
  for (size_t i = 0; i < m_Radios.size(); ++i)
    if (Radio* r = m_Radios[i].get()) r->SetSelected(static_cast<int64_t>(i) == value);
}

Radio* RadioGroup::SelectedRadio() const {
  if (m_SelectedIdx < 0 || static_cast<size_t>(m_SelectedIdx) >= m_Radios.size()) return nullptr;
  return m_Radios[static_cast<size_t>(m_SelectedIdx)].get();
}

void RadioGroup::AddRadio(Radio* radio) {
  if (!radio) return;
  // Turned off before it joins, so a new radio cannot show as a second choice.
  radio->SetSelected(false);
  engine::Ref<RadioGroup> self(*this);
  // This replaces any earlier handler, so a radio reports to the last group that took it.
  radio->onClick = [self](Radio* x) {
    if (self) self->OnRadioClick(x);
  };
  m_Radios.emplace_back(*radio);
}

void RadioGroup::OnRadioClick(Radio* r) {
  int32_t i = -1;
  for (size_t k = 0; k < m_Radios.size(); ++k)
    if (m_Radios[k].get() == r) {
      i = static_cast<int32_t>(k);
      break;
    }
  if (i < 0 || i == m_SelectedIdx) return;  // a radio of another group is not ours to select
  // The callback gets the new index and radio, then the old ones. Returning false keeps the old
  // selection and turns the clicked radio off again.
  if (checkWillSwitch && !checkWillSwitch(i, r, m_SelectedIdx, SelectedRadio())) {
    r->SetSelected(false);
    return;
  }
  // The index is updated first, so the handler below already sees the new selection.
  SetSelectedIdx(i);
  if (onSelectedChange) onSelectedChange(i, r);
}

void RadioGroup::Describe(engine::TypeBuilder<RadioGroup>& t) {
  t.Field("m_DefaultSelected", &RadioGroup::m_DefaultSelected)
      .Field("m_Radios", &RadioGroup::m_Radios)
      .Field("m_SelectedIdx", &RadioGroup::m_SelectedIdx);
}

}  // namespace Pellon::UI

void RegisterTabTypes(engine::TypeRegistry& registry) {
  registry.Add<Pellon::UI::GraphicColor>();
  registry.Add<Pellon::UI::TabButton>();
  registry.Add<Pellon::UI::TabGroup>();
  registry.Add<Pellon::UI::TabToggleGroup>();
  registry.Add<Pellon::UI::Radio>();
  registry.Add<Pellon::UI::RadioGroup>();
}
