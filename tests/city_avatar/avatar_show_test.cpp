// Portraits: set heights under the avatar root, texture sizes, the loader (actions remembered
// before the load, a newer model abandoning the older load), the action-end callback, which
// model a config id names, and the group show's instances, placement and first action.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "city/avatar_group_show.h"
#include "city/avatar_show.h"
#include "core/color_helper.h"
#include "core/layer.h"
#include "core/world_owned.h"
#include "engine/bundle_format.h"
#include "engine/console.h"
#include "engine/rect_transform.h"
#include "engine/render_phase.h"
#include "engine_testing/testing.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using Tolvane::ResourceManager;

// The length is passed along with the pointer, so zero bytes inside a bundle survive; a string
// built from the pointer alone would end at the first of them.
std::string AsText(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// A model: an animator on its root (Idle, then a one-second "attack" and "win"), a skinned
// mesh under it, and an inactive static mesh.
std::string ModelBundle(const std::string& bundle, const std::string& asset) {
  // Only idle loops. Attack and win have a length of one second and run out, which the
  // end-callback test depends on. No state has a transition, so a state other than Idle is reached
  // only when something plays it.
  const std::string controller = R"({"format":"engine-controller/1",
    "clips":[{"name":"idle","length":1,"loop":true},{"name":"attack","length":1},{"name":"win","length":1}],
    "layers":[{"name":"Base","default":"Idle","states":[{"name":"Idle","clip":"idle"},
      {"name":"attack","clip":"attack"},{"name":"win","clip":"win"}]}]})";
  // The asset name is pasted into the JSON unescaped, so it must hold no quotes or backslashes. It
  // also becomes the root object's name, which the tests read back to tell which model is on show.
  const std::string tmpl = R"({"format":"engine-scene/1","kind":"template","objects":[
    {"id":1,"parent":0,"name":")" + asset + R"(","components":[
      {"type":"engine.Animator","fields":{"controller":{"asset":"anim","kind":"controller"}}}]},
    {"id":2,"parent":1,"name":"body","components":[{"type":"engine.SkinnedMeshRenderer"}]},
    {"id":3,"parent":1,"name":"base","active":false,"components":[{"type":"engine.MeshRenderer"}]}]})";
  return AsText(engine::BundleWriter(bundle)
                    .Add("anim", engine::AssetKind::AnimatorController, controller)
                    .Add(asset, engine::AssetKind::Template, tmpl)
                    .Finish());
}

// Gives each test a world with an inactive avatar root and a package of four model bundles that
// the resource manager has already opened. Portrait builds a page around a chosen component type,
// and ModelsUnder tells what that component has put on show.
class AvatarTest : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;

  void SetUp() override {
    WorldFixture::SetUp();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    RegisterAvatarShowTypes(world().types());
    world().types().Add<engine::Animator>();
    auto& avatarRoot = SceneObject::Create("AvatarRoot");
    // The root starts hidden, so a test that finds it active knows that a portrait switched it on.
    avatarRoot.SetActive(false);
    // The slot is how the portraits find the root, so it has to be filled before the first
    // portrait page becomes active.
    Tolvane::CurrentOrWorld<AvatarRootSlot>().root = engine::Ref<engine::Transform>(&avatarRoot.transform());
    root_ = &avatarRoot;
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"knight", "mage"})
      files.emplace_back(std::string("characters/") + name, ModelBundle(std::string("characters/") + name, name));
    // These two lie in the display folder, where the group show looks when its description names
    // assets but gives no paths.
    for (const char* name : {"x", "y"})
      files.emplace_back(std::string("characters/display/") + name,
                         ModelBundle(std::string("characters/display/") + name, name));
    files.emplace_back("main", AsText(engine::testing::ManifestBundle({})));
    const auto pkg = dataDir() / "main.pkg";
    packer::ZipWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(pkg, &error)) << error;
    // The archive must be written and closed before the resource manager is pointed at it. A
    // failed ASSERT here returns from SetUp at once, leaving the manager uninitialised, and for
    // that case TearDown asks before it deinitialises.
    for (auto& [name, bytes] : files) ASSERT_TRUE(w.Add(name, bytes, archivedrive::Method::Stored, &error)) << error;
    ASSERT_TRUE(w.Close(&error)) << error;
    ResourceManager::SetPackagePath(pkg.string());
    ResourceManager::Initialize();
    ASSERT_TRUE(ResourceManager::IsInitialized());
  }
  void TearDown() override {
    if (ResourceManager::IsInitialized()) ResourceManager::Deinitialize();
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  // A page object holding a portrait component over a set (root, camera, content root, and
  // a light when asked), with a raw image of the given size; the component is created when
  // the page object becomes active.
  template <class T>
  T& Portrait(const char* name, engine::Vector2 imageSize = {400, 300}, bool light = false) {
    auto& page = SceneObject::CreateWithRect(std::string(name) + "Page");
    // The page stays inactive while the component is added and its fields are filled. On an active
    // page the component would start with an empty set, camera and image.
    page.SetActive(false);
    auto& img = SceneObject::CreateWithRect("image");
    img.transform().SetParent(&page.transform(), false);
    img.rectTransform()->SetSizeDelta(imageSize);
    auto* raw = &img.AddComponent<engine::RawImage>();
    // Disabled on purpose, since the portrait is expected to enable the image itself once it has a
    // texture to show.
    raw->SetEnabled(false);
    auto& set = SceneObject::Create(std::string(name) + "Set");
    auto& cam = SceneObject::Create("camera");
    cam.transform().SetParent(&set.transform(), false);
    auto& content = SceneObject::Create("content");
    content.transform().SetParent(&set.transform(), false);
    // This pose is the baseline for later checks. The group show adds its offset to (0, -1, 5),
    // and reverting the angle must come back to a yaw of 180.
    content.transform().SetLocalPosition(Vector3(0, -1, 5));
    content.transform().SetLocalEulerAngles(Vector3(0, 180, 0));
    auto& show = page.AddComponent<T>();
    show.m_3DRoot = engine::Ref<engine::Transform>(&set.transform());
    show.m_Camera = engine::Ref<engine::Camera>(&cam.AddComponent<engine::Camera>());
    show.m_ContextRoot = engine::Ref<engine::Transform>(&content.transform());
    show.m_Image = engine::Ref<engine::RawImage>(raw);
    if (light) {
      auto& l = SceneObject::Create("light");
      l.transform().SetParent(&set.transform(), false);
      show.m_Light = engine::Ref<engine::Light>(&l.AddComponent<engine::Light>());
    }
    // Activation runs the component's setup with the fields in place. The returned reference is to
    // a component owned by the page, so it is good only until the page is destroyed.
    page.SetActive(true);
    return show;
  }

  // Lists direct children only, in sibling order, so a comparison against a list checks the order
  // of the models as well as their names. The body and base objects inside a model do not appear.
  std::vector<std::string> ModelsUnder(AvatarShowSet& s) {
    std::vector<std::string> names;
    for (auto* c : s.m_ContextRoot->children()) names.push_back(c->owner().name());
    return names;
  }

  SceneObject* root_ = nullptr;
};

TEST_F(AvatarTest, SetsStandLowerEachTimeAndTheRootHidesWithTheLastOne) {
  engine::testing::ConsoleCapture console(world().console());
  auto& first = Portrait<AvatarShow>("a");
  auto& second = Portrait<AvatarShow>("b");
  EXPECT_TRUE(root_->active());
  engine::Transform* firstSet = first.m_3DRoot.get();
  EXPECT_EQ(firstSet->parent(), &root_->transform());
  // Each set stands 100 lower than the one before it, starting from -1000: the first at -1000 -
  // 100 = -1100, the second at -1200. Sets that share the root therefore do not overlap.
  EXPECT_EQ(firstSet->localPosition(), Vector3(-1000, -1100, -1000));
  EXPECT_EQ(second.m_3DRoot->localPosition(), Vector3(-1000, -1200, -1000));
  EXPECT_EQ(first.m_Camera->owner().layer(), Layer::AVATAR_SHOW);
  EXPECT_EQ(AvatarShowManager::Instance()->m_AvatarCount, 2);

  // The set hangs under the avatar root and not under the page, so destroying the page does not
  // take it along through the hierarchy; the portrait has to remove it. The reference turns false
  // when its target is gone, while the raw pointer must not be used after the step.
  engine::Ref<engine::Transform> firstRef(firstSet);
  engine::Destroy(first.owner());
  Step();
  EXPECT_TRUE(root_->active());
  EXPECT_FALSE(firstRef) << "the set goes with its page";
  engine::Destroy(second.owner());
  Step();
  EXPECT_FALSE(root_->active());
  // Heights are never handed out again.
  auto& third = Portrait<AvatarShow>("c");
  // The third set gets -1000 - 3 × 100 although no other set is left, so the height follows the
  // number of sets ever placed and not m_AvatarCount.
  EXPECT_EQ(third.m_3DRoot->localPosition(), Vector3(-1000, -1300, -1000));
  EXPECT_TRUE(root_->active());
  EXPECT_FALSE(console.Has("没有成对释放AvatarShow"));

  // A portrait without a set still counts down: with none left that is the pairing error.
  engine::Destroy(third.owner());
  // The count is 1 when both are destroyed. The third portrait takes it to 0, the bare one then
  // finds nothing to release and logs the error, and the count stays at 0 instead of going
  // negative.
  auto& bare = SceneObject::Create("bare");
  bare.AddComponent<AvatarShow>();
  engine::Destroy(bare);
  Step();
  EXPECT_TRUE(console.Has("没有成对释放AvatarShow"));
  EXPECT_EQ(AvatarShowManager::Instance()->m_AvatarCount, 0);
  EXPECT_FALSE(root_->active());
}

TEST_F(AvatarTest, TextureSizeIsTheImageOrTheCustomSizeTimesTheScale) {
  struct Case {
    engine::Vector2 image;
    bool custom;
    float scale;
    int32_t w, h;
  };
  // Worked rows: 400 × 1.5 = 600 and 300 × 1.5 = 450; 401 × 1.5 = 601.5 becomes 601 and 451.5
  // becomes 451. In the last row 400 × 1e30 is far beyond an int32_t, and converting such a float
  // to an integer is undefined in C++, so the range has to be checked before the conversion.
  const Case cases[] = {
      {{400, 300}, false, 1.5f, 600, 450},
      {{1, 300}, false, 1.5f, 1687, 1125},   // thinner than 2: the custom size
      {{400, 1.5f}, false, 1.5f, 1687, 1125},
      {{400, 300}, true, 1.5f, 1687, 1125},
      {{401, 301}, false, 1.5f, 601, 451},   // truncated towards zero
      {{400, 300}, false, 1e30f, 1687, 1125},  // no texture size: refused, the default taken
  };
  for (const Case& c : cases) {
    auto& page = SceneObject::CreateWithRect("page");
    page.SetActive(false);
    auto& img = SceneObject::CreateWithRect("image");
    img.transform().SetParent(&page.transform(), false);
    img.rectTransform()->SetSizeDelta(c.image);
    auto& raw = img.AddComponent<engine::RawImage>();
    raw.SetEnabled(false);
    // Neither a set nor a camera is assigned here, and the texture is still expected, so its
    // creation must not depend on them.
    auto& show = page.AddComponent<AvatarShow>();
    show.m_Image = engine::Ref<engine::RawImage>(&raw);
    show.m_UseCustomRTSize = c.custom;
    show.m_TextureScale = c.scale;
    page.SetActive(true);
    ASSERT_NE(show.texture(), nullptr);
    EXPECT_EQ(show.texture()->width(), c.w) << c.image.x << " x " << c.image.y;
    EXPECT_EQ(show.texture()->height(), c.h) << c.image.x << " x " << c.image.y;
    EXPECT_TRUE(raw.enabled());
  }
}

TEST_F(AvatarTest, EachLightIsOnOnlyAroundItsOwnCamerasRender) {
  auto& a = Portrait<AvatarShow>("a", {400, 300}, true);
  auto& b = Portrait<AvatarGroupShow>("b", {400, 300}, true);
  engine::Light* la = a.m_Light.get();
  engine::Light* lb = b.m_Light.get();
  // 512 is 1 << 9, a mask with a single layer in it, so the light reaches nothing outside that
  // layer.
  EXPECT_EQ(la->cullingMask, 512);
  EXPECT_FALSE(la->enabled());
  EXPECT_FALSE(lb->enabled());
  // Listeners added after the sets' see the lights as the sets switched them.
  std::vector<std::string> seen;
  // The inner lambda copies the label pointer because that parameter is gone once note returns,
  // while the cameras and lights are captured by reference and outlive the listeners. Each entry
  // reads as camera, moment, then the two lights, with a dash for one that is off.
  auto note = [&](const char* when) {
    return [&, when](engine::Camera& c) {
      const char* cam = &c == a.m_Camera.get() ? "a" : &c == b.m_Camera.get() ? "b" : "other";
      seen.push_back(std::string(cam) + " " + when + ": " + (la->enabled() ? "A" : "-") + (lb->enabled() ? "B" : "-"));
    };
  };
  auto& rs = engine::RenderState::Current();
  // These are added after both portraits are active, so at each moment the sets' own listeners
  // have already run and the note records their result.
  const int ids[] = {rs.beforeCull.AddListener(note("cull")), rs.beforeRender.AddListener(note("render")),
                     rs.afterRender.AddListener(note("after"))};
  a.m_Camera->depth = 1;  // b renders first
  auto& other = SceneObject::Create("main").AddComponent<engine::Camera>();
  // The highest depth of the three renders last, which shows that an unrelated camera finds both
  // lights off.
  other.depth = 5;
  Step();
  // A light comes on at its camera's cull and goes off by the time the after-render listeners note
  // it. If b's light stayed on any longer, the entries for a would read AB.
  EXPECT_EQ(seen, (std::vector<std::string>{"b cull: -B", "b render: -B", "b after: --", "a cull: A-", "a render: A-",
                                            "a after: --", "other cull: --", "other render: --", "other after: --"}));
  // The test's own listeners go before the portraits do: they refer to a and b, which are about to
  // be destroyed, and they would also spoil the zero count at the end.
  for (int id : ids) {
    rs.beforeCull.RemoveListener(id);
    rs.beforeRender.RemoveListener(id);
    rs.afterRender.RemoveListener(id);
  }
  // Gone sets listen no more.
  engine::Destroy(a.owner());
  engine::Destroy(b.owner());
  Step(2);
  EXPECT_EQ(rs.beforeRender.listenerCount(), 0u);
}

TEST_F(AvatarTest, TexturesComeFromThePoolAndGoBack) {
  auto& rs = engine::RenderState::Current();
  auto& a = Portrait<AvatarShow>("a");
  auto& g = Portrait<AvatarGroupShow>("g", {1, 400});
  // One texture per active portrait. The count is taken from the shared pool, so a portrait that
  // forgets to return its texture shows up in the last check of this test.
  EXPECT_EQ(rs.textureCounts().temporaryOnLoan, 2);
  // Camera and image must hold the same texture, the one drawing into it and the other displaying
  // it. Replacing the texture means updating both.
  EXPECT_EQ(a.m_Camera->targetTexture.get(), a.texture());
  EXPECT_EQ(a.m_Image->renderTexture.get(), a.texture());
  EXPECT_EQ(a.texture()->depth(), 24);
  EXPECT_EQ(g.texture()->width(), 1687);
  // A second texture step gives the first texture back.
  a.m_UseCustomRTSize = true;
  // The size is read again on this call, so the flag has to be set first. The loan count stays at
  // 2 because the old texture is returned as the new one is taken; without that it would be 3.
  a.InitTextureScale();
  EXPECT_EQ(rs.textureCounts().temporaryOnLoan, 2);
  EXPECT_EQ(a.texture()->width(), 1687);
  auto& battle = SceneObject::Create("battle");
  // This component has no set, camera or image and still borrows a texture, so its release cannot
  // depend on them either.
  battle.AddComponent<AvatarBattleShow>();
  EXPECT_EQ(rs.textureCounts().temporaryOnLoan, 3);
  engine::Destroy(a.owner());
  engine::Destroy(g.owner());
  engine::Destroy(battle);
  Step();
  EXPECT_EQ(rs.textureCounts().temporaryOnLoan, 0);
}

TEST_F(AvatarTest, AnActionAskedBeforeTheLoadPlaysOnceTheModelIsShown) {
  auto& show = Portrait<AvatarShow>("a");
  int built = 0;
  show.onAvatarGeneraterFinish = [&] { ++built; };
  std::vector<std::string> cleared;
  show.ClearRelicPRS = [&](SceneObject* o) { cleared.push_back(o->name()); };
  show.SetAvatarConfig("knight");
  // There is no animator yet, so the name has to be kept until the model is built. Setting the
  // model first and the action second is the order under test.
  show.PlayAction("win");
  EXPECT_EQ(show.avatarObject(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return built > 0; }, 30));
  SceneObject* model = show.avatarObject();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(&model->transform().parent()->owner(), &show.m_ContextRoot->owner());
  // A built model is moved to the origin of the content root and takes over its layer. With
  // another layer, the portrait's camera and light could miss it, as they work by layer mask.
  EXPECT_EQ(model->transform().localPosition(), Vector3::zero);
  EXPECT_EQ(model->layer(), show.m_ContextRoot->owner().layer());
  EXPECT_EQ(cleared.size(), 1u);
  // Only the body counts. The base object carries a plain MeshRenderer, which is not collected in
  // this list.
  EXPECT_EQ(show.m_SkinnedMeshRenderers.size(), 1u);
  // The animator is given one step before its state is read.
  Step();
  EXPECT_TRUE(model->GetComponent<engine::Animator>()->CurrentState(0).IsName("win"));
  EXPECT_EQ(built, 1);
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0) << "the load is given back";
}

TEST_F(AvatarTest, ASecondModelAbandonsTheFirstLoadAndItsEndCallback) {
  auto& show = Portrait<AvatarShow>("a");
  int built = 0, ended = 0;
  show.onAvatarGeneraterFinish = [&] { ++built; };
  show.SetAvatarConfig("knight");
  // The callback is set after the first model is asked for, because asking for a model clears it.
  // The next call shows exactly that, leaving an empty function.
  show.onActionEndFinish = [&] { ++ended; };
  show.SetAvatarConfig("mage");
  EXPECT_FALSE(show.onActionEndFinish);
  ASSERT_TRUE(StepUntil([&] { return built > 0; }, 30));
  // The extra steps give the abandoned knight load time to finish. If its completion were still
  // acted on, built would reach 2 or a knight would stand beside the mage.
  Step(5);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(ModelsUnder(show), std::vector<std::string>{"mage"});
  EXPECT_EQ(show.avatarStr(), "mage");
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);

  // The replacement goes at once; an empty name keeps the model.
  show.SetAvatarConfig("");
  EXPECT_EQ(ModelsUnder(show), std::vector<std::string>{"mage"});
  show.SetAvatarConfig("knight");
  // No step lies between the call and this check: the old model leaves the content root within
  // SetAvatarConfig, and the root stays empty until the new load is done.
  EXPECT_TRUE(ModelsUnder(show).empty());
  ASSERT_TRUE(StepUntil([&] { return built > 1; }, 30));
  EXPECT_EQ(ModelsUnder(show), std::vector<std::string>{"knight"});
}

TEST_F(AvatarTest, TheEndCallbackRunsOnceWhenTheActionReachesItsEnd) {
  auto& show = Portrait<AvatarShow>("a");
  int built = 0, ended = 0;
  show.onAvatarGeneraterFinish = [&] { ++built; };
  show.SetAvatarConfig("knight");
  ASSERT_TRUE(StepUntil([&] { return built > 0; }, 30));
  // Set only after the model is built, since SetAvatarConfig would have dropped a callback given
  // earlier.
  show.onActionEndFinish = [&] { ++ended; };
  show.PlayAction("attack");
  // Frames of 1/100 s land inside the window around the end of the one-second state.
  for (int i = 0; i < 150; ++i) Step(1, 0.01f);
  EXPECT_EQ(ended, 1);
  // The remembered name is emptied with the callback, so a finished action is not taken for one
  // that is still running.
  EXPECT_TRUE(show.m_ActionName.empty());
}

TEST_F(AvatarTest, TintsAndTheGrayEffect) {
  auto& show = Portrait<AvatarShow>("a");
  int built = 0;
  show.onAvatarGeneraterFinish = [&] { ++built; };
  show.SetAvatarConfig("knight");
  ASSERT_TRUE(StepUntil([&] { return built > 0; }, 30));
  auto* skinned = show.m_SkinnedMeshRenderers.at(0).get();
  // The bundle's mesh has no material, so one is supplied here for the tint to act on.
  skinned->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Avatar")));
  show.set_isColorGray(true);
  // The setter comes first and SetColorGray afterwards, since the latter picks the colour from the
  // flag.
  show.SetColorGray();
  EXPECT_EQ(skinned->material()->GetColor("_Color"), ColorHelper::gray);
  show.set_isColorGray(false);
  show.SetColorGray();
  EXPECT_EQ(skinned->material()->GetColor("_Color"), ColorHelper::dialogNormalColor);

  show.SetGray(true, 0.3f);  // no effect on the camera: nothing happens
  auto& effect = show.m_Camera->owner().AddComponent<GrayscaleEffect>();
  show.SetGray(true, 0.4f);
  EXPECT_TRUE(effect.enabled());
  EXPECT_FLOAT_EQ(effect.rampOffset, 0.4f);
  // Switching off ignores the strength given: the ramp keeps 0.4 and not 0.9.
  show.SetGray(false, 0.9f);
  EXPECT_FALSE(effect.enabled());
  EXPECT_FLOAT_EQ(effect.rampOffset, 0.4f);

  show.SetAvatarAngleY(30);
  // For a single portrait the position is taken as given and replaces the authored one, unlike in
  // the group show, where it is added to it. The single scale value goes to all three axes.
  show.SetAvatarPosAndScale(Vector3(1, 2, 3), 2);
  EXPECT_EQ(show.m_ContextRoot->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(show.m_ContextRoot->localScale(), Vector3(2, 2, 2));
  show.RevertOrgAvatarAngleY();
  // The yaw goes back to the authored 180, not to 0. It is compared with a tolerance because Euler
  // angles are worked out from a rotation.
  EXPECT_NEAR(show.m_ContextRoot->localEulerAngles().y, 180, 1e-3);
}

TEST_F(AvatarTest, ConfigIdsNameTheirKindsModel) {
  using Pellon::LoadTableRows;
  ASSERT_TRUE(LoadTableRows("Role", {{{"Id", "101000001"}, {"AbName", "knight"}, {"Prefab1", "knight_a"}}}));
  // A hero needs two lookups: 102000005 has Prototype 7, and HeroPro row 7 names the mage and its
  // two prefabs. 102000006 points to row 8, which does not exist, so its lookup fails although the
  // hero itself has a row.
  ASSERT_TRUE(LoadTableRows("HeroPro", {{{"Id", "7"}, {"AbName", "mage"}, {"Prefab1", "mage_a"}, {"Prefab2", "mage_b"},
                                         {"ApperAudioId", "0"}, {"MoveAudioId", "0"}, {"ActionVoice", "0"}}}));
  ASSERT_TRUE(LoadTableRows("Hero", {{{"Id", "102000005"}, {"Prototype", "7"}}, {{"Id", "102000006"}, {"Prototype", "8"}}}));
  // One path serves twice for a resource: whole, it is the bundle name; its last part without the
  // extension, mine_gold, is the asset.
  ASSERT_TRUE(LoadTableRows("KingdomResource", {{{"Id", "201000123"}, {"Shape", "world/res/mine_gold.prefab"}}}));
  using T = AvatarUtil::AvatarType;
  struct Case {
    int32_t id;
    bool enemy;
    bool found;
    const char* ab;
    const char* asset;
    T type;
  };
  // The type is the id divided by 1,000,000 and truncated: 102000005 gives 102, and -101000001
  // gives -101, which matches no kind. It is set even when nothing is found. The enemy flag picks
  // Prefab2 for heroes and changes nothing for roles.
  const Case cases[] = {
      {101000001, false, true, "characters/knight", "knight_a", T::Role},
      {101000001, true, true, "characters/knight", "knight_a", T::Role},
      {102000005, false, true, "characters/mage", "mage_a", T::Hero},
      {102000005, true, true, "characters/mage", "mage_b", T::Hero},
      {102000006, false, false, "", "", T::Hero},  // no prototype row
      {101000002, false, false, "", "", T::Role},  // no row
      {201000123, false, true, "world/res/mine_gold.prefab", "mine_gold", T::KingdomResources},
      {104000001, false, false, "", "", T::Monster},
      {-101000001, false, false, "", "", static_cast<T>(-101)},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that a failed lookup has to clear both strings; a caller must not be
    // left with the names from an earlier id.
    std::string ab = "stale", asset = "stale";
    T type{};
    EXPECT_EQ(AvatarUtil::GetAvatarPrefab(c.id, ab, asset, type, c.enemy), c.found) << c.id;
    EXPECT_EQ(ab, c.ab) << c.id;
    EXPECT_EQ(asset, c.asset) << c.id;
    EXPECT_EQ(type, c.type) << c.id;
  }
  // Neither id has a row in the tables, so this answer comes from the number alone.
  EXPECT_TRUE(AvatarUtil::IsRoleByAvatarId(101000000));
  EXPECT_FALSE(AvatarUtil::IsRoleByAvatarId(102000000));
}

TEST_F(AvatarTest, PlayActionReachesWhicheverAnimatorTheModelHas) {
  auto& plain = SceneObject::Create("plain");
  AvatarUtil::PlayAction(&plain, "attack");  // none: nothing
  AvatarUtil::PlayAction(nullptr, "attack");
  auto& holder = SceneObject::Create("holder");
  auto& inner = SceneObject::Create("inner");
  // The animator sits on a child, so the search has to go below the object that is passed in.
  inner.transform().SetParent(&holder.transform(), false);
  auto controller = engine::AnimatorController::FromJson(
      R"({"format":"engine-controller/1","layers":[{"name":"Base","default":"Idle","states":[{"name":"Idle"},{"name":"attack"}]}]})");
  auto& a = inner.AddComponent<engine::Animator>();
  a.controller = engine::AssetRef<engine::AnimatorController>(controller);
  AvatarUtil::PlayAction(&holder, "attack");
  // Checked without a step in between: the state has already changed when PlayAction returns.
  EXPECT_TRUE(a.CurrentState(0).IsName("attack"));
}

TEST_F(AvatarTest, TheBattlePortraitStandsApartFromTheManagersSets) {
  auto& page = SceneObject::CreateWithRect("battlePage");
  page.SetActive(false);
  auto& set = SceneObject::Create("battleSet");
  auto& cam = SceneObject::Create("camera");
  cam.transform().SetParent(&set.transform(), false);
  auto& show = page.AddComponent<AvatarBattleShow>();
  show.m_3DRoot = engine::Ref<engine::Transform>(&set.transform());
  show.m_Camera = engine::Ref<engine::Camera>(&cam.AddComponent<engine::Camera>());
  page.SetActive(true);
  EXPECT_TRUE(root_->active());
  EXPECT_EQ(set.transform().parent(), &root_->transform());
  // A fixed place, not one from the manager's descending heights, so a second battle portrait
  // would be given the same spot.
  EXPECT_EQ(set.transform().localPosition(), Vector3(-2000, -2000, -2000));
  EXPECT_EQ(cam.layer(), Layer::AVATAR_SHOW);
  EXPECT_EQ(show.GetCamera()->cullingMask, 512);
  ASSERT_NE(show.texture(), nullptr);
  EXPECT_EQ(show.texture()->name(), "Watch3DTexture");
  EXPECT_EQ(show.texture()->width(), 1687);
  EXPECT_EQ(AvatarShowManager::Instance()->m_AvatarCount, 0) << "it does not register";
  // Both portraits read the render-to-texture fields their pages author under the same names.
  for (const char* type : {"AvatarBattleShow", "AvatarShow", "AvatarGroupShow"}) {
    const engine::TypeInfo* info = world().types().Find(type);
    ASSERT_NE(info, nullptr) << type;
    for (const char* field : {"m_3DRoot", "m_Camera", "m_Image", "m_ContextRoot", "m_TextureScale", "m_UseCustomRTSize",
                              "m_CustomRTSize"})
      EXPECT_NE(info->FindField(field), nullptr) << type << "." << field;
  }
  // The next registered set still stands at the first height.
  auto& next = Portrait<AvatarShow>("a");
  EXPECT_EQ(next.m_3DRoot->localPosition(), Vector3(-1000, -1100, -1000));
  // The set was moved under the avatar root, so it has to be destroyed by the component;
  // destroying the page alone would leave it there.
  engine::Ref<SceneObject> setRef(&set);
  engine::Destroy(page);
  Step();
  EXPECT_FALSE(setRef) << "the set goes with the portrait";
}

// Adds a helper that builds a group and waits for it. built_ counts finished builds, so a test
// that builds again must reset it before waiting.
class AvatarGroupTest : public AvatarTest {
 protected:
  // The wait uses EXPECT because ASSERT cannot be used in a function that returns a value; on a
  // timeout the group comes back unfinished. The callback stays in the component and keeps the
  // playedAtBuild pointer, so that vector must outlive any later build.
  AvatarGroupShow& Built(std::shared_ptr<AvatarGroupVO> vo, std::vector<std::string>* playedAtBuild = nullptr) {
    auto& g = Portrait<AvatarGroupShow>("g");
    g.SetAvatarGroupVO(std::move(vo));
    built_ = 0;
    g.onAvatarGeneraterFinish = [this, playedAtBuild](AvatarGroupShow& s) {
      ++built_;
      if (playedAtBuild)
        for (size_t i = 0; i < s.m_Animator.size(); ++i) playedAtBuild->push_back(s.m_ActionName);
    };
    g.SetAvatarConfig();
    EXPECT_TRUE(StepUntil([&] { return built_ > 0; }, 60));
    return g;
  }
  int built_ = 0;
};

TEST_F(AvatarGroupTest, TwoTemplatesWithCountThreeGiveFourPlacedInstancesPlayingAttack) {
  auto vo = std::make_shared<AvatarGroupVO>();
  // The first template appears once and the second modelCount times, giving 1 + 3 = 4 instances.
  // Names go by template, hence A, B, B, B, while positions, scales and rotations go by instance.
  vo->modelCount = 3;
  vo->avatar_assetNameList = {"knight", "mage"};
  vo->avatar_pathList = {"characters/knight", "characters/mage"};
  vo->avatar_nameList = {"A", "B"};
  // Each instance gets its own numbers, so a pose applied to the wrong index is noticed.
  for (int i = 0; i < 4; ++i) {
    vo->avatar_posList.emplace_back(static_cast<float>(i), 0, 0);
    vo->avatar_scaleList.emplace_back(1, 1, static_cast<float>(i + 1));
    vo->avatar_rotationList.emplace_back(0, 10.0f * static_cast<float>(i), 0);
  }
  std::vector<std::string> atBuild;
  auto& g = Built(vo, &atBuild);
  EXPECT_EQ(ModelsUnder(g), (std::vector<std::string>{"A", "B", "B", "B"}));
  ASSERT_EQ(g.m_AvatarObj.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    auto& t = g.m_AvatarObj[i]->transform();
    EXPECT_EQ(t.localPosition(), Vector3(static_cast<float>(i), 0, 0));
    EXPECT_EQ(t.localScale(), Vector3(1, 1, static_cast<float>(i + 1)));
    EXPECT_NEAR(t.localEulerAngles().y, 10.0f * i, 1e-3);
    EXPECT_EQ(g.m_AvatarObj[i]->layer(), g.m_ContextRoot->owner().layer());
  }
  EXPECT_EQ(atBuild, std::vector<std::string>(4, "attack")) << "attack plays before the built callback";
  Step();
  for (auto& o : g.m_AvatarObj) EXPECT_TRUE(o->GetComponent<engine::Animator>()->CurrentState(0).IsName("attack"));
  // The outer index is the instance and the inner one the renderer within it, so this is the first
  // B. Checking it shows that the tint goes beyond the first model.
  auto* skinned = g.m_SkinnedMeshRenderers.at(1).at(0).get();
  skinned->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Avatar")));
  g.set_isColorGray(true);
  g.SetColorGray();
  EXPECT_EQ(skinned->material()->GetColor("_Color"), ColorHelper::gray);

  g.PlayAction("win");
  Step();
  for (auto& o : g.m_AvatarObj) EXPECT_TRUE(o->GetComponent<engine::Animator>()->CurrentState(0).IsName("win"));
  g.SetAvatarPosAndScale(Vector3(1, 1, 1), 2);
  // (0, -1, 5) + (1, 1, 1) = (1, 0, 6).
  EXPECT_EQ(g.m_ContextRoot->localPosition(), Vector3(1, 0, 6)) << "offset from the position at creation";
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);
}

TEST_F(AvatarGroupTest, CountZeroShowsOneAndShortListsKeepTheResetPose) {
  engine::testing::ConsoleCapture console(world().console());
  auto vo = std::make_shared<AvatarGroupVO>();
  vo->modelCount = 0;
  vo->avatar_assetNameList = {"x", "y"};  // from characters/display/x and .../y
  vo->avatar_nameList = {"only"};
  auto& g = Built(vo);
  EXPECT_EQ(ModelsUnder(g), std::vector<std::string>{"only"});
  EXPECT_EQ(g.m_AvatarObj[0]->transform().localPosition(), Vector3::zero);

  // The group holds the same description object, so edits made here are picked up by the next
  // SetAvatarConfig without handing it over again.
  vo->modelCount = 2;
  vo->avatar_posList = {Vector3(5, 0, 0)};
  g.SetAvatarConfig();
  EXPECT_TRUE(ModelsUnder(g).empty()) << "the old group goes at once";
  // Resetting after the call works because the build completes in a later step. A build finishing
  // inside SetAvatarConfig would be wiped out here and the wait would run out.
  built_ = 0;
  ASSERT_TRUE(StepUntil([&] { return built_ > 0; }, 60));
  // One x and two y. Only index 0 has a position entry; the others keep the zero pose instead of
  // reading past the end of the list.
  ASSERT_EQ(g.m_AvatarObj.size(), 3u);
  EXPECT_EQ(g.m_AvatarObj[0]->transform().localPosition(), Vector3(5, 0, 0));
  EXPECT_EQ(g.m_AvatarObj[2]->transform().localPosition(), Vector3::zero);
  EXPECT_EQ(g.m_AvatarObj[2]->name(), "y") << "no name entry: the template's own";
  EXPECT_TRUE(console.Has("AvatarGroupShow: avatar_posList has 1 entries for 3 instances"));
  EXPECT_TRUE(console.Has("AvatarGroupShow: avatar_nameList has 1 entries for 2 templates"));

  // A missing template adds nothing, the others are built; an empty description does nothing.
  vo->avatar_assetNameList = {"x", "nothing", "y"};
  vo->modelCount = 1;
  g.SetAvatarConfig();
  built_ = 0;
  ASSERT_TRUE(StepUntil([&] { return built_ > 0; }, 60));
  // The missing template sits at index 1 and y keeps index 2, beyond the single name entry, so y
  // shows its own name.
  EXPECT_EQ(ModelsUnder(g), (std::vector<std::string>{"only", "y"}));
  vo->avatar_assetNameList.clear();
  g.SetAvatarConfig();
  // With no assets listed the call returns early and leaves the present group standing, much as an
  // empty name does for a single portrait.
  EXPECT_EQ(ModelsUnder(g).size(), 2u);
}

}  // namespace
