#pragma once
// Base of everything the engine owns and names: scene objects, components, assets.
#include <cstdint>
#include <string>

namespace engine {

struct TypeInfo;
class World;

class EngineObject {
 public:
  virtual ~EngineObject() = default;
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;

  // Negative for objects made at run time, positive for loaded assets and template contents.
  int32_t instanceId() const { return instanceId_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // False from the moment the object is destroyed (its memory may live until the frame's end).
  bool alive() const { return alive_; }

  // The registered type ("engine.Object" for types that declare none).
  virtual const TypeInfo& type() const;

 protected:
  EngineObject() = default;
  explicit EngineObject(int32_t instanceId, std::string name = {})
      : instanceId_(instanceId), name_(std::move(name)) {}
  void MarkDead() { alive_ = false; }

 private:
  friend class World;
  template <class T> friend class Ref;

  int32_t instanceId_ = 0;
  uint32_t slot_ = 0;        // index in the world's object table; 0: not referenceable
  uint32_t generation_ = 0;  // the slot's generation while this object lives there
  std::string name_;
  bool alive_ = true;
};

}  // namespace engine
