#pragma once
// Scenes: a build list (index = build index, file stem = name) and registered descriptions,
// loaded single (every object not marked persistent is destroyed) or additive. Loads
// activate at phase 1 (Async) of a later frame: the new scene's components are created at
// phase 1 and started at phase 2 of that frame.
//
// Scene file (".scene.json", and ".tmpl.json" for templates with kind "template"):
//   {"format":"engine-scene/1","kind":"scene","objects":[{"id":1,"parent":0,"name":"Root",
//    "active":true,"layer":0,"tag":"Untagged","transform":{"position":[0,0,0],
//    "euler":[0,0,0],"scale":[1,1,1]},"components":[{"type":"Tolvane.StartupLoader",
//    "fields":{...}}]}]}
// objects in hierarchy order; references {"obj":3}, {"obj":3,"comp":"engine.Camera"},
// {"asset":"name","kind":"text"}. Unknown type: an error, skipped; unknown field or wrong
// kind: a warning, default kept.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_op.h"

namespace engine {

class SceneObject;
class World;

enum class LoadMode : uint8_t { Single, Additive };
enum class LoadPriority : uint8_t { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

// What a scene is made from: a scene file's text, or code that creates its objects with
// SceneObject::Create (they land in the scene being loaded).
struct SceneDesc {
  std::string json;
  std::function<void()> build;

  static SceneDesc FromJson(std::string text) { return SceneDesc{std::move(text), {}}; }
  static SceneDesc FromBuilder(std::function<void()> fn) { return SceneDesc{{}, std::move(fn)}; }
  bool empty() const { return json.empty() && !build; }
};

class Scene {
 public:
  int handle() const { return handle_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int buildIndex() const { return buildIndex_; }  // -1 when not from the build list
  bool loaded() const { return loaded_; }
  const std::vector<SceneObject*>& roots() const { return roots_; }

 private:
  friend class World;
  friend class Scenes;
  friend class Transform;
  friend class SceneObject;
  int handle_ = 0;
  std::string name_;
  std::string path_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  bool activated_ = false;  // objects can be active in the hierarchy
  bool assetSpace_ = false; // template contents
  std::vector<SceneObject*> roots_;
};

class Scenes {
 public:
  // Reads a build list ({"scenes":["scenes/startup.scene.json","scenes/empty.scene.json"]},
  // paths relative to the list's folder). False and an error when unreadable.
  bool LoadBuildList(const std::filesystem::path& scenesJson);
  // Registers (or replaces) a build-list entry.
  void Register(int buildIndex, std::string name, SceneDesc desc);
  // Registers a scene that has a name but no build index.
  void Register(std::string name, SceneDesc desc);
  int buildListCount() const;

  void Load(int buildIndex, LoadMode mode = LoadMode::Single);
  void Load(std::string_view name, LoadMode mode = LoadMode::Single);
  // Null and an error when the scene is unknown.
  std::shared_ptr<AsyncOp> LoadAsync(int buildIndex, LoadMode mode = LoadMode::Single);
  std::shared_ptr<AsyncOp> LoadAsync(std::string_view nameOrPath, LoadMode mode = LoadMode::Single);

  // Runs before the first scene loads (World::Boot).
  void BeforeFirstScene(std::function<void()> fn);

  Scene& active() const;
  bool SetActive(Scene& scene);
  Scene* Find(std::string_view name) const;
  std::vector<Scene*> loaded() const;  // in load order, the persistent scene excluded
  Scene& persistent() const;

  // Scenes from other sources (bundles): a name or path → a description, or nullopt.
  using Resolver = std::function<std::optional<SceneDesc>(std::string_view nameOrPath)>;
  void AddResolver(Resolver resolver);

  // Recorded for the game's loading settings.
  LoadPriority backgroundPriority = LoadPriority::Normal;
  int asyncUploadSliceMs = 2;

 private:
  friend class World;
  explicit Scenes(World& world) : world_(world) {}
  struct Entry {
    std::string name;
    std::string path;
    int buildIndex = -1;
    SceneDesc desc;
    std::string file;  // read when a load starts
  };
  const Entry* FindEntry(std::string_view nameOrPath) const;
  std::shared_ptr<AsyncOp> Start(Entry entry, LoadMode mode, int latency);
  void Activate(const Entry& entry, LoadMode mode);
  void Init();
  void Clear();
  Scene& NewScene(std::string name, bool assetSpace);
  std::vector<Scene*> all() const;

  World& world_;
  std::vector<Entry> entries_;
  std::vector<Resolver> resolvers_;
  std::vector<std::function<void()>> beforeFirst_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  Scene* assetSpace_ = nullptr;
  Scene* staging_ = nullptr;
  int nextHandle_ = 1;
};

}  // namespace engine
