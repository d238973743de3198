// Scene loading, persistent objects, scene files, built-in resources.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

using testing::PhaseRecorder;

// Loads scenes from builders, JSON text and files, then checks which objects exist, in what order
// their components were told, and what the console reported. Marker records its life-cycle calls
// under its object's name and carries one field of each kind a scene file fills in; Settings does
// the same job for data assets. Loads are requested first and take effect in a later Step, so the
// tests request, step and then look. The later tests cover rejected files, resources read from a
// directory and a build list that sets up the scenes at start.
class Marker : public Component {
  ENGINE_COMPONENT(Marker, "Tolvane.Marker", Component)

 public:
  // The strings are the keys used under "fields" in a scene file, so renaming one here breaks the
  // JSON below, while renaming a member does not.
  static void Describe(TypeBuilder<Marker>& t) {
    t.Field("label", &Marker::label).Field("count", &Marker::count).Field("peer", &Marker::peer).Field("cam", &Marker::cam);
  }
  std::string label;
  int32_t count = 0;
  // Filled from {"obj":2}, an object id within the same file.
  Ref<SceneObject> peer;
  // Filled from {"obj":2,"comp":"engine.Camera"}, which names a component on that object.
  Ref<Camera> cam;

 protected:
  void OnCreated() override { PhaseRecorder::Of(World::Current()).Record(owner().name() + ".OnCreated"); }
  void OnStarted() override { PhaseRecorder::Of(World::Current()).Record(owner().name() + ".OnStarted"); }
  void OnDestroyed() override { PhaseRecorder::Of(World::Current()).Record(owner().name() + ".OnDestroyed"); }
};

class Settings : public DataAsset {
  ENGINE_DATA_ASSET(Settings, "Tolvane.Settings", DataAsset)

 public:
  // The key "name" is stored in the member title.
  static void Describe(TypeBuilder<Settings>& t) { t.Field("useLog", &Settings::useLog).Field("name", &Settings::title); }
  bool useLog = false;
  std::string title;
};

// Root refers to object 2 before the file has listed it, so references can be resolved only once
// the objects exist. The file also has one unknown field and one unknown component type, which are
// reported while the rest still loads.
const char* kGameScene = R"({"format":"engine-scene/1","kind":"scene","objects":[
  {"id":1,"name":"Root","components":[{"type":"Tolvane.Marker","fields":{"label":"root","count":3,"peer":{"obj":2},
                                        "cam":{"obj":2,"comp":"engine.Camera"},"bogus":1}}]},
  {"id":2,"parent":1,"name":"Eye","tag":"MainCamera","transform":{"position":[0,1,-10]},
   "components":[{"type":"engine.Camera","fields":{"fieldOfView":40}},{"type":"Tolvane.Nothing"}]}]})";

class SceneTest : public testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Both types have to be registered before a file that names them is loaded; the base set-up
    // comes first because these lines use its world.
    world().types().Add<Marker>();
    world().types().Add<Settings>();
  }
};

TEST_F(SceneTest, SingleLoadKeepsPersistentObjects) {
  Scenes& scenes = world().scenes();
  bool hookRan = false;
  scenes.BeforeFirstScene([&] { hookRan = true; });
  // The builder runs when the scene is loaded, not when it is registered.
  scenes.Register(0, "startup", SceneDesc::FromBuilder([] {
    auto& loader = SceneObject::Create("Loader");
    loader.AddComponent<Marker>();
    auto& service = SceneObject::Create("Service");
    service.AddComponent<Marker>();
  }));
  scenes.Register(1, "game", SceneDesc::FromJson(kGameScene));
  world().Boot();
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(SceneObject::FindByName("Loader"), nullptr);  // activates at the next frame's phase 1
  Step();
  ASSERT_NE(SceneObject::FindByName("Loader"), nullptr);
  EXPECT_EQ(scenes.active().name(), "startup");
  // Moves Service out of the startup scene, so the single load below does not take it along.
  MarkPersistent(*SceneObject::FindByName("Service"));

  scenes.Load(1);
  Step();
  EXPECT_EQ(SceneObject::FindByName("Loader"), nullptr);
  ASSERT_NE(SceneObject::FindByName("Service"), nullptr);
  EXPECT_EQ(&SceneObject::FindByName("Service")->scene(), &scenes.persistent());
  EXPECT_EQ(scenes.active().name(), "game");
  EXPECT_EQ(scenes.active().buildIndex(), 1);

  // In frame 2 the old scene goes before the new one is created. Service has no OnDestroyed line
  // because it persists, and Eye has no lines because it carries no Marker.
  const std::vector<std::string> want = {
      "1:Async Loader.OnCreated", "1:Async Service.OnCreated", "1:Start Loader.OnStarted", "1:Start Service.OnStarted",
      "2:Async Loader.OnDestroyed", "2:Async Root.OnCreated", "2:Start Root.OnStarted"};
  EXPECT_EQ(recorder().log(), want);

  // The scene file's fields and references.
  auto* m = SceneObject::FindByName("Root")->GetComponent<Marker>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->label, "root");
  EXPECT_EQ(m->count, 3);
  EXPECT_EQ(m->peer.get(), SceneObject::FindByName("Eye"));
  ASSERT_TRUE(m->cam);
  EXPECT_EQ(m->cam->fieldOfView, 40);
  EXPECT_EQ(Camera::Main(), m->cam.get());
  EXPECT_EQ(m->cam->transform().position(), Vector3(0, 1, -10));
  EXPECT_TRUE(console().Has(Channel::Warning, "has no field \"bogus\""));
  EXPECT_TRUE(console().Has(Channel::Error, "unknown component type \"Tolvane.Nothing\""));
}

TEST_F(SceneTest, AsyncLoadCompletesAfterTheLatencyAndWakesWaiters) {
  world().scenes().Register(3, "empty", SceneDesc::FromBuilder([] {}));
  auto op = world().scenes().LoadAsync("empty", LoadMode::Additive);
  ASSERT_TRUE(op);
  bool called = false;
  op->OnDone([&](AsyncOp&) { called = true; });
  // Even an empty scene is not ready at once; the load completes during the next frame.
  EXPECT_FALSE(op->done());
  Step();
  EXPECT_TRUE(op->done());
  EXPECT_TRUE(called);
  EXPECT_EQ(world().scenes().active().name(), "Untitled");  // additive keeps the active scene
  EXPECT_NE(world().scenes().Find("empty"), nullptr);
  // An unknown name gives a null operation, so callers have to check the result before using it.
  EXPECT_EQ(world().scenes().LoadAsync("nowhere"), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Unknown scene \"nowhere\""));
}

TEST_F(SceneTest, AFloatFieldBeyondAFloatsRangeKeepsItsDefault) {
  const float fallback = 60;  // the camera's own default
  const struct {
    // A float ends near 3.4e38. 1e39 and 1e308 are valid doubles but do not fit, while 3.0e38 just
    // does.
    const char* value;
    bool read;
  } cases[] = {{"1e39", false}, {"-1e39", false}, {"1e308", false}, {"3.0e38", true}, {"-25.5", true}};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Additive scenes stay loaded, so each case needs its own object name, or FindByName could
    // return the camera of an earlier case.
    const std::string name = "Eye" + std::to_string(i);
    const std::string text = std::string(R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"name":")") + name +
                             R"(","components":[{"type":"engine.Camera","fields":{"fieldOfView":)" + c.value + "}}]}]}";
    world().scenes().Register(40 + i, "range" + std::to_string(i), SceneDesc::FromJson(text));
    world().scenes().Load(40 + i, LoadMode::Additive);
    Step();
    SceneObject* eye = SceneObject::FindByName(name);
    ASSERT_NE(eye, nullptr);
    // The comparison below is exact: the expected value is parsed as a double and then narrowed to
    // float.
    const float got = eye->GetComponent<Camera>()->fieldOfView;
    if (c.read)
      EXPECT_EQ(got, static_cast<float>(std::stod(c.value)));
    else
      EXPECT_EQ(got, fallback);
    ++i;
  }
  // One warning for each of the three values out of range, and none for the two that were read.
  EXPECT_EQ(console().Count(Channel::Warning), 3);
  EXPECT_TRUE(console().Has(Channel::Warning, "field \"fieldOfView\" of engine.Camera has the wrong kind; default kept"));
}

TEST_F(SceneTest, MalformedSceneFilesAreRejectedWhole) {
  // Each text breaks one rule: valid JSON, the format version, objects as an array, unique ids, a
  // parent listed before its child, the layer's range, three numbers in a position, and a type for
  // each component. Unlike references in fields, a parent may not point forwards.
  const char* bad[] = {
      "not json",
      R"({"format":"engine-scene/2","kind":"scene","objects":[]})",
      R"({"format":"engine-scene/1","kind":"scene","objects":{}})",
      R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1},{"id":1}]})",
      R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"parent":2},{"id":2}]})",
      R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"layer":99}]})",
      R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"transform":{"position":[1,2]}}]})",
      R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"components":[{"fields":{}}]}]})",
  };
  int i = 0;
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    world().scenes().Register(10 + i, "bad" + std::to_string(i), SceneDesc::FromJson(text));
    world().scenes().Load(10 + i, LoadMode::Additive);
    // Counted after the load is requested but before the Step that carries it out, so any object
    // left over from a half-read file would show.
    size_t before = world().objectCount();
    Step();
    EXPECT_EQ(world().objectCount(), before);
    ++i;
  }
  // Exactly one error per file, since i has counted the files by now.
  EXPECT_EQ(console().Count(Channel::Error), i);
  // Two objects without a parent are two roots, which a template does not allow; the result is
  // null rather than the first root.
  EXPECT_EQ(TemplateAsset::FromJson(R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1},{"id":2}]})"),
            nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "a template has exactly one root"));
}

TEST_F(SceneTest, BuiltinResourcesFromADirectory) {
  std::filesystem::path dir = dataDir() / "res";
  std::filesystem::create_directories(dir / "ui");
  // The key "x" is not a Settings field, and the asset still loads with its other values.
  std::ofstream(dir / "appconfig.data.json") << R"({"type":"Tolvane.Settings","fields":{"useLog":true,"name":"cfg","x":1}})";
  std::ofstream(dir / "ui" / "startup_en.txt") << "hello";
  std::ofstream(dir / "MainCamera.tmpl.json")
      << R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1,"name":"MainCamera","tag":"MainCamera",
            "components":[{"type":"engine.Camera"}]}]})";
  BuiltinResources& res = world().resources();
  // Resource names are paths below this directory without the file endings, so "appconfig" finds
  // appconfig.data.json.
  res.SetRoot(dir);

  auto cfg = res.Load<Settings>("appconfig");
  ASSERT_TRUE(cfg);
  EXPECT_TRUE(cfg->useLog);
  EXPECT_EQ(cfg->title, "cfg");
  EXPECT_EQ(res.Load("appconfig"), cfg);  // loaded once
  auto copy = Instantiate(*cfg);          // data assets are copied by their users
  EXPECT_NE(copy, cfg);
  EXPECT_EQ(copy->title, "cfg");

  auto text = res.Load<TextAsset>("ui/startup_en", AssetKind::Text);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "hello");
  // The kind is part of the request: the name exists as a text, but asking for a template gives
  // null.
  EXPECT_EQ(res.Load("ui/startup_en", AssetKind::Template), nullptr);

  auto cam = res.Load<TemplateAsset>("MainCamera");
  ASSERT_TRUE(cam);
  // Instantiates the template's root; the camera of this instance is then the one that
  // Camera::Main returns.
  Ref<SceneObject> obj = Instantiate(*cam->root());
  EXPECT_NE(Camera::Main(), nullptr);
  EXPECT_EQ(&Camera::Main()->owner(), obj.get());

  // Refused by their form: a step up out of the root, an absolute path, an empty segment and a
  // backslash.
  for (const char* name : {"../secret", "/etc/passwd", "ui//x", "a\\b"}) {
    EXPECT_EQ(res.Load(name), nullptr) << name;
  }
  EXPECT_TRUE(console().Has(Channel::Error, "Invalid resource name \"../secret\""));

  res.Add("added", TextAsset::FromText("x"));
  auto req = res.LoadAsync("added");
  // The asset is already in memory, yet the request still completes only in the next frame.
  EXPECT_FALSE(req->done());
  Step();
  ASSERT_TRUE(req->done());
  // The cast checks nothing at run time and relies on "added" having been stored as a TextAsset
  // above.
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(req->asset())->text(), "x");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class BuildListTest : public testing::WorldFixture {
 protected:
  // Writes the list and its scene files before handing over the path, so they are on disk when the
  // world reads its options.
  void Configure(World::Options& o) override {
    std::filesystem::path dir = dataDir() / "scenes";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scenes.json") << R"({"scenes":["startup.scene.json","empty.scene.json"]})";
    std::ofstream(dir / "startup.scene.json")
        << R"({"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"name":"StartupLoader"}]})";
    std::ofstream(dir / "empty.scene.json") << R"({"format":"engine-scene/1","kind":"scene","objects":[]})";
    o.buildList = dir / "scenes.json";
  }
};

TEST_F(BuildListTest, BootLoadsBuildIndexZeroAndNamesComeFromFileStems) {
  // The list is read before Boot, which only loads its first scene.
  EXPECT_EQ(world().scenes().buildListCount(), 2);
  world().Boot();
  Step();
  EXPECT_EQ(world().scenes().active().name(), "startup");
  EXPECT_NE(SceneObject::FindByName("StartupLoader"), nullptr);
  // Loads by name without a mode, which replaces the startup scene and takes StartupLoader with
  // it.
  world().scenes().Load("empty");
  Step();
  EXPECT_EQ(world().scenes().active().name(), "empty");
  // The build index is the position in the list, and "empty" is the second entry.
  EXPECT_EQ(world().scenes().active().buildIndex(), 1);
  EXPECT_EQ(SceneObject::FindByName("StartupLoader"), nullptr);
}

}  // namespace
}  // namespace engine
