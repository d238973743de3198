// Models and skill clips from real bundles through the bundle manager.
#include <filesystem>

#include "engine/animation.h"
#include "engine/bundle_format.h"
#include "fixture.h"
#include "entities/animation_blender.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"

namespace entities_test {
namespace {

using engine::AssetKind;
using Tolvane::ResourceManager;

// The Animator refers to its controller by the asset name guard_anim, so the bundle that carries
// this template must add kController under that same name. Object 2 hangs under object 1 through
// its parent id.
constexpr const char* kModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"guard","components":[
     {"type":"engine.CapsuleCollider","fields":{"center":[0,1,0],"radius":0.5,"height":2}},
     {"type":"engine.Animator","fields":{"controller":{"asset":"guard_anim","kind":"controller"}}}]},
  {"id":2,"parent":1,"name":"body","components":[{"type":"engine.Renderer"}]}]})";
// Layer 0 starts in Idle because it is the named default; the model test reads that state back
// once the entity is ready.
constexpr const char* kController = R"({"format":"engine-controller/1","params":[{"name":"run","type":"bool"}],
  "layers":[{"default":"Idle","states":[{"name":"Idle"},{"name":"Run"}]}]})";
constexpr const char* kClip = R"({"format":"engine-clip/1","length":0.6})";

// A kind that shows the model its object names by the shared model step and walks (the stage
// kinds stand still): it restates no other set-up step.
class WalkingKind final : public BaseEntity {
  // The string here must equal the one in kWalking, since the config id is bound to the kind by
  // that name.
  ENGINE_COMPONENT(WalkingKind, "Test.WalkingKind", BaseEntity)
 public:
  WalkingKind() = default;

 protected:
  void OnSetupLayer() override { SetLayer(11); }
  void OnSetupMovementMode() override {
    EnableMovementMode(MovementMode::Run);
    SetMovementMode(MovementMode::Run);
  }
};
constexpr EntityClass kWalking{"Test.WalkingKind"};

// The model name is the config id in decimal: 2001001 gives "2001001", which is both the asset
// name in the bundle and the last part of characters/2001001. The object passed in is changed and
// handed back, so the call can sit inside another.
NetObjectPtr Named(NetObjectPtr o) {
  o->SetProperty("ModelName", engine::Value(std::to_string(o->ConfigID())));
  return o;
}

// The size is passed explicitly because bundle bytes may contain zeros, at which a plain C string
// would end. The result is a copy.
std::string Text(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Writes three bundles into one package and starts the resource manager on it, so these tests load
// through the real path rather than a model set by hand.
class BundleEntityTest : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    // The reset takes no object, so it acts on state shared by the tests in this process; it runs
    // before the package is set and again in TearDown.
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    world().types().Add<WalkingKind>();
    ServerEngineDataManager::BindEntityType(2001001, kWalking);
    // Each pair is an entry name in the package and the bytes stored there. A bundle's name is
    // given three times, to its writer, as the entry name and in the manifest under main, and the
    // three must agree.
    std::vector<std::pair<std::string, std::string>> bundles = {
        {"characters/2001001", Text(engine::BundleWriter("characters/2001001")
                                   .Add("2001001", AssetKind::Template, kModel)
                                   .Add("guard_anim", AssetKind::AnimatorController, kController)
                                   .Finish())},
        {"anims/slash.bundle", Text(engine::BundleWriter("anims/slash.bundle").Add("slash", AssetKind::AnimationClip, kClip).Finish())},
        {"main", Text(engine::testing::ManifestBundle({{"characters/2001001", "", {}}, {"anims/slash.bundle", "", {}}}))},
    };
    std::filesystem::path pkg = dataDir() / "main.pkg";
    packer::ZipWriter w;
    std::string error;
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(w.Open(pkg, &error)) << error;
    for (auto& [name, bytes] : bundles) ASSERT_TRUE(w.Add(name, bytes, archivedrive::Method::Stored, &error)) << error;
    // The writer is closed before the path is handed over, so the manager opens a finished
    // package.
    ASSERT_TRUE(w.Close(&error)) << error;
    ResourceManager::SetPackagePath(pkg.string());
    ResourceManager::Initialize();
    ASSERT_TRUE(ResourceManager::IsInitialized());
  }
  void TearDown() override {
    EntityFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }
};

TEST_F(BundleEntityTest, TheModelComesFromItsBundleBeforeEntityCreated) {
  auto object = Named(Object(9001, 2001001));
  BaseEntity* e = EntityManager::CreateEntityFromNetObject(object);
  ASSERT_NE(e, nullptr);
  EntityManager::AddEntity(e);
  EXPECT_EQ(e->owner().name(), "2001001 - 9001");
  // The cap of 30 steps turns a load that never ends into a failed check instead of a hang.
  int frames = 0;
  while (!e->Ready() && frames < 30) Step(), ++frames;
  ASSERT_TRUE(e->Ready());
  // More than one step shows that the model arrived over several frames and not inside AddEntity.
  EXPECT_GT(frames, 1);
  EXPECT_EQ(Count(GameEventTypes::EntityCreated), 1u);
  ASSERT_NE(e->AvatarModel(), nullptr);
  EXPECT_EQ(e->AvatarModel()->owner().name(), "2001001");
  ASSERT_NE(e->capsuleCollider(), nullptr);
  ASSERT_NE(e->animator(), nullptr);
  EXPECT_TRUE(e->animator()->isInitialized());
  EXPECT_TRUE(e->animator()->CurrentState(0).IsName("Idle"));
  // The movement modes drive the animator's run flag.
  e->MoveTo(engine::Vector3(3, 0, 0));
  // No step has run since MoveTo, so the moving state must be set by the call itself.
  EXPECT_TRUE(e->IsMoving());
  StepUntil([&] { return !e->IsMoving(); }, 60);
  EXPECT_FALSE(e->IsMoving());
  EXPECT_NEAR(e->Position().x, 3, 0.1f);

  // Skill clips: one from its bundle, one whose bundle is missing.
  e->BuildSkillGraph();
  // The pair (1, 2) is read back below as slot 7 and the pair (0, 0) as slot 0.
  e->SetSkillAction(1, 2, "slash");
  e->SetSkillAction(0, 0, "nothing");
  // Loading has to count as finished even though one of the two clips cannot be found; otherwise
  // this wait would run out.
  ASSERT_TRUE(StepUntil([&] { return !e->CheckSkillClipLoading(); }, 30));
  EXPECT_TRUE(console().Has(engine::Channel::Plain, "Skill Anim Load Finished."));
  EXPECT_TRUE(e->SkillSlot(7)->loaded);
  EXPECT_FALSE(e->SkillSlot(0)->loaded);
  EXPECT_EQ(e->SkillSlot(0)->clipName, "");
  e->PlaySkillAction(1, 2);
  EXPECT_EQ(e->lastSkillActionSlot(), 7);
  EXPECT_EQ(e->skillBlender()->currSlot, 7);
  EXPECT_TRUE(e->skillGraph()->IsPlaying());
  e->StopSkillAction();
  EXPECT_FALSE(e->skillGraph()->IsPlaying());

  EntityManager::RemoveEntity(9001);
  Step();
}

TEST_F(BundleEntityTest, AMissingModelBundleLeavesTheEntityWithoutAModel) {
  // Bound to the same kind as the working config, so the missing bundle is what sets this case
  // apart.
  ServerEngineDataManager::BindEntityType(2001002, kWalking);
  BaseEntity* e = EntityManager::CreateEntityFromNetObject(Named(Object(9002, 2001002)));
  EntityManager::AddEntity(e);
  ASSERT_TRUE(StepUntil([&] { return e->Ready(); }, 30));
  EXPECT_EQ(e->AvatarModel(), nullptr);
  // A failed load must not stall set-up: the entity is still announced once, and the warning names
  // both the asset and the bundle that was tried.
  EXPECT_EQ(Count(GameEventTypes::EntityCreated), 1u);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "no model 2001002 in bundle characters/2001002"));
}

}  // namespace
}  // namespace entities_test
