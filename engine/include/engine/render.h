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

#include "engine/math/bounds.h"

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/resources.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/value.h"

namespace engine {

class Texture2D;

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

  // Passes by name ("ForwardBase", "PlanarShadow"), in order.
  void SetPasses(std::vector<std::string> names) { passes_ = std::move(names); }
  const std::vector<std::string>& passes() const { return passes_; }
  int passCount() const { return static_cast<int>(passes_.size()); }
  // The pass's index, -1 when the shader has none of that name.
  int FindPass(std::string_view name) const;

 private:
  int renderQueue_;
  std::vector<std::string> passes_;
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

// Shader property ids: a fixed hash of the name (FNV-1a 32), the same in every world and
// process, so callers may resolve one once and keep it.
class ShaderIds {
 public:
  ShaderIds() = delete;
  static int32_t Of(std::string_view name);
};

// Values a renderer applies over its materials without copying them, so many renderers keep
// sharing one material. Entries keep their slot once added: setting an existing property again
// (the per-frame path) neither allocates nor reorders.
class MaterialPropertyBlock {
 public:
  enum class Kind : uint8_t { Float, Int, Vector, Texture, Color };
  struct Entry {
    int32_t id = 0;
    Kind kind = Kind::Float;
    float f = 0;
    int32_t i = 0;
    Vector4 v;
    Color c;
    std::shared_ptr<Texture2D> texture;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  void SetFloat(int32_t id, float value);
  void SetInt(int32_t id, int32_t value);
  void SetVector(int32_t id, Vector4 value);
  void SetColor(int32_t id, Color value);
  void SetTexture(int32_t id, std::shared_ptr<Texture2D> texture);
  // The default when the property is missing or of another kind.
  float GetFloat(int32_t id, float def = 0) const;
  int32_t GetInt(int32_t id, int32_t def = 0) const;
  Vector4 GetVector(int32_t id, Vector4 def = Vector4()) const;
  Color GetColor(int32_t id, Color def = Color(0, 0, 0, 0)) const;
  std::shared_ptr<Texture2D> GetTexture(int32_t id) const;
  bool Has(int32_t id) const { return Find(id) != nullptr; }

  void Clear() { entries_.clear(); }
  bool isEmpty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  // Same properties with the same values, whatever order they were set in.
  friend bool operator==(const MaterialPropertyBlock& a, const MaterialPropertyBlock& b);

 private:
  Entry& Slot(int32_t id, Kind kind);
  const Entry* Find(int32_t id) const;
  std::vector<Entry> entries_;
};

// Vertex arrays as data: what mesh builders make and tests check exactly.
class Mesh final : public Asset {
 public:
  explicit Mesh(std::string name = {}) { SetName(std::move(name)); }
  AssetKind kind() const override { return AssetKind::Mesh; }

  std::vector<Vector3> vertices;
  std::vector<Vector2> uv0;
  std::vector<Color> colors;
  // Triangle indexes per sub-mesh; an index outside `vertices` is refused by SetTriangles.
  const std::vector<std::vector<int32_t>>& subMeshes() const { return subMeshes_; }
  // False (and nothing changes) when a count is not a multiple of 3 or an index is out of range.
  bool SetTriangles(std::vector<int32_t> triangles, int subMesh = 0);
  // The same, copied into the sub-mesh's own list: a mesh rebuilt often reuses its storage.
  bool CopyTriangles(const std::vector<int32_t>& triangles, int subMesh = 0);
  // Keeps the lists' storage for the next fill.
  void Clear();
  // Bounds of the vertices (empty at the origin without any).
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  // Marks a mesh rebuilt often; nothing in the headless engine differs.
  void MarkDynamic() { dynamic_ = true; }
  bool dynamic() const { return dynamic_; }

 private:
  bool ValidTriangles(const std::vector<int32_t>& triangles, int subMesh) const;
  std::vector<std::vector<int32_t>>& SubMeshSlots(int subMesh);
  std::vector<std::vector<int32_t>> subMeshes_;
  std::vector<std::vector<int32_t>> spare_;
  Bounds bounds_;
  bool dynamic_ = false;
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
  // A texture of any kind (a 2-D texture, a render texture); null clears it to none.
  void SetTexture(std::string_view name, AssetPtr texture);
  // Null when missing or not a texture.
  AssetPtr GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const { return properties_.find(name) != properties_.end(); }
  // The same by property id; a write by id reaches only a property the material has.
  bool HasProperty(int32_t id) const { return FindId(id) != nullptr; }
  float GetFloat(int32_t id, float def = 0) const;
  Color GetColor(int32_t id, Color def = Color(0, 0, 0, 0)) const;
  Vector4 GetVector(int32_t id, Vector4 def = Vector4()) const;
  bool SetFloat(int32_t id, float value);
  bool SetColor(int32_t id, Color value);
  bool SetVector(int32_t id, Vector4 value);
  // Takes `src`'s property of that id, of whatever kind (a texture too); false when src has none.
  bool CopyPropertyFrom(const Material& src, int32_t id);

  bool enableInstancing = false;

  // The shader's passes: -1 for a name it lacks (or without a shader).
  int FindPass(std::string_view name) const;
  int passCount() const;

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

// Draws its object with materials by slot. The shared materials are the assets as assigned;
// material()/materials() give the renderer's own copies, made from the shared ones on first
// access, after which the slot holds the copy (so changing it touches this renderer only).
class Renderer : public Component {
  ENGINE_COMPONENT(Renderer, "engine.Renderer", Component)

 public:
  Renderer() = default;

  int sortingLayer = 0;  // sorting layer id; 0 the default layer
  int sortingOrder = 0;  // order within the sorting layer; higher draws later
  // Seen by a camera in the last render phase (or a render between it and the one before);
  // the game reads it, and tests without cameras may set it.
  bool isVisible = false;
  // Where the renderer reads the scene's lightmaps (RenderState::lightmaps): -1 none.
  int lightmapIndex = -1;
  Vector4 lightmapScaleOffset{1, 1, 0, 0};

  // World bounds: a mesh renderer's mesh bounds through its transform; otherwise a point at
  // the object's position.
  virtual Bounds bounds() const;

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

  // The renderer's property block: Set copies the values in (an empty block removes it),
  // Get copies them out (empty when none is set).
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  bool HasPropertyBlock() const { return !block_.isEmpty(); }
  // Counts SetPropertyBlock calls (uploads), for tests and benchmarks.
  uint64_t propertyBlockWrites() const { return blockWrites_; }

  static void Describe(TypeBuilder<Renderer>& t);

 private:
  friend class RenderState;
  std::shared_ptr<Material> Own(size_t slot);
  uint64_t seenPeriod_ = 0;  // the render state's period it was last seen in
  MaterialPropertyBlock block_;
  uint64_t blockWrites_ = 0;

  std::vector<AssetRef<Material>> materials_;
  std::vector<std::shared_ptr<Material>> own_;  // by slot: the copy this renderer made, if any
};

// The mesh a mesh renderer draws.
class MeshFilter final : public Component {
  ENGINE_COMPONENT(MeshFilter, "engine.MeshFilter", Component)

 public:
  std::shared_ptr<Mesh> mesh() const { return mesh_.shared(); }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = AssetRef<Mesh>(std::move(mesh)); }
  static void Describe(TypeBuilder<MeshFilter>& t);

 private:
  AssetRef<Mesh> mesh_;
};

// Draws the mesh of its object's MeshFilter.
class MeshRenderer final : public Renderer {
  ENGINE_COMPONENT(MeshRenderer, "engine.MeshRenderer", Renderer)

 public:
  MeshRenderer() = default;
  // The mesh of the object's filter, or null.
  std::shared_ptr<Mesh> mesh() const;
  Bounds bounds() const override;
};

// Draws a mesh bent by bones; headless, only its materials matter.
class SkinnedMeshRenderer final : public Renderer {
  ENGINE_COMPONENT(SkinnedMeshRenderer, "engine.SkinnedMeshRenderer", Renderer)

 public:
  SkinnedMeshRenderer() = default;
};

}  // namespace engine
