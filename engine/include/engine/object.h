#pragma once
// Base of everything the engine owns and names: scene objects, components, assets.
#include <cstdint>
#include <string>

namespace engine {

class EngineObject {
 public:
  virtual ~EngineObject() = default;
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;

  // Negative for objects made at run time, positive for loaded assets.
  int32_t instanceId() const { return instanceId_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool alive() const { return alive_; }

 protected:
  explicit EngineObject(int32_t instanceId, std::string name = {})
      : instanceId_(instanceId), name_(std::move(name)) {}
  void MarkDead() { alive_ = false; }

 private:
  int32_t instanceId_;
  std::string name_;
  bool alive_ = true;
};

}  // namespace engine
