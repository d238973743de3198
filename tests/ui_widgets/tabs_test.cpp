// Tab strips, toggle strips and radio groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "ui/tabs.h"

namespace {

using engine::SceneObject;
using namespace Pellon::UI;

// Checks tab strips, strips whose tabs can be clicked off, and radio groups with a veto hook.
// Tests that start from ready-made tabs fill the group's list while the root is inactive and then
// activate it, because creation works on that list; the radio tests follow the same order through
// Make. Clicks and direct selections then drive the group, and the tests compare ordered logs with
// the state of buttons, highlights and panels.
class TabsTest : public engine::testing::WorldFixture {
 protected:
  // Tabs with a button, a highlight and a panel each, under an inactive root so the group's
  // creation runs when the root is activated.
  std::vector<TabButton*> MakeTabs(SceneObject& root, int n) {
    std::vector<TabButton*> tabs;
    for (int i = 0; i < n; ++i) {
      auto& o = SceneObject::CreateWithRect("tab" + std::to_string(i));
      o.transform().SetParent(&root.transform(), false);
      auto& tab = o.AddComponent<TabButton>();
      tab.button = &o.AddComponent<engine::Button>();
      auto& hi = SceneObject::CreateWithRect("hi");
      hi.transform().SetParent(&o.transform(), false);
      tab.activeGraphic = &hi;
      // The panel gets no parent, so activating the strip's root does not touch it and its state
      // comes from the group alone.
      auto& panel = SceneObject::CreateWithRect("panel" + std::to_string(i));
      tab.panel = &panel;
      tabs.push_back(&tab);
    }
    return tabs;
  }
};

TEST_F(TabsTest, GroupSelectsFirstAndChecksOnlyTheClickedTab) {
  auto& root = SceneObject::CreateWithRect("strip");
  root.SetActive(false);
  auto tabs = MakeTabs(root, 3);
  auto& group = root.AddComponent<TabGroup>();
  for (auto* t : tabs) group.m_Tabs.emplace_back(t);
  std::vector<std::string> log;
  // Creation needs all three tabs in m_Tabs by now: it numbers them 0 to 2 and selects the first.
  root.SetActive(true);
  EXPECT_FALSE(tabs[0]->button->interactable) << "the first tab is selected at creation";
  EXPECT_TRUE(tabs[0]->panel->active());
  EXPECT_FALSE(tabs[1]->panel->active());
  EXPECT_EQ(tabs[2]->index, 2);

  group.needCheck = true;
  for (auto* t : tabs) {
    // Events are keyed by the tab's object name, so the click on tab2 logs one entry although all
    // three tabs registered.
    group.AddTabEvent(t->owner().name(), [&log](TabButton* b) { log.push_back("check " + b->owner().name()); });
  }
  tabs[2]->button->Click();
  EXPECT_EQ(log, (std::vector<std::string>{"check tab2"}));
  EXPECT_FALSE(tabs[2]->panel->active()) << "a check alone does not switch";

  group.needCheck = false;
  log.clear();
  tabs[1]->callback = [&log](TabButton* b) { log.push_back("sel " + b->owner().name()); };
  group.SelectTab(1);
  group.SelectTab(1);
  EXPECT_EQ(log, (std::vector<std::string>{"sel tab1", "sel tab1"})) << "reselecting calls back again";
  EXPECT_TRUE(tabs[1]->panel->active());
  EXPECT_FALSE(tabs[0]->panel->active());
  // With three tabs the last index is 2, so 3 is the first index past the end.
  group.SelectTab(3);
  group.SelectTab(-1);
  group.SelectTab("nope");
  EXPECT_TRUE(tabs[1]->panel->active()) << "unknown indexes and names are ignored";
  EXPECT_EQ(group.GetButton("tab2"), tabs[2]);
}

TEST_F(TabsTest, AddTabClonesTheTemplateAndRefusesADuplicateName) {
  auto& root = SceneObject::CreateWithRect("strip");
  auto& prefab = SceneObject::CreateWithRect("prefab");
  prefab.SetActive(false);
  auto& ptab = prefab.AddComponent<TabButton>();
  ptab.button = &prefab.AddComponent<engine::Button>();
  ptab.label = &prefab.AddComponent<engine::Text>();
  auto& group = root.AddComponent<TabGroup>();
  group.m_BtnPrefab = &prefab;
  group.m_Root = &root.transform();
  // The cast picks the overload that takes a panel object, which a bare nullptr would leave
  // unclear. The template is inactive, so AddTab must also activate the clone, besides naming it
  // and setting its label.
  TabButton* a = group.AddTab("Army", static_cast<SceneObject*>(nullptr));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->owner().name(), "Army");
  EXPECT_TRUE(a->owner().active());
  EXPECT_EQ(a->label->text, "Army");
  EXPECT_EQ(a->index, 0);
  // Names identify tabs in lookups such as GetButton, so a second Army throws, and the list must
  // still hold one entry afterwards.
  EXPECT_THROW(group.AddTab("Army", static_cast<SceneObject*>(nullptr)), std::invalid_argument);
  EXPECT_EQ(group.Tabs().size(), 1u);
}

TEST_F(TabsTest, TogglingStripClicksOffOnlyTabsWithAnAction) {
  auto& root = SceneObject::CreateWithRect("strip");
  root.SetActive(false);
  auto tabs = MakeTabs(root, 3);
  auto& group = root.AddComponent<TabToggleGroup>();
  // With this set the strip may have no selected tab, which is why creation calls no action and a
  // second click can clear a tab.
  group.isNoneSelect = true;
  for (auto* t : tabs) group.m_Tabs.emplace_back(t);
  std::vector<std::string> log;
  for (const char* n : {"tab0", "tab1"})
    group.AddTabEvent(n, [&log, n](bool on) { log.push_back(std::string(n) + (on ? "+" : "-")); });
  // The first action registered for a name is kept, so this one must not appear in the log.
  group.AddTabEvent("tab0", [&log](bool) { log.push_back("second registration"); });
  root.SetActive(true);
  EXPECT_TRUE(log.empty()) << "toggling mode selects nothing at creation";

  tabs[0]->button->Click();
  tabs[0]->button->Click();
  EXPECT_FALSE(tabs[0]->activeGraphic->active());
  EXPECT_TRUE(tabs[0]->panel->active()) << "the panel stays shown after a toggle-off";
  tabs[1]->button->Click();
  tabs[0]->button->Click();
  // Two clicks on tab0 log + and then -. Going from tab1 back to tab0 adds only tab0+, because a
  // tab that loses the selection to another gets no call with false.
  EXPECT_EQ(log, (std::vector<std::string>{"tab0+", "tab0-", "tab1+", "tab0+"}));
  EXPECT_TRUE(tabs[1]->button->interactable) << "buttons stay interactable in toggling mode";

  // No action: the tab cannot be clicked off.
  log.clear();
  tabs[2]->button->Click();
  tabs[2]->button->Click();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(tabs[2]->activeGraphic->active());
  EXPECT_EQ(group.curTabButton.get(), tabs[2]);
}

TEST_F(TabsTest, ExclusiveStripCallsTrueOnly) {
  auto& root = SceneObject::CreateWithRect("strip");
  root.SetActive(false);
  auto tabs = MakeTabs(root, 2);
  auto& group = root.AddComponent<TabToggleGroup>();
  for (auto* t : tabs) group.m_Tabs.emplace_back(t);
  std::vector<std::string> log;
  group.AddTabEvent("tab0", [&log](bool on) { log.push_back(on ? "0+" : "0-"); });
  group.AddTabEvent("tab1", [&log](bool on) { log.push_back(on ? "1+" : "1-"); });
  root.SetActive(true);
  group.SelectTab(1);
  group.SelectTab(5);
  // Creation selects tab0 and logs 0+, SelectTab(1) logs 1+, and index 5 is past the two tabs and
  // does nothing. Tab0 losing the selection logs no 0-.
  EXPECT_EQ(log, (std::vector<std::string>{"0+", "1+"}));
  EXPECT_FALSE(tabs[1]->button->interactable);
  EXPECT_TRUE(tabs[0]->button->interactable);
  group.InitSelectTab(0);
  EXPECT_FALSE(tabs[0]->button->interactable);
  EXPECT_TRUE(tabs[1]->panel->active()) << "InitSelectTab leaves panels alone";
}

struct RadioFixture : engine::testing::WorldFixture {
  std::vector<Radio*> radios;
  RadioGroup* group = nullptr;
  SceneObject* root = nullptr;
  // A value of -1 means no default radio or no stored index. Both are written before the
  // activation at the end, since creation chooses between them.
  void Make(int n, int defaultIndex = -1, int stored = -1) {
    root = &SceneObject::CreateWithRect("radios");
    root->SetActive(false);
    group = &root->AddComponent<RadioGroup>();
    for (int i = 0; i < n; ++i) {
      auto& o = SceneObject::CreateWithRect("r" + std::to_string(i));
      auto& r = o.AddComponent<Radio>();
      auto& hi = SceneObject::CreateWithRect("hi");
      hi.SetActive(false);
      r.highlight = &hi;
      radios.push_back(&r);
      group->m_Radios.emplace_back(&r);
    }
    if (defaultIndex >= 0) group->m_DefaultSelected = radios[static_cast<size_t>(defaultIndex)];
    group->m_SelectedIdx = stored;
    root->SetActive(true);
  }
};

TEST_F(RadioFixture, CreationDefaultsAndIndexBounds) {
  Make(3);
  EXPECT_EQ(group->SelectedIdx(), -1);
  EXPECT_EQ(group->SelectedRadio(), nullptr);
  for (auto* r : radios) EXPECT_FALSE(r->highlight->active());
  group->SetSelectedIdx(3);
  EXPECT_EQ(group->SelectedIdx(), -1) << "an index equal to the count is ignored";
  group->SetSelectedIdx(1);
  EXPECT_TRUE(radios[1]->highlight->active());
  group->SetSelectedIdx(-1);
  EXPECT_EQ(group->SelectedRadio(), nullptr);
  for (auto* r : radios) EXPECT_FALSE(r->highlight->active()) << "-1 clears";
}

TEST_F(RadioFixture, StoredIndexIsKeptAndDefaultApplies) {
  Make(3, 2, 0);
  EXPECT_EQ(group->SelectedIdx(), 0) << "a stored index wins over the default";
  EXPECT_FALSE(radios[0]->highlight->active()) << "and marks nothing";
  // Make appends to this list and takes the default from radios[2]. Without the clear, that would
  // be a radio of the first group.
  radios.clear();
  Make(3, 2);
  EXPECT_EQ(group->SelectedIdx(), 2);
}

TEST_F(RadioFixture, VetoKeepsTheSelection) {
  Make(3);
  std::vector<int> changes;
  group->onSelectedChange = [&](int i, Radio*) { changes.push_back(i); };
  radios[0]->Click();
  // Installed after the first click, so the selection of radio 0 was not put to it. It refuses
  // only the step from 0 to 2, which leaves 0 to 1 open for the last click.
  group->checkWillSwitch = [](int to, Radio*, int from, Radio*) { return !(from == 0 && to == 2); };
  std::vector<bool> shown;
  radios[2]->onValueChange.AddListener([&](bool on) { shown.push_back(on); });
  radios[2]->Click();
  EXPECT_EQ(group->SelectedIdx(), 0);
  EXPECT_TRUE(radios[0]->highlight->active());
  // The clicked radio hears false once, with no true before it, and the group's change callback
  // does not run for the refused step.
  EXPECT_EQ(shown, (std::vector<bool>{false})) << "the vetoed radio is unmarked";
  radios[0]->Click();
  radios[1]->Click();
  EXPECT_EQ(changes, (std::vector<int>{0, 1})) << "clicking the selected radio does nothing";
}

}  // namespace
