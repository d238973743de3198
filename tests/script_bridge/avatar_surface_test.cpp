// The portraits' script surface from Lua: a model set by name with its callbacks and content
// root placement, a group built from a description, the model look-up, and wrong arguments.
#include "city/avatar_group_show.h"
#include "city/avatar_show.h"
#include "core/world_owned.h"
#include "engine/rect_transform.h"
#include "fixture.h"

namespace bridge_test {
namespace {

using engine::Value;
using engine::Vector3;

// The smallest template that can be shown: one root object without components. The tests look at
// placement and callbacks, so the model needs no content.
constexpr const char* kModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"knight","components":[]}]})";

// Gives each test a package with one model, a root for avatars and the script class P, whose
// functions receive a portrait built in C++ and work on it through the script surface.
class AvatarSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The same template is served under both paths, so a portrait finds its knight whichever of
    // the two it asks for.
    StartBuiltinPackage(dataDir() / "main.pkg",
                        {{"characters/knight", "knight", engine::AssetKind::Template, kModel},
                         {"characters/display/knight", "knight", engine::AssetKind::Template, kModel}});
    auto& root = engine::SceneObject::Create("AvatarRoot");
    Tolvane::CurrentOrWorld<AvatarRootSlot>().root = engine::Ref<engine::Transform>(&root.transform());
    // Show and Group set their finish callback before they start loading, so a model that arrives
    // early cannot be missed. Group gives two models and two names but three positions, which
    // shows in the indices checked later.
    MakeDomain(std::string(kNotes) + R"lua(
class("P")
function P.Show(s)
  AvatarShow.set_onAvatarGeneraterFinish(s, function()
    T.Note("built " .. AvatarShow.avatarStr(s) .. " action " .. tostring(AvatarShow.isActionEnd(s)))
  end)
  AvatarShow.SetAvatarConfig(s, "knight")
  AvatarShow.PlayAction(s, "win")
  AvatarShow.SetScale(s, 2)
  AvatarShow.SetAvatarPosAndScale(s, Vector3.New(1, 2, 3), Vector3.New(1, 2, 1))
  AvatarShow.SetAvatarAngleY(s, 45)
end
function P.Group(g)
  local vo = AvatarGroupVO.New()
  AvatarGroupVO.set_modelCount(vo, 2)
  AvatarGroupVO.set_avatar_assetNameList(vo, {"knight", "knight"})
  AvatarGroupVO.set_avatar_nameList(vo, {"lead", "guard"})
  AvatarGroupVO.set_avatar_posList(vo, {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(2, 0, 0)})
  AvatarGroupShow.set_onAvatarGeneraterFinish(g, function(shown)
    T.Note("group " .. #AvatarGroupShow.avatarObject(shown) .. " " .. #AvatarGroupVO.avatar_posList(vo))
  end)
  AvatarGroupShow.SetAvatarGroupVO(g, vo)
  AvatarGroupShow.SetAvatarConfig(g)
  AvatarGroupShow.SetScale(g, Vector3.New(1, 1, 2))
end
function P.Look(id)
  local r = AvatarUtil.GetAvatarPrefab(id, false)
  return tostring(r[1]) .. "|" .. r[2] .. "|" .. r[3] .. "|" .. r[4]
end
)lua");
  }
  void TearDown() override {
    // The resource manager was started for this fixture's package and is shut down before the
    // common tear-down.
    Tolvane::ResourceManager::Deinitialize();
    BridgeFixture::TearDown();
  }

  // Hands back the whole result and not just the value, so a test can print the script error when
  // a call fails.
  script::CallResult Call(const char* cls, const char* fn, Value arg) {
    const Value args[] = {std::move(arg)};
    return domain->domain().InvokeStatic(cls, fn, args);
  }

  // Builds a page with a portrait component and its two roots, the content root being a child of
  // the set. The page is inactive while the component is added, so both roots are filled in before
  // activation starts the component. Activating it earlier would let it start without them.
  template <class T>
  T& Portrait(const char* name) {
    auto& page = engine::SceneObject::CreateWithRect(name);
    page.SetActive(false);
    auto& set = engine::SceneObject::Create(std::string(name) + "Set");
    auto& content = engine::SceneObject::Create("content");
    content.transform().SetParent(&set.transform(), false);
    auto& show = page.AddComponent<T>();
    show.m_3DRoot = engine::Ref<engine::Transform>(&set.transform());
    show.m_ContextRoot = engine::Ref<engine::Transform>(&content.transform());
    page.SetActive(true);
    return show;
  }
};

TEST_F(AvatarSurfaceTest, ScriptsShowAModelAndAGroupAndLookModelsUp) {
  auto& show = Portrait<AvatarShow>("portrait");
  script::CallResult r = Call("P", "Show", Value(engine::Ref<engine::EngineObject>(&show)));
  ASSERT_TRUE(r.ok()) << r.error;
  engine::Transform& content = *show.m_ContextRoot;
  // Checked before any frame has run: placement works on the content root at once and does not
  // wait for the model. The script sets scale 2 first and (1, 2, 1) afterwards, and the later call
  // wins.
  EXPECT_EQ(content.localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(content.localScale(), Vector3(1, 2, 1));
  // Angles are worked out from a floating-point rotation, so 45 is compared with a tolerance.
  EXPECT_NEAR(content.localEulerAngles().y, 45, 1e-3);
  // Loading takes some frames, so the test steps until the model is there, 30 at most.
  ASSERT_TRUE(StepUntil([&] { return show.avatarObject() != nullptr; }, 30));
  EXPECT_EQ(Noted(*domain), "built knight action true");
  EXPECT_EQ(show.m_ActionName, "win");

  auto& group = Portrait<AvatarGroupShow>("group");
  r = Call("P", "Group", Value(engine::Ref<engine::EngineObject>(&group)));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_TRUE(StepUntil([&] { return !group.m_AvatarObj.empty(); }, 60));
  // The first 3 counts the shown objects for a modelCount of 2, the second the positions read back
  // from the description.
  EXPECT_EQ(Noted(*domain), "group 3 3");
  EXPECT_EQ(group.m_AvatarObj[2]->name(), "guard");
  // Names and positions are matched differently. "guard" is the second name yet sits at index 2,
  // and it takes the position with that same index, the third in the list.
  EXPECT_EQ(group.m_AvatarObj[2]->transform().localPosition(), Vector3(2, 0, 0));
  EXPECT_EQ(group.m_ContextRoot->localScale(), Vector3(1, 1, 2));
  // No script line sets an action for the group, so this is the one it chooses itself.
  EXPECT_EQ(group.m_ActionName, "attack");

  r = Call("P", "Look", Value(int32_t{104000001}));
  ASSERT_TRUE(r.ok()) << r.error;
  // The script joins the four answers with bars. The last one, 104, equals 104000001 divided by
  // 1000000 in whole numbers.
  EXPECT_EQ(r.value.ToString(), "false|||104");
  // The capital T comes from turning the engine value into text. Lua's own tostring would give
  // "true".
  EXPECT_EQ(Str(Eval("AvatarUtil.IsRoleByAvatarId(101000007)")), "True");
}

TEST_F(AvatarSurfaceTest, WrongArgumentsAreScriptErrors) {
  auto& show = Portrait<AvatarShow>("portrait");
  ASSERT_TRUE(domain->domain()
                  .Load("class('W'); function W.Keep(s) W.s = s end")
                  .ok());
  // The calls below are source text and cannot carry a C++ object, so the portrait is stored in
  // W.s first, where they can reach it.
  ASSERT_TRUE(Call("W", "Keep", Value(engine::Ref<engine::EngineObject>(&show))).ok());
  // Pairs a piece of Lua with text its error must contain. The position in the last message counts
  // from 1, as Lua lists do.
  const WrongCall calls[] = {
      {"AvatarShow.SetScale(W.s, 'big')", "Vector3 or number expected, got"},
      {"AvatarShow.SetAvatarConfig(nil, 'knight')", "AvatarShow is null"},
      {"AvatarShow.set_onActionEndFinish(W.s, 5)", "function expected"},
      {"local vo = AvatarGroupVO.New(); AvatarGroupVO.set_avatar_posList(vo, {1})", "avatar_posList: Vector3 expected at [1]"},
  };
  ExpectScriptErrors(calls);
}

}  // namespace
}  // namespace bridge_test
