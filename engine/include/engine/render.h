#pragma once
// Rendering as data: shaders by name, materials with their properties, keywords and queue,
// renderers with materials by slot and a sorting order. Nothing is drawn; what the game set
// is kept for it and for tests to read. Main thread.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/resources.h"
#include "engine/value.h"

namespace engine {

// Render queues: lower draws first.
namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
inline constexpr int kMax = 5000;
}  // namespace RenderQueue

class Shader final : public Asset {
 public:
  Shader(std::string name, int renderQueue);
  AssetKind kind() const override { return AssetKind::Shader; }
  // The queue of materials that set none.
  int renderQueue() const { return renderQueue_; }

 private:
  int renderQueue_;
};

// The live world's shader names: loaders and tests add shaders, the game finds them by name.
class Shaders {
 public:
  Shaders() = delete;
  // Null when no shader of that name was added.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // The shader of that name; added with `renderQueue` when missing (an existing one keeps its queue).
  static std::shared_ptr<Shader> Add(std::string name, int renderQueue = RenderQueue::kGeometry);
};

// Integer ids of shader property names: a hash of the name, so the same in every world and on
// every thread.
struct ShaderIds {
  static int32_t Of(std::string_view name);
};

class Material final : public Asset {
 public:
  explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
  // A copy with the same shader, queue, properties and keywords (a renderer's own material).
  static std::shared_ptr<Material> Copy(const Material& original);
  AssetKind kind() const override { return AssetKind::Material; }

  std::shared_ptr<Shader> shader() const { return shader_.shared(); }
  // A null shader is refused with an error (the material keeps its shader).
  void SetShader(std::shared_ptr<Shader> shader);

  // The material's own queue, else its shader's, else the geometry queue.
  int renderQueue() const;
  // -1 returns to the shader's queue; other values are clamped to [0, 5000].
  void SetRenderQueue(int queue);
  bool hasOwnRenderQueue() const { return renderQueue_ >= 0; }

  // Properties by name ("_Color", "_MainTex_ST"); one of a name holds one kind at a time.
  void SetFloat(std::string_view name, float value);
  void SetColor(std::string_view name, Color value);
  void SetVector(std::string_view name, Vector4 value);
  // The default when the property is missing or of another kind.
  float GetFloat(std::string_view name, float def = 0) const;
  Color GetColor(std::string_view name, Color def = Color(0, 0, 0, 0)) const;
  Vector4 GetVector(std::string_view name, Vector4 def = Vector4()) const;
  bool HasProperty(std::string_view name) const { return properties_.find(name) != properties_.end(); }
  // The same by property id; a write by id reaches only a property the material has.
  bool HasProperty(int32_t id) const { return FindId(id) != nullptr; }
  float GetFloat(int32_t id, float def = 0) const;
  Color GetColor(int32_t id, Color def = Color(0, 0, 0, 0)) const;
  Vector4 GetVector(int32_t id, Vector4 def = Vector4()) const;
  bool SetFloat(int32_t id, float value);
  bool SetColor(int32_t id, Color value);
  bool SetVector(int32_t id, Vector4 value);

  bool enableInstancing = false;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

 private:
  void Set(std::string_view name, Value v);
  const Value* Get(std::string_view name) const;
  const std::string* FindId(int32_t id) const;

  AssetRef<Shader> shader_;
  int renderQueue_ = -1;
  std::map<std::string, Value, std::less<>> properties_;
  std::set<std::string, std::less<>> keywords_;
};

// Per-renderer property values by id that override the material's without copying it.
class MaterialPropertyBlock {
 public:
  void SetFloat(int32_t id, float value) { values_[id] = Value(value); }
  void SetColor(int32_t id, Color value) { values_[id] = Value(value); }
  void SetVector(int32_t id, Vector4 value) { values_[id] = Value(value); }
  // The default when missing or of another kind.
  float GetFloat(int32_t id, float def = 0) const;
  Color GetColor(int32_t id, Color def = Color(0, 0, 0, 0)) const;
  Vector4 GetVector(int32_t id, Vector4 def = Vector4()) const;
  bool Has(int32_t id) const { return values_.count(id) != 0; }
  bool isEmpty() const { return values_.empty(); }
  void Clear() { values_.clear(); }
  friend bool operator==(const MaterialPropertyBlock&, const MaterialPropertyBlock&) = default;

 private:
  std::map<int32_t, Value> values_;
};

// Draws its object with materials by slot. The shared materials are the assets as assigned;
// material()/materials() give the renderer's own copies, made from the shared ones on first
// access, after which the slot holds the copy (so changing it touches this renderer only).
class Renderer : public Component {
  ENGINE_COMPONENT(Renderer, "engine.Renderer", Component)

 public:
  Renderer() = default;

  int sortingLayer = 0;  // sorting layer id; 0 the default layer
  int sortingOrder = 0;  // order within the sorting layer; higher draws later
  // Seen by a camera in the last rendered frame; the game reads it (tests set it).
  bool isVisible = false;

  int materialCount() const { return static_cast<int>(materials_.size()); }
  // Slot 0, or null.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // Every slot as assigned (empty slots read null).
  std::vector<std::shared_ptr<Material>> sharedMaterials() const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // This renderer's own material of slot 0; null when the slot is empty.
  std::shared_ptr<Material> material();
  // The own materials of every slot (empty slots stay null).
  std::vector<std::shared_ptr<Material>> materials();
  // Whether a slot holds this renderer's own copy.
  bool HasOwnMaterial(int slot) const;

  // The block the renderer draws with: a copy of the one given (an empty block clears it).
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

  static void Describe(TypeBuilder<Renderer>& t);

 private:
  std::shared_ptr<Material> Own(size_t slot);
  MaterialPropertyBlock block_;

  std::vector<AssetRef<Material>> materials_;
  std::vector<std::shared_ptr<Material>> own_;  // by slot: the copy this renderer made, if any
};

}  // namespace engine
