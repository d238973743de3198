#pragma once
// The component that boots the game scene: it prepares what every later screen shares (where
// scene switches load from, main camera, constant container, UI root, frame rate, shaders,
// pinned bundles), loads the script assembly into a fresh interpreter domain, registers the
// adapters, delegate signatures, bindings and JSON mappings, and calls the script entry
// "MainRoot"."Start". Entering the game scene again (a restart) clears what the old scripts left
// in compiled code first.
//
// A step that cannot load its template, bundle or asset ends the set-up there with an error in
// the log; the later steps do not run (no adapter is registered, the entry is not called).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client_script/app_domain.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"

namespace Tolvane::Script {
class DelegateManager;
class ComponentAdapter;
}

class Root : public engine::Component {
  ENGINE_COMPONENT(Root, "Root", engine::Component)

 public:
  static inline const std::string MAIN_CAMERA = "MainCamera";
  static inline const std::string CONSTANT_CONTAINER = "ConstantContainer";
  static inline const std::string UI_ROOT = "assets/ui/uiroot.prefab";
  static inline const std::string SHADER_BUNDLE = "shader/mfm";
  static inline const std::string SHADER_ASSET = "mfm";
  static inline const std::string FONT_BUNDLE = "font/wryh";
  static inline const std::string HOTFIX_BUNDLE = "hotfix/quarrin";
  static inline const std::string HOTFIX_ASSET = "quarrin";
  static inline const std::string ENTRY_CLASS = "MainRoot";
  static inline const std::string ENTRY_METHOD = "Start";
  static constexpr int TARGET_FRAME_RATE = 30;
  static constexpr int DEBUG_SERVICE_PORT = 56000;
  static inline const std::string MAIN_CAMERA_ERROR = "主相机异常";

  // The domain made by the last load.
  std::shared_ptr<Tolvane::Script::AppDomain> appdomain;

  // Read and written by scripts only; outlives a restart.

  // The routine that loads the assembly; all its work is done in its first step.
  engine::Routine LoadHotFixAssembly();
  // The eleven adapters, in their order.
  static void RegisterAdaptor(Tolvane::Script::AppDomain& domain);
  // The registrations after the assembly is in, then the script entry.
  void OnHotFixLoaded();
  void registDelegate();
  // Every library's bindings, then the JSON redirection: the whole surface scripts reach.
  static void RegisterBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
  // The 156 delegate signatures and converters, in their order.
  static void RegisterDelegates(Tolvane::Script::DelegateManager& manager);
  // The scripts without an interpreter: not available in this build (a line in the log).
  bool runAsNative(std::string_view dll);

  // Scripts' AddComponent and GetComponent with a script class (not installed by the load).
  void SetupCLRRedirection();
  // Adds a component of a compiled type (its full name) or a script class to the object; the
  // script object (or the component) comes back; none when it cannot be made.
  static engine::Value AddComponent(Tolvane::Script::AppDomain& domain, engine::SceneObject* go,
                                    const engine::Value& type);
  // The first component of that compiled type, or the script object of the first component
  // adaptor bound to exactly that script class.
  static engine::Value GetComponent(Tolvane::Script::AppDomain& domain, engine::SceneObject* go,
                                    const engine::Value& type);
  // The first component adaptor on this object bound to exactly that script class.
  engine::Component* GetComponent(std::string_view scriptClass) const;


 protected:
  void OnCreated() override;

 private:
  bool SetUpScene();

 public:
  static engine::Ref<engine::SceneObject>& mainCameraObj() { return S().mainCameraObj; }
  static engine::Ref<engine::SceneObject>& uiRoot() { return S().uiRoot; }
  static std::string& loginData() { return S().loginData; }

 public:
  // One client's camera, UI root and login text.
  struct State {
    engine::Ref<engine::SceneObject> mainCameraObj;
    engine::Ref<engine::SceneObject> uiRoot;
    std::string loginData;
  };

 private:
  static State& S();
};

// Registers the game root's types (and the bridge's) with the live world's type registry.
void RegisterGameTypes(engine::TypeRegistry& registry);

// The bindings of the game layer (game root, scene switching).
void RegisterGameBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
