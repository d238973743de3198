#pragma once
// Stand-ins for the engine UI and package types that the script bridge names (delegate
// signatures, adapters, the game root) before the stages that build them exist. Only their names
// and the few members the bridge touches are here; those stages fill them in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "platform_bt/file_manager.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

// Engine UI: a button, the event data of UI events and of pointer events, the video player.
class UIButton;
struct BaseEventData;
struct PointerEventData;
class VideoPlayer;
enum class VideoPlayerEvent : int32_t {};
enum class VideoError : int32_t {};

// Gesture package: the gestures, and the recogniser's event handler of each.
class TapGesture;
class PinchGesture;
class DragGesture;
template <class Gesture>
struct GestureEventHandler : Tolvane::Delegate<void(Gesture*)> {
  using Base = Tolvane::Delegate<void(Gesture*)>;
  using Base::Base;
  GestureEventHandler() = default;
  GestureEventHandler(Tolvane::Delegate<void(Gesture*)> d) : Tolvane::Delegate<void(Gesture*)>(std::move(d)) {}  // NOLINT
};

// The gesture package's screen raycaster: the cameras whose views it casts through.
class ScreenRaycaster : public engine::Component {
  ENGINE_COMPONENT(ScreenRaycaster, "ScreenRaycaster", engine::Component)

 public:
  std::vector<engine::Camera*> Cameras;
};

// The engine input field's validate-input callback: (text, character index, added character)
// → the character to insert.
struct OnValidateInput : Tolvane::Delegate<char16_t(const std::string&, int32_t, char16_t)> {
  using Base = Tolvane::Delegate<char16_t(const std::string&, int32_t, char16_t)>;
  using Base::Base;
  OnValidateInput() = default;
  OnValidateInput(Tolvane::Delegate<char16_t(const std::string&, int32_t, char16_t)> d)  // NOLINT
      : Tolvane::Delegate<char16_t(const std::string&, int32_t, char16_t)>(std::move(d)) {}
};

// The recycling list view, its scrolling-changed callback and its data source.
class Scroller;
class ScrollerCellView;
struct ScrollerScrollingChangedDelegate : Tolvane::Delegate<void(Scroller*, bool)> {
  using Base = Tolvane::Delegate<void(Scroller*, bool)>;
  using Base::Base;
  ScrollerScrollingChangedDelegate() = default;
  ScrollerScrollingChangedDelegate(Tolvane::Delegate<void(Scroller*, bool)> d)  // NOLINT
      : Tolvane::Delegate<void(Scroller*, bool)>(std::move(d)) {}
};

class IScrollerDelegate {
 public:
  virtual ~IScrollerDelegate() = default;
  virtual int32_t GetNumberOfCells(Scroller* scroller) = 0;
  virtual float GetCellViewSize(Scroller* scroller, int32_t dataIndex) = 0;
  virtual ScrollerCellView* GetCellView(Scroller* scroller, int32_t dataIndex, int32_t cellIndex) = 0;
};

// The object-pool package's spawn pools (the game root destroys them all on a re-entry).
class SpawnPools {
 public:
  SpawnPools() = delete;
  static void Add(engine::SceneObject* pool);
  static void DestroyAll();
  static size_t Count();

 private:

 public:
  // One client's pools.
  struct State {
    std::vector<engine::Ref<engine::SceneObject>> s_pools;
  };

 private:
  static State& S();
};

// The behaviour-tree package's settings as the scripts give them, and its file manager base: the
// one current file manager (the last one made) reads every tree file the scripts' agents load.
struct TreeWorkspace {
  enum class FileFormat : int32_t { Xml = 1, Bson = 2 };

 public:
  static std::string& FilePath() { return S().FilePath; }
  static std::string& MetaFile() { return S().MetaFile; }
  static std::string& DefaultMetaFolder() { return S().DefaultMetaFolder; }
  static FileFormat& Format() { return S().Format; }

 public:
  // One client's tree settings.
  struct State {
    std::string FilePath;
    std::string MetaFile;
    std::string DefaultMetaFolder;
    FileFormat Format = FileFormat::Xml;
  };

 private:
  static State& S();
};

// The runtime's file manager with the package's registration: the last one made is current.
class TreeFileManagerBase : public bt::FileManager {
 public:
  TreeFileManagerBase();  // becomes the current file manager
  ~TreeFileManagerBase() override;
  static TreeFileManagerBase* Current() { return S().s_current; }

  // One client's current file manager.
  struct State {
    TreeFileManagerBase* s_current = nullptr;
  };

 private:
  static State& S();
};
