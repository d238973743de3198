// Scenes, scene files, templates and Instantiate.
#include "engine/scenes.h"

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/bundles.h"
#include "engine/resources.h"
#include "engine/rect_transform.h"
#include "engine/transform.h"
#include "world_impl.h"

namespace engine {

using json = nlohmann::json;
using HLA = detail::HookListAccess;

namespace {

// Fails only when the file cannot be opened; an empty file succeeds with an empty string. Binary
// mode keeps the bytes as they are on disk.
bool ReadFile(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Resolves references by the ids used inside one file. BuildFromJson fills the ids as it makes
// objects and reads fields only afterwards, so a field may refer to an object that comes later in
// the file.
class SceneReadContext final : public ReadContext {
 public:
  explicit SceneReadContext(World& w) : world_(w) {}
  std::map<int64_t, SceneObject*> ids;

  EngineObject* ResolveObject(int64_t fileId, std::string_view componentType) override {
    auto it = ids.find(fileId);
    if (it == ids.end()) return nullptr;
    SceneObject* o = it->second;
    // With no component type the reference means the object itself. Otherwise the first component
    // with exactly that full name is taken; a derived type does not match.
    if (componentType.empty()) return o;
    for (Component* c : o->components())
      if (c->type().fullName == componentType) return c;
    return nullptr;
  }
  AssetPtr ResolveAsset(std::string_view name, std::string_view kind) override {
    return world_.bundles().ResolveReference(name, AssetKindFromName(kind));
  }

 private:
  World& world_;
};

// Leaves out untouched unless the value is an array of exactly three numbers.
bool ReadVec3(const json& j, Vector3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (const auto& e : j)
    if (!e.is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

}  // namespace

// Validates a scene or template file, then builds its objects into `into` (which is not
// activated, so no hooks run). Returns the roots, or nothing after logging why.
bool World::Impl::BuildFromJson(std::string_view text, std::string_view source, bool templateKind, Scene& into,
                                std::vector<SceneObject*>& roots) {
  World& w = world;
  Console& con = w.console();
  std::string src(source);
  // Logs the reason and returns false, so that each check below can fail in a single return.
  auto fail = [&](const std::string& why) {
    con.Write(Channel::Error, "[SceneReader] " + src + ": " + why);
    return false;
  };
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("not a JSON object");
  // contains is asked first because doc is not const, and indexing a missing key would insert it.
  if (!doc.contains("format") || doc["format"] != "engine-scene/1") return fail("unknown format");
  const char* wantKind = templateKind ? "template" : "scene";
  if (!doc.contains("kind") || doc["kind"] != wantKind) return fail(std::string("kind is not \"") + wantKind + "\"");
  if (!doc.contains("objects") || !doc["objects"].is_array()) return fail("no objects list");
  const json& objects = doc["objects"];

  // Validate everything before making anything.
  std::set<int64_t> seen;
  int rootCount = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const json& o = objects[i];
    std::string at = "object " + std::to_string(i);
    if (!o.is_object()) return fail(at + " is not an object");
    // The object is const here, and indexing a missing key of a const JSON value is undefined, so
    // each check asks contains first.
    if (!o.contains("id") || !o["id"].is_number_integer() || o["id"].get<int64_t>() <= 0) return fail(at + ": bad id");
    int64_t id = o["id"].get<int64_t>();
    if (!seen.insert(id).second) return fail(at + ": duplicate id " + std::to_string(id));
    int64_t parent = 0;
    if (o.contains("parent")) {
      if (!o["parent"].is_number_integer()) return fail(at + ": bad parent");
      parent = o["parent"].get<int64_t>();
    }
    // No parent, or parent 0, makes a root. With ids 1 and 2 read so far, an object naming parent
    // 5 is refused even if 5 comes later.
    if (parent == 0) ++rootCount;
    else if (parent == id || !seen.count(parent)) return fail(at + ": parent " + std::to_string(parent) + " is not an earlier object");
    if (o.contains("name") && !o["name"].is_string()) return fail(at + ": bad name");
    if (o.contains("active") && !o["active"].is_boolean()) return fail(at + ": bad active flag");
    // The range is checked at 64 bits, before the build step narrows to int; otherwise 4294967296
    // could turn into layer 0.
    if (o.contains("layer") && (!o["layer"].is_number_integer() || o["layer"].get<int64_t>() < 0 || o["layer"].get<int64_t>() > 31))
      return fail(at + ": bad layer");
    if (o.contains("tag") && !o["tag"].is_string()) return fail(at + ": bad tag");
    if (o.contains("transform")) {
      const json& t = o["transform"];
      if (!t.is_object()) return fail(at + ": bad transform");
      // Scratch value: this pass only checks the shape, and the numbers are read again when the
      // object is built.
      Vector3 v;
      for (const char* k : {"position", "euler", "scale"})
        if (t.contains(k) && !ReadVec3(t[k], v)) return fail(at + ": bad transform " + k);
      if (t.contains("rotation")) {
        const json& r = t["rotation"];
        if (!r.is_array() || r.size() != 4) return fail(at + ": bad transform rotation");
        for (const auto& e : r)
          if (!e.is_number()) return fail(at + ": bad transform rotation");
      }
    }
    if (o.contains("components")) {
      const json& cs = o["components"];
      if (!cs.is_array()) return fail(at + ": bad components list");
      for (const json& c : cs) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) return fail(at + ": component without a type");
        if (c.contains("fields") && !c["fields"].is_object()) return fail(at + ": bad component fields");
        if (c.contains("enabled") && !c["enabled"].is_boolean()) return fail(at + ": bad component enabled flag");
      }
    }
  }
  // FromJson keeps one object as the template's root. A scene may have any number of roots,
  // including none.
  if (templateKind && rootCount != 1) return fail("a template has exactly one root");

  World::Impl& im = *this;
  SceneReadContext ctx(w);
  struct Pending {
    Component* component;
    const json* fields;
  };
  // Field values wait here until every object and component exists. The pointers lead into doc,
  // which must stay alive and unchanged until the loop at the end is done.
  std::vector<Pending> pending;
  for (const json& o : objects) {
    int64_t id = o["id"].get<int64_t>();
    int64_t parent = o.value("parent", int64_t{0});
    bool rect = false;  // a UI object names its RectTransform among its components
    if (o.contains("components"))
      for (const json& c : o["components"]) rect = rect || c["type"].get<std::string>() == RectTransform::StaticType().fullName;
    SceneObject& obj = im.NewObject(o.value("name", std::string("Object")), into, into.assetSpace_, rect);
    ctx.ids[id] = &obj;
    if (parent != 0) {
      // NewObject has already placed the object in the scene, so it is taken out of there before
      // it goes under its parent.
      im.DetachFromParent(obj);
      // The lookup cannot miss, since validation has shown that the parent is an earlier object.
      im.AttachTo(obj, ctx.ids[parent], nullptr);
    } else {
      roots.push_back(&obj);
    }
    obj.activeSelf_ = o.value("active", true);
    ShapeChanged(obj.parentObject());
    obj.SetLayer(static_cast<int>(o.value("layer", int64_t{0})));
    obj.SetTag(o.value("tag", std::string("Untagged")));
    if (o.contains("transform")) {
      const json& t = o["transform"];
      Transform& tr = obj.transform();
      Vector3 v;
      if (t.contains("position") && ReadVec3(t["position"], v)) tr.SetLocalPosition(v);
      if (t.contains("rotation")) {
        const json& r = t["rotation"];
        tr.SetLocalRotation(Quaternion(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()));
      }
      // Applied after rotation, so euler wins when a file gives both.
      if (t.contains("euler") && ReadVec3(t["euler"], v)) tr.SetLocalEulerAngles(v);
      if (t.contains("scale") && ReadVec3(t["scale"], v)) tr.SetLocalScale(v);
    }
    if (rect) obj.transform_->Changed();  // the anchored position follows the local one under its parent
    if (!o.contains("components")) continue;
    for (const json& c : o["components"]) {
      std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = w.types().Find(typeName);
      // The object already has its transform, so an entry of this type adds no component; its
      // fields are queued for the existing one. A RectTransform entry ends up here too, having
      // already chosen the kind of transform above.
      if (type && type->IsA(Transform::StaticType())) {
        if (c.contains("fields")) pending.push_back({&obj.transform(), &c["fields"]});
        continue;
      }
      // An unknown component is logged and left out, but the rest of the file is still built and
      // the call succeeds.
      if (!type || type->kind != TypeKind::Component || !type->create) {
        con.Write(Channel::Error, "[SceneReader] " + src + ": unknown component type \"" + typeName + "\", skipped");
        continue;
      }
      auto made = type->create();
      auto* comp = dynamic_cast<Component*>(made.get());
      if (!comp) continue;
      // Released only after the cast has succeeded, so a failed cast leaves made to free the
      // object.
      made.release();
      // Set before Attach, so that the component is attached with its flag already in place.
      HLA::enabled(*comp) = c.value("enabled", true);
      im.Attach(obj, *comp);
      if (c.contains("fields")) pending.push_back({comp, &c["fields"]});
    }
  }
  // Second pass: references between any two objects or components of the file can now be resolved
  // through ctx.
  for (const Pending& p : pending) {
    const TypeInfo& type = p.component->type();
    for (auto& [key, value] : p.fields->items()) {
      const FieldInfo* f = type.FindField(key);
      if (!f) {
        con.Write(Channel::Warning, "[SceneReader] " + src + ": " + std::string(type.fullName) + " has no field \"" + key + "\"");
        continue;
      }
      // Stays false if read throws, so a throwing field is logged as an exception and also gets
      // the warning below.
      bool ok = false;
      try {
        ok = f->read(static_cast<EngineObject*>(p.component), FieldReader(&value, &ctx));
      } catch (...) {
        w.LogException("SceneReader field " + key);
      }
      if (!ok)
        con.Write(Channel::Warning, "[SceneReader] " + src + ": field \"" + key + "\" of " + std::string(type.fullName) +
                                        " has the wrong kind; default kept");
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& Scenes::NewScene(std::string name, bool assetSpace) {
  auto s = std::make_unique<Scene>();
  s->handle_ = nextHandle_++;
  s->name_ = std::move(name);
  s->assetSpace_ = assetSpace;
  Scene& ref = *s;
  scenes_.push_back(std::move(s));
  return ref;
}

// Makes the standing scenes and must run before active() or persistent(), which dereference these
// pointers. The asset space and staging scenes are not marked activated or loaded, so objects can
// be put together there without their hooks running.
void Scenes::Init() {
  active_ = &NewScene("Untitled", false);
  active_->activated_ = active_->loaded_ = true;
  persistent_ = &NewScene("DontDestroyOnLoad", false);
  persistent_->activated_ = persistent_->loaded_ = true;
  assetSpace_ = &NewScene("", true);
  staging_ = &NewScene("", false);
}

void Scenes::Clear() {
  scenes_.clear();
  // These pointed into scenes_ and would dangle after the clear.
  active_ = persistent_ = assetSpace_ = staging_ = nullptr;
}

std::vector<Scene*> Scenes::all() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

// All or nothing: entries are gathered in a local list, and entries_ changes only after the whole
// file has passed the checks.
bool Scenes::LoadBuildList(const std::filesystem::path& scenesJson) {
  Console& con = world_.console();
  std::string text;
  if (!ReadFile(scenesJson, text)) {
    con.Write(Channel::Error, "[Scenes] Cannot read the build list " + scenesJson.string());
    return false;
  }
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    con.Write(Channel::Error, "[Scenes] Malformed build list " + scenesJson.string());
    return false;
  }
  std::vector<Entry> add;
  for (const json& p : doc["scenes"]) {
    if (!p.is_string()) {
      con.Write(Channel::Error, "[Scenes] Malformed build list " + scenesJson.string());
      return false;
    }
    std::filesystem::path rel = p.get<std::string>();
    // Normalizing first catches a climb hidden in the middle: "a/../../b" becomes "../b" and is
    // refused, while "a/../b" becomes "b" and passes.
    if (rel.is_absolute() || rel.lexically_normal().string().starts_with("..")) {
      con.Write(Channel::Error, "[Scenes] Build list entry outside its folder: " + rel.string());
      return false;
    }
    Entry e;
    e.path = rel.generic_string();
    std::string stem = rel.filename().string();
    // The longer ending is tried first, so "cave.scene.json" becomes "cave" and not "cave.scene".
    // A file named just ".json" keeps its name, as cutting it would leave nothing.
    for (const char* ext : {".scene.json", ".json"})
      if (stem.size() > std::strlen(ext) && stem.ends_with(ext)) {
        stem.resize(stem.size() - std::strlen(ext));
        break;
      }
    e.name = stem;
    // The build index is the position in the file's list, starting at 0.
    e.buildIndex = static_cast<int>(add.size());
    e.file = (scenesJson.parent_path() / rel).string();
    add.push_back(std::move(e));
  }
  for (auto& e : add) {
    // Replaces an entry with the same build index and leaves the others, including scenes
    // registered from code.
    std::erase_if(entries_, [&](const Entry& x) { return x.buildIndex == e.buildIndex; });
    entries_.push_back(std::move(e));
  }
  return true;
}

void Scenes::Register(int buildIndex, std::string name, SceneDesc desc) {
  // Runs before name is moved from, since the test compares against it. An entry that shares
  // either the index or the name is replaced.
  std::erase_if(entries_, [&](const Entry& x) { return x.buildIndex == buildIndex || x.name == name; });
  Entry e;
  e.name = std::move(name);
  e.path = e.name;
  e.buildIndex = buildIndex;
  e.desc = std::move(desc);
  entries_.push_back(std::move(e));
}

// Gives the scene a negative index, which keeps it out of the build list: with three entries
// present it is -1 - 3 = -4. Such a scene is reached by name, because loading by index refuses
// negative numbers.
void Scenes::Register(std::string name, SceneDesc desc) { Register(-1 - static_cast<int>(entries_.size()), std::move(name), std::move(desc)); }

// One more than the highest index, not a count of entries: indices 0 and 5 give 6. Negative
// indices are left out.
int Scenes::buildListCount() const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.buildIndex >= 0) n = std::max(n, e.buildIndex + 1);
  return n;
}

// The first entry whose name or path matches wins. The pointer leads into entries_, so use it
// before the list changes.
const Scenes::Entry* Scenes::FindEntry(std::string_view nameOrPath) const {
  for (const auto& e : entries_)
    if (e.name == nameOrPath || e.path == nameOrPath) return &e;
  return nullptr;
}

// Takes the entry by value, so the scheduled job keeps its own copy if entries_ changes before it
// runs. The file is read now and not at activation, so an unreadable one is reported at once with
// a null result.
std::shared_ptr<AsyncOp> Scenes::Start(Entry entry, LoadMode mode, int latency) {
  if (entry.desc.empty() && !entry.file.empty()) {
    std::string text;
    if (!ReadFile(entry.file, text)) {
      world_.console().Write(Channel::Error, "[Scenes] Cannot read scene file " + entry.file);
      return nullptr;
    }
    entry.desc = SceneDesc::FromJson(std::move(text));
  }
  auto op = std::make_shared<AsyncOp>();
  world_.Schedule(op, [this, entry = std::move(entry), mode] { Activate(entry, mode); }, latency);
  return op;
}

// Makes the new scene, tears down the old ones in Single mode, builds the content and activates it
// last. In the other mode the loaded scenes and the active one stay as they are.
void Scenes::Activate(const Entry& entry, LoadMode mode) {
  World::Impl& im = world_.internals();
  Scene& scene = NewScene(entry.name, false);
  scene.path_ = entry.path;
  // The differing negative indices of scenes registered by name are shown to the outside as -1.
  scene.buildIndex_ = entry.buildIndex < 0 ? -1 : entry.buildIndex;
  if (mode == LoadMode::Single) {
    std::vector<Scene*> old = loaded();
    // Moved before the old scenes are destroyed, so code that runs during their teardown already
    // sees the new scene as active.
    active_ = &scene;
    for (Scene* s : old) {
      if (s == &scene) continue;
      // Walks a copy because destroying a root changes the list, and checks alive because
      // destroying one object may take another with it.
      for (SceneObject* r : std::vector<SceneObject*>(s->roots_))
        if (r->alive()) im.DestroyObjectNow(*r);
      s->loaded_ = false;
      s->activated_ = false;
      ++im.sceneStamp;
      for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
        if (it->get() == s) {
          im.graveScenes.push_back(std::move(*it));  // freed with its objects at phase 12
          scenes_.erase(it);
          break;
        }
    }
  }
  Scene* previous = im.creationScene;
  // Tells the world where new objects belong while the builder runs; Instantiate without a parent
  // reads it too. The earlier value is put back afterwards, so an outer build in progress is not
  // disturbed.
  im.creationScene = &scene;
  // A builder function takes precedence over JSON. If it throws, what it made so far is kept and
  // the scene is still activated; JSON that fails validation leaves a loaded but empty scene.
  if (entry.desc.build) {
    try {
      entry.desc.build();
    } catch (...) {
      world_.LogException("scene builder " + entry.name);
    }
  } else if (!entry.desc.json.empty()) {
    std::vector<SceneObject*> roots;
    im.BuildFromJson(entry.desc.json, entry.path, false, scene, roots);
  }
  im.creationScene = previous;
  // Both flags are set before the roots are activated, so hooks find the scene loaded and objects
  // they create in it become active right away.
  scene.loaded_ = true;
  scene.activated_ = true;
  ++im.sceneStamp;
  // Activation runs hooks that may add or destroy roots, hence the copy and the alive check.
  for (SceneObject* r : std::vector<SceneObject*>(scene.roots_))
    if (r->alive() && r->active()) im.ActivateSubtree(*r);
}

void Scenes::Load(int buildIndex, LoadMode mode) {
  ENGINE_MAIN_THREAD();
  // A negative index matches nothing here, even though entries registered by name carry one.
  for (const auto& e : entries_)
    if (e.buildIndex == buildIndex && buildIndex >= 0) {
      Start(e, mode, 1);
      return;
    }
  world_.console().Write(Channel::Error, "[Scenes] No scene with build index " + std::to_string(buildIndex));
}

void Scenes::Load(std::string_view name, LoadMode mode) {
  ENGINE_MAIN_THREAD();
  if (const Entry* e = FindEntry(name)) {
    Start(*e, mode, 1);
    return;
  }
  // Resolvers are asked in the order they were added, and only when no entry matches; the first to
  // return a description wins. Its scene is not stored in entries_, so the next load asks again.
  for (auto& r : resolvers_)
    if (auto desc = r(name)) {
      Entry e;
      e.name = e.path = std::string(name);
      e.desc = std::move(*desc);
      Start(std::move(e), mode, 1);
      return;
    }
  world_.console().Write(Channel::Error, "[Scenes] Unknown scene \"" + std::string(name) + "\"");
}

// Returns null when the index is unknown or the file cannot be read, so check the result before
// waiting on it.
std::shared_ptr<AsyncOp> Scenes::LoadAsync(int buildIndex, LoadMode mode) {
  ENGINE_MAIN_THREAD();
  for (const auto& e : entries_)
    if (e.buildIndex == buildIndex && buildIndex >= 0) return Start(e, mode, -1);
  world_.console().Write(Channel::Error, "[Scenes] No scene with build index " + std::to_string(buildIndex));
  return nullptr;
}

std::shared_ptr<AsyncOp> Scenes::LoadAsync(std::string_view nameOrPath, LoadMode mode) {
  ENGINE_MAIN_THREAD();
  if (const Entry* e = FindEntry(nameOrPath)) return Start(*e, mode, -1);
  for (auto& r : resolvers_)
    if (auto desc = r(nameOrPath)) {
      Entry e;
      e.name = e.path = std::string(nameOrPath);
      // The path keeps the full request while the name is shortened: "levels/cave.scene" becomes
      // "cave".
      auto slash = e.name.find_last_of('/');
      if (slash != std::string::npos) e.name = e.name.substr(slash + 1);
      for (std::string_view ext : {".scene.json", ".scene"})
        if (e.name.size() > ext.size() && e.name.ends_with(ext)) {
          e.name.resize(e.name.size() - ext.size());
          break;
        }
      e.desc = std::move(*desc);
      return Start(std::move(e), mode, -1);
    }
  world_.console().Write(Channel::Error, "[Scenes] Unknown scene \"" + std::string(nameOrPath) + "\"");
  return nullptr;
}

void Scenes::BeforeFirstScene(std::function<void()> fn) { beforeFirst_.push_back(std::move(fn)); }

Scene& Scenes::active() const { return *active_; }

// Refuses a scene that is not loaded, and the persistent, asset space and staging scenes, which
// are not meant to receive ordinary new objects.
bool Scenes::SetActive(Scene& scene) {
  if (!scene.loaded_ || &scene == persistent_ || scene.assetSpace_ || &scene == staging_) return false;
  active_ = &scene;
  return true;
}

// Gives the first loaded scene of that name in creation order. The persistent scene is not found
// this way; persistent() returns it.
Scene* Scenes::Find(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->loaded_ && s->name_ == name && s.get() != persistent_) return s.get();
  return nullptr;
}

std::vector<Scene*> Scenes::loaded() const {
  std::vector<Scene*> out;
  world_.internals().LoadedScenes(out);
  return out;
}

// Clears out first, so a caller can reuse one vector. The standing persistent, asset space and
// staging scenes are left out.
void World::Impl::LoadedScenes(std::vector<Scene*>& out) const {
  out.clear();
  const Scenes& sc = world.scenes_;
  for (auto& s : sc.scenes_)
    if (s->loaded_ && s.get() != sc.persistent_ && !s->assetSpace_ && s.get() != sc.staging_) out.push_back(s.get());
}

Scene& Scenes::persistent() const { return *persistent_; }

void Scenes::AddResolver(Resolver resolver) { resolvers_.push_back(std::move(resolver)); }

// ---------------------------------------------------------------------------------------------
// Templates

SceneObject* TemplateAsset::root() const { return root_.get(); }

// The asset owns its object tree and destroys it at once. That touches the world, so it happens
// only on the main thread and while a world is current.
TemplateAsset::~TemplateAsset() {
  if (SceneObject* r = root_.get()) {
    if (World::TryCurrent() && World::IsMainThread()) World::Current().internals().DestroyObjectNow(*r);
  }
}

// The objects go into the asset space, where no hooks run. The name doubles as the label in error
// messages, with "template" standing in when it is empty.
std::shared_ptr<TemplateAsset> TemplateAsset::FromJson(std::string_view text, std::string name) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  std::vector<SceneObject*> roots;
  World::Impl& im = w.internals();
  if (!im.BuildFromJson(text, name.empty() ? "template" : name, true, im.AssetSpace(), roots) || roots.empty())
    return nullptr;
  auto t = std::shared_ptr<TemplateAsset>(new TemplateAsset());
  t->root_ = roots.front();
  // Without a name the asset takes that of its root object.
  t->SetName(name.empty() ? roots.front()->name() : std::move(name));
  return t;
}

std::shared_ptr<TemplateAsset> TemplateAsset::Build(std::string name, const std::function<void(SceneObject&)>& build) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  World::Impl& im = w.internals();
  Scene& space = im.AssetSpace();
  SceneObject& root = im.NewObject(name, space, true);
  Scene* previous = im.creationScene;
  // Objects the builder creates without naming a scene land in the asset space beside the root.
  im.creationScene = &space;
  try {
    if (build) build(root);
  } catch (...) {
    // A throwing builder is logged and the template is still returned with whatever had been
    // built.
    w.LogException("TemplateAsset.Build " + name);
  }
  im.creationScene = previous;
  auto t = std::shared_ptr<TemplateAsset>(new TemplateAsset());
  t->root_ = &root;
  t->SetName(std::move(name));
  return t;
}

// ---------------------------------------------------------------------------------------------
// Instantiate

namespace {
// Redirects references during a copy. An original inside the copied tree maps to its copy, while
// null and objects outside the tree come back unchanged, so the copy shares them with the
// original.
class MapClone final : public CloneContext {
 public:
  std::unordered_map<const EngineObject*, EngineObject*> map;
  EngineObject* Remap(EngineObject* o) override {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  }
};
}  // namespace

Ref<SceneObject> Instantiate(const SceneObject& original, Transform* parent, bool keepWorld) {
  ENGINE_MAIN_THREAD();
  return World::Current().internals().Instantiate(original, parent, keepWorld);
}

Ref<SceneObject> World::Impl::Instantiate(const SceneObject& original, Transform* parent, bool keepWorld) {
  World& w = world;
  World::Impl& im = *this;
  // Both refusals are logged and return an empty reference before anything has been created.
  if (!original.alive()) {
    w.console().Write(Channel::Error, "[World] Instantiate of a destroyed object");
    return {};
  }
  if (parent && (!parent->alive() || parent->owner().isTemplate())) {
    w.console().Write(Channel::Error, "[World] Instantiate under a destroyed or template parent");
    return {};
  }
  // The copy is put together in this scene, which is not activated, so no hooks run on objects
  // whose fields are not filled in yet.
  Scene& staging = *w.scenes().staging_;
  std::vector<SceneObject*> srcs;
  // Parents come before their children, so a parent's copy is already in the map when a child
  // needs it. Taking the list up front also keeps new copies out of it when the target parent lies
  // inside the original.
  im.PreOrder(const_cast<SceneObject&>(original), srcs, false);
  MapClone ctx;
  std::vector<SceneObject*> copies;
  copies.reserve(srcs.size());
  for (SceneObject* s : srcs) {
    SceneObject& c = im.NewObject(s->name(), staging, false, s->rectTransform() != nullptr);
    c.activeSelf_ = s->activeSelf_;
    c.SetLayer(s->layer());
    c.SetTag(std::string(s->tag()));
    c.flags = s->flags;
    c.transform_->CopyLocalFrom(*s->transform_);
    ctx.map[s] = &c;
    // The transform is mapped by hand because the component loop below skips it; without this, a
    // field referring to a transform in the tree would still point at the original's.
    ctx.map[s->transform_] = c.transform_;
    // The top object's parent is outside the copied tree and has no copy; the root is placed at
    // the end instead.
    if (s != &original) {
      auto* pc = static_cast<SceneObject*>(ctx.map[s->parentObject()]);
      im.DetachFromParent(c);
      im.AttachTo(c, pc, nullptr);
    }
    copies.push_back(&c);
  }
  std::vector<std::pair<Component*, Component*>> pairs;
  for (size_t i = 0; i < srcs.size(); ++i) {
    for (Component* sc : srcs[i]->components_) {
      // The transform was made with its object and filled by CopyLocalFrom.
      if (sc == srcs[i]->transform_ || !sc->alive()) continue;
      const TypeInfo& type = sc->type();
      std::unique_ptr<EngineObject> made = type.create ? type.create() : nullptr;
      auto* cc = dynamic_cast<Component*>(made.get());
      if (!cc) {
        w.console().Write(Channel::Error, "[World] Instantiate cannot copy " + std::string(type.fullName) + " on " + srcs[i]->name());
        continue;
      }
      made.release();
      HLA::enabled(*cc) = HLA::enabled(*sc);
      im.Attach(*copies[i], *cc);
      ctx.map[sc] = cc;
      pairs.emplace_back(sc, cc);
    }
  }
  // Fields are cloned only once the components have been created and mapped, so a reference to a
  // component further down the tree also finds its copy.
  for (auto [s, d] : pairs)
    for (const auto& f : s->type().fields) {
      // Caught per field, so a throw is logged and the remaining fields are still cloned.
      try {
        f.clone(static_cast<const EngineObject*>(s), static_cast<EngineObject*>(d), ctx);
      } catch (...) {
        w.LogException("Instantiate field " + f.name);
      }
    }

  SceneObject& root = *copies.front();
  Transform& rt = *root.transform_;
  const Transform& ot = *original.transform_;
  im.DetachFromParent(root);
  if (parent) {
    im.AttachTo(root, &parent->owner(), nullptr);
    rt.Changed();
    // Without keepWorld the copied local values simply apply under the new parent. With it, the
    // copy is moved to where the original stands in the world.
    if (keepWorld) {
      rt.SetPosition(ot.position());
      rt.SetRotation(ot.rotation());
      Vector3 ps = parent->lossyScale(), s = ot.lossyScale();
      // World scale divided by the parent's gives the local one: an original at 6 under a parent
      // at 2 needs 3. An axis on which the parent's scale is 0 gets 0, which avoids the division.
      rt.SetLocalScale({ps.x == 0 ? 0 : s.x / ps.x, ps.y == 0 ? 0 : s.y / ps.y, ps.z == 0 ? 0 : s.z / ps.z});
    }
  } else {
    // A scene under construction takes the copy, so a builder's objects stay in its own scene. The
    // asset space is excepted: copies made while a template is being built go to the active scene.
    Scene* target = im.creationScene && !im.creationScene->assetSpace_ ? im.creationScene : &w.scenes().active();
    im.AttachTo(root, nullptr, target);
    // The copy becomes a root, where the original's local values would mean another place. An
    // unrotated, unscaled parent at x 10 with the original at local x 1 puts the copy at 11.
    if (ot.parent()) {
      rt.SetPosition(ot.position());
      rt.SetRotation(ot.rotation());
      rt.SetLocalScale(ot.lossyScale());
    }
    rt.Changed();
  }
  // A copy in a scene that is still being built is not activated here, because Activate does that
  // for the roots once the scene is complete.
  bool parentActive = parent ? parent->owner().activeInTree() : root.scene_->activated_;
  if (root.activeSelf_ && parentActive) im.ActivateSubtree(root);
  return Ref<SceneObject>(&root);
}

}  // namespace engine
