/*
 * Writes a package of model and controller bundles to the test's data directory and opens it
 * through the resource manager, so that entities get their models by the same loading path as any
 * packaged asset. A test describes an object with KindObject, turns it into a stepped, registered
 * entity with Ready, and then drives it by properties, events and frames. The stage index and the
 * scene belong to the fixture and reach the entities by pointer through the entity services, so a
 * test changes them in place. The order of set-up matters: the base creates the managers first,
 * and the archive is closed before the resource manager opens it.
 */
#pragma once
// The entity fixture with real model bundles ("characters/{name}") and a block controller
// ("controllers/doors.bundle") in a built-in package, the
// stage tables the kinds read, and a stage index for stage view objects.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/bundle_format.h"
#include "fixture.h"
#include "entities/entity_kinds.h"
#include "entities/stage_object_index.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "tables/td_buff.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

namespace entities_test {

// Models by name: a box trigger, a capsule, a chest whose "open" state lasts 0.5 s, a gate whose
// "show" state lasts 0.75 s with a hidden part, and a plain stone.
inline constexpr const char* kBoxModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"box","components":[{"type":"engine.BoxCollider","fields":{"size":[2,2,2]}}]},
  {"id":2,"parent":1,"name":"body","components":[{"type":"engine.Renderer"}]}]})";
inline constexpr const char* kCapsuleModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"capsule","components":[{"type":"engine.CapsuleCollider","fields":{"radius":1,"height":2}}]},
  {"id":2,"parent":1,"name":"body","components":[{"type":"engine.Renderer"}]}]})";
// The animator sits on the root and the object array names object 2, so the lid is the part that
// tests watch being hidden.
inline constexpr const char* kChestModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"chest","components":[
     {"type":"engine.Animator","fields":{"controller":{"asset":"props_anim","kind":"controller"}}},
     {"type":"ArrayObj","fields":{"m_ObjectArray":[{"obj":2}]}}]},
  {"id":2,"parent":1,"name":"lid","components":[{"type":"engine.Renderer"}]}]})";
// Here the animator is on the child "door" and is reached through the wall component's list. The
// bars start inactive, so their becoming active shows that the gate has opened.
inline constexpr const char* kGateModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"gate","components":[
     {"type":"AnimatorAirWall","fields":{"m_Animator":[{"obj":2,"comp":"engine.Animator"}]}},
     {"type":"ArrayObj","fields":{"m_ObjectArray":[{"obj":3}]}}]},
  {"id":2,"parent":1,"name":"door","components":[
     {"type":"engine.Renderer"},
     {"type":"engine.Animator","fields":{"controller":{"asset":"props_anim","kind":"controller"}}}]},
  {"id":3,"parent":1,"name":"bars","active":false,"components":[{"type":"engine.Renderer"}]}]})";
// A trigger box of 2 x 2 x 2 whose marker component refers to object 2, the fog. The tap test
// follows this component from the model to the entity's object.
inline constexpr const char* kMarkerModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"marker","components":[{"type":"engine.BoxCollider","fields":{"size":[2,2,2]}},
     {"type":"TriggerComp","fields":{"obj":{"obj":2}}}]},
  {"id":2,"parent":1,"name":"fog","components":[{"type":"engine.Renderer"}]}]})";
inline constexpr const char* kStoneModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"stone","components":[{"type":"engine.Renderer"}]}]})";
// Packed into each model bundle as "props_anim", the name the chest and gate animators refer to.
// The clip lengths set the timings the tests count in frames: 0.5 s for "open", 0.75 s for "show".
inline constexpr const char* kPropsController = R"({"format":"engine-controller/1",
  "clips":[{"name":"idle","length":1,"loop":true},{"name":"open","length":0.5},{"name":"show","length":0.75},
           {"name":"end","length":1}],
  "layers":[{"default":"Idle","states":[{"name":"Idle","clip":"idle"},{"name":"open","clip":"open"},
            {"name":"show","clip":"show"},{"name":"end","clip":"end"}]}]})";

inline constexpr const char* kDoorsController = R"({"format":"engine-controller/1",
  "clips":[{"name":"shut","length":1,"loop":true}],
  "layers":[{"default":"Shut","states":[{"name":"Shut","clip":"shut"}]}]})";

// A walk-around stage as the current scene.
struct StageScene final : ISceneSwitch {
  // Both answers below follow this flag when they are asked: true gives a stage with scene type 0,
  // false gives no stage and type 2.
  bool stage = true;
  void StartLevel(int32_t) override {}
  void OnLogout() override {}
  bool IsStageRpg() const override { return stage; }
  int32_t SceneType() const override { return stage ? 0 : 2; }
  void LoadStage(int32_t) override {}
};

class KindsFixture : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    std::vector<std::pair<std::string, const char*>> models = {
        {"box", kBoxModel}, {"capsule", kCapsuleModel}, {"chest", kChestModel}, {"gate", kGateModel}, {"stone", kStoneModel},
        {"marker", kMarkerModel}};
    packer::ZipWriter w;
    std::string error;
    const std::filesystem::path pkg = dataDir() / "main.pkg";
    // A fatal assertion returns from SetUp at once; gtest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(w.Open(pkg, &error)) << error;
    std::vector<engine::ManifestEntry> manifest;
    for (auto& [name, json] : models) {
      const std::string bundle = "characters/" + name;
      auto bytes = engine::BundleWriter(bundle)
                       .Add(name, engine::AssetKind::Template, json)
                       .Add("props_anim", engine::AssetKind::AnimatorController, kPropsController)
                       .Finish();
      ASSERT_TRUE(w.Add(bundle, Text(bytes), archivedrive::Method::Stored, &error)) << error;
      manifest.push_back({bundle, "", {}});
    }
    {
      // A block's own controller, whose default state tells it from the models' one.
      const std::string bundle = "controllers/doors.bundle";
      auto bytes = engine::BundleWriter(bundle).Add("doors", engine::AssetKind::AnimatorController, kDoorsController).Finish();
      ASSERT_TRUE(w.Add(bundle, Text(bytes), archivedrive::Method::Stored, &error)) << error;
      manifest.push_back({bundle, "", {}});
    }
    // The manifest goes in last because it lists the bundles gathered above; a bundle added to the
    // archive needs its own entry in that list.
    ASSERT_TRUE(w.Add("main", Text(engine::testing::ManifestBundle(manifest)), archivedrive::Method::Stored, &error));
    // A zip's directory is written at its end, so the archive must be closed before the resource
    // manager is given its path.
    ASSERT_TRUE(w.Close(&error)) << error;
    Tolvane::ResourceManager::SetPackagePath(pkg.string());
    Tolvane::ResourceManager::Initialize();
    ASSERT_TRUE(Tolvane::ResourceManager::IsInitialized());
    EntityServices::Ensure().SetStages(&stages);
    EntityServices::Ensure().SetSceneSwitch(&scene);
  }
  void TearDown() override {
    // The index is a member of this fixture, so the services drop their pointer to it before the
    // fixture goes away.
    EntityServices::Ensure().SetStages(nullptr);
    EntityFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  static std::string Text(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

  // A table text: the column names, their types, the names again, then the rows.
  static std::string Table(const std::string& names, const std::string& types, const std::string& rows) {
    // Table("Id\tType", "int\tint", "501\t2\n") gives the four lines "Id Type", "int int", "Id
    // Type", "501 2", tab-separated. The rows bring their own line ends.
    return names + "\n" + types + "\n" + names + "\n" + rows;
  }

  // An object of the config id showing the model, with extra properties.
  NetObjectPtr KindObject(int64_t id, int32_t config, const std::string& model,
                          std::vector<std::pair<std::string, engine::Value>> props = {}) {
    // The properties are in place before an entity exists, so its set-up can already read them. A
    // property set after Ready tests the reaction to a change instead.
    auto o = Object(id, config);
    o->SetProperty("ModelName", engine::Value(model));
    for (auto& [name, value] : props) o->SetProperty(name, value);
    return o;
  }

  // A registered entity stepped until it is ready.
  template <class T>
  T& Ready(const NetObjectPtr& object, engine::Vector3 at = {}) {
    // The cast gives null both when no entity was made and when the config id is bound to another
    // kind, so the binding must be made before this call.
    auto* e = dynamic_cast<T*>(EntityManager::CreateEntityFromNetObject(object));
    EXPECT_NE(e, nullptr) << "config " << object->ConfigID();
    // The function returns a reference, so it can't go on without an entity; the exception ends
    // the test.
    if (!e) throw std::runtime_error("no entity");
    e->SetPosition(at);
    EntityManager::AddEntity(e);
    // A set-up that takes more than 30 steps is recorded as a failure, but the entity is still
    // returned and the test continues.
    EXPECT_TRUE(StepUntil([&] { return e->Ready(); }, 30));
    return *e;
  }

  // A stand-in for the main player's model: a small box tagged "MainPlayer" placed by hand.
  engine::SceneObject& PlayerBody(engine::Vector3 at) {
    // The tag is set before the collider is added, so a contact reported for this body already
    // finds it tagged as the main player.
    auto& body = engine::SceneObject::Create("player body");
    body.SetTag("MainPlayer");
    body.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    body.transform().SetPosition(at);
    return body;
  }

  // The first argument of the latest PlayMusic event. It is 0 when there was no event since the
  // last clear or when the argument is not an int32_t.
  int32_t LastMusic() {
    auto& list = events[GameEventTypes::PlayMusic];
    const int32_t* v = list.empty() ? nullptr : list.back().at(0).TryGet<int32_t>();
    return v ? *v : 0;
  }

  StageObjectIndex stages;
  StageScene scene;
};

}  // namespace entities_test
