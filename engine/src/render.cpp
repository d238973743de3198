/*
 * Holds the data that rendering works from: shaders registered by name, per-renderer property
 * blocks, mesh geometry, materials, and the renderers that tie them together. A renderer has a
 * list of material slots that may point at shared materials; material() and materials() swap a
 * private copy into the slot, while the shared accessors hand out what is there. Materials keep
 * properties by name, and the overloads that take an integer id search for the name whose hash
 * matches. Mesh triangles are checked against the vertices when they are set, and normals and
 * bounds are recomputed only on request.
 */
#include "engine/render.h"
#include "name_hash.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

namespace {

// The live world's shader names; it goes with the world.
class ShaderNames final : public WorldSubsystem {
 public:
  void OnPhase(Phase, World&) override {}
  // std::less<> lets Find look up a string_view without building a std::string.
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;

  // The subsystem is added on first use, so a world that touches no shader names has none.
  static ShaderNames& Of(World& w) {
    if (auto* s = w.GetSubsystem<ShaderNames>()) return *s;
    return w.AddSubsystem<ShaderNames>();
  }
};

}  // namespace

// ---- shaders ----

Shader::Shader(std::string name, int renderQueue) : renderQueue_(renderQueue) { SetName(std::move(name)); }

std::shared_ptr<Shader> Shaders::Find(std::string_view name) {
  ENGINE_MAIN_THREAD();
  auto& names = ShaderNames::Of(World::Current()).byName;
  auto it = names.find(name);
  // The map's shared pointer can outlast the shader's destruction, so a dead entry counts as
  // missing until Add replaces it.
  if (it == names.end() || !it->second->alive()) return nullptr;
  return it->second;
}

std::shared_ptr<Shader> Shaders::Add(std::string name, int renderQueue) {
  ENGINE_MAIN_THREAD();
  auto& names = ShaderNames::Of(World::Current()).byName;
  auto it = names.find(name);
  // A live shader of this name wins, and the renderQueue passed in is then ignored.
  if (it != names.end() && it->second->alive()) return it->second;
  auto s = std::make_shared<Shader>(name, std::clamp(renderQueue, 0, RenderQueue::kMax));
  names[std::move(name)] = s;
  return s;
}

// ---- property ids and blocks ----

int32_t ShaderIds::Of(std::string_view name) {
  // The id is a hash of the name, so code holding only an id has to hash candidate names to get
  // back to one, as Material::FindId does.
  return detail::NameHash(name);
}

const MaterialPropertyBlock::Entry* MaterialPropertyBlock::Find(int32_t id) const {
  for (const auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

// Finds or creates the entry to write to. This keeps at most one entry per id, which Find and
// operator== rely on.
MaterialPropertyBlock::Entry& MaterialPropertyBlock::Slot(int32_t id, Kind kind) {
  for (auto& e : entries_)
    if (e.id == id) {
      // A change of kind starts from a blank entry, so an old payload such as a texture reference
      // does not linger beside the new one.
      if (e.kind != kind) {
        e = Entry{};
        e.id = id;
      }
      e.kind = kind;
      return e;
    }
  Entry& e = entries_.emplace_back();
  e.id = id;
  e.kind = kind;
  return e;
}

void MaterialPropertyBlock::SetFloat(int32_t id, float value) { Slot(id, Kind::Float).f = value; }
void MaterialPropertyBlock::SetInt(int32_t id, int32_t value) { Slot(id, Kind::Int).i = value; }
void MaterialPropertyBlock::SetVector(int32_t id, Vector4 value) { Slot(id, Kind::Vector).v = value; }
void MaterialPropertyBlock::SetColor(int32_t id, Color value) { Slot(id, Kind::Color).c = value; }
void MaterialPropertyBlock::SetTexture(int32_t id, std::shared_ptr<Texture2D> texture) {
  Slot(id, Kind::Texture).texture = std::move(texture);
}

float MaterialPropertyBlock::GetFloat(int32_t id, float def) const {
  const Entry* e = Find(id);
  // A kind mismatch counts as unset: after SetInt on an id, GetFloat on it returns def.
  return e && e->kind == Kind::Float ? e->f : def;
}
int32_t MaterialPropertyBlock::GetInt(int32_t id, int32_t def) const {
  const Entry* e = Find(id);
  return e && e->kind == Kind::Int ? e->i : def;
}
Vector4 MaterialPropertyBlock::GetVector(int32_t id, Vector4 def) const {
  const Entry* e = Find(id);
  return e && e->kind == Kind::Vector ? e->v : def;
}
Color MaterialPropertyBlock::GetColor(int32_t id, Color def) const {
  const Entry* e = Find(id);
  return e && e->kind == Kind::Color ? e->c : def;
}
std::shared_ptr<Texture2D> MaterialPropertyBlock::GetTexture(int32_t id) const {
  const Entry* e = Find(id);
  // Null can mean no entry, an entry of another kind, or a texture set to null.
  return e && e->kind == Kind::Texture ? e->texture : nullptr;
}

// Order does not matter: ids 1, 2 equal ids 2, 1 if their entries match. Since ids are unique
// within a block and the sizes are equal, checking in one direction is enough.
bool operator==(const MaterialPropertyBlock& a, const MaterialPropertyBlock& b) {
  if (a.entries_.size() != b.entries_.size()) return false;
  for (const auto& e : a.entries_) {
    const MaterialPropertyBlock::Entry* other = b.Find(e.id);
    if (!other || !(*other == e)) return false;
  }
  return true;
}

// ---- meshes ----

bool Mesh::ValidTriangles(const std::vector<int32_t>& triangles, int subMesh) const {
  if (subMesh < 0 || triangles.size() % 3 != 0) return false;
  // An empty list is valid even without vertices, which lets a caller empty a submesh.
  if (triangles.empty()) return true;
  // Also keeps size() - 1 below from wrapping.
  if (vertices.empty()) return false;
  // Meshes rebuilt every frame check every index every time, so the test has no branch: an
  // index is out of range when it is negative or last - index is, and one sign bit of the
  // whole list's OR tells. (Unsigned arithmetic: last - index wraps instead of overflowing.)
  const uint32_t last = static_cast<uint32_t>(std::min<size_t>(vertices.size(), size_t{1} << 31) - 1);
  // With 4 vertices last is 3: index 3 gives 3 | 0, sign bit clear; index 4 gives 4 | 0xFFFFFFFF
  // and -1 is 0xFFFFFFFF already, sign bit set. Capping last at 0x7FFFFFFF keeps the sign bit
  // clear for valid indices.
  auto bad = [last](int32_t i) {
    const auto u = static_cast<uint32_t>(i);
    return u | (last - u);
  };
  const int32_t* p = triangles.data();
  const size_t count = triangles.size();  // a multiple of 3
  uint32_t b0 = 0, b1 = 0, b2 = 0;
  for (size_t i = 0; i < count; i += 3) b0 |= bad(p[i]), b1 |= bad(p[i + 1]), b2 |= bad(p[i + 2]);
  return ((b0 | b1 | b2) & 0x80000000u) == 0;
}

// Grows the list until subMesh exists, taking recycled lists from spare_ first. Asking for 2 on a
// cleared mesh makes 0, 1 and 2, the first two empty. subMesh must not be negative, as the cast
// would make it huge; both callers run ValidTriangles first.
std::vector<std::vector<int32_t>>& Mesh::SubMeshSlots(int subMesh) {
  while (subMeshes_.size() <= static_cast<size_t>(subMesh)) {
    if (spare_.empty()) {
      subMeshes_.emplace_back();
    } else {
      subMeshes_.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
  }
  return subMeshes_;
}

bool Mesh::SetTriangles(std::vector<int32_t> triangles, int subMesh) {
  // Indices are checked against the vertices present now, so fill vertices first. A refused list
  // leaves the mesh unchanged.
  if (!ValidTriangles(triangles, subMesh)) return false;
  SubMeshSlots(subMesh)[static_cast<size_t>(subMesh)] = std::move(triangles);
  return true;
}

bool Mesh::CopyTriangles(const std::vector<int32_t>& triangles, int subMesh) {
  if (!ValidTriangles(triangles, subMesh)) return false;
  // Unlike SetTriangles, this copies into the slot's existing storage, so a mesh that is cleared
  // and refilled can reuse the capacity Clear saved.
  SubMeshSlots(subMesh)[static_cast<size_t>(subMesh)].assign(triangles.begin(), triangles.end());
  return true;
}

void Mesh::Clear() {
  vertices.clear();
  uv0.clear();
  colors.clear();
  normals.clear();
  for (auto& s : subMeshes_) {
    // clear() keeps the capacity, and that is what makes the list worth moving to spare_.
    s.clear();
    spare_.push_back(std::move(s));
  }
  subMeshes_.clear();
  bounds_ = {};
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3());
  for (const auto& tris : subMeshes_)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      // Indices are not checked again here, so vertices must not have shrunk since the triangles
      // were set.
      const auto a = static_cast<size_t>(tris[i]), b = static_cast<size_t>(tris[i + 1]), c = static_cast<size_t>(tris[i + 2]);
      // The cross product is left unnormalized so that larger triangles weigh more: a right
      // triangle with legs of 1 adds a vector of length 1, one with legs of 2 adds length 4.
      const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  // Vertices used by no triangle, or only by degenerate ones, keep a zero normal, as there is no
  // direction to normalize.
  for (Vector3& n : normals)
    if (n.sqrMagnitude() > 0) n = n.normalized();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex; starting from zero would pull the origin into the box.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_ = Bounds::MinMax(mn, mx);
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh_); }

std::shared_ptr<Mesh> MeshRenderer::mesh() const {
  // The mesh belongs to the MeshFilter on the same object, looked up on each call; without a
  // filter there is no mesh.
  auto* filter = owner().GetComponent<MeshFilter>();
  return filter ? filter->mesh() : nullptr;
}

// ---- materials ----

Material::Material(std::shared_ptr<Shader> shader, std::string name) : shader_(std::move(shader)) {
  SetName(std::move(name));
}

std::shared_ptr<Material> Material::Copy(const Material& o) {
  auto m = std::make_shared<Material>(o.shader(), o.name());
  // Copies the raw field, not renderQueue(), so a copy that inherits its queue goes on following
  // its shader.
  m->renderQueue_ = o.renderQueue_;
  m->properties_ = o.properties_;
  m->keywords_ = o.keywords_;
  m->enableInstancing = o.enableInstancing;
  return m;
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  // The previous shader stays in place. The constructor does accept null, so the readers below
  // still test for it.
  if (!shader) {
    if (World* w = World::TryCurrent())
      w->console().Write(Channel::Error, "[Material] A null shader for " + name() + " was refused");
    return;
  }
  shader_ = std::move(shader);
}

// The material's own queue comes first, then the shader's, then kGeometry.
int Material::renderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  if (Shader* s = shader_.get()) return s->renderQueue();
  return RenderQueue::kGeometry;
}

// -1 alone restores the shader's queue; other negatives clamp, so -5 becomes 0.
void Material::SetRenderQueue(int queue) { renderQueue_ = queue == -1 ? -1 : std::clamp(queue, 0, RenderQueue::kMax); }

void Material::Set(std::string_view name, Value v) {
  // Searching first means a std::string key is built only for a new name.
  auto it = properties_.find(name);
  if (it != properties_.end()) it->second = std::move(v);
  else properties_.emplace(std::string(name), std::move(v));
}

const Value* Material::Get(std::string_view name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

void Material::SetFloat(std::string_view name, float value) { Set(name, value); }
void Material::SetColor(std::string_view name, Color value) { Set(name, value); }
void Material::SetVector(std::string_view name, Vector4 value) { Set(name, value); }

float Material::GetFloat(std::string_view name, float def) const {
  const Value* v = Get(name);
  // A property of another type reads as unset and gives def.
  const float* f = v ? v->TryGet<float>() : nullptr;
  return f ? *f : def;
}

Color Material::GetColor(std::string_view name, Color def) const {
  const Value* v = Get(name);
  const Color* c = v ? v->TryGet<Color>() : nullptr;
  return c ? *c : def;
}

Vector4 Material::GetVector(std::string_view name, Vector4 def) const {
  const Value* v = Get(name);
  const Vector4* x = v ? v->TryGet<Vector4>() : nullptr;
  return x ? *x : def;
}

void Material::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }

void Material::DisableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
}

// ---- renderers ----

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
  // The block is copied, so later edits to the caller's block have no effect until it is set
  // again.
  block_ = block;
  // Counts calls, not differences: setting an equal block still raises it.
  ++blockWrites_;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }

void Renderer::Describe(TypeBuilder<Renderer>& t) {
  t.Field("sharedMaterials", &Renderer::materials_)
      .Field("sortingLayer", &Renderer::sortingLayer)
      .Field("sortingOrder", &Renderer::sortingOrder)
      .Field("lightmapIndex", &Renderer::lightmapIndex)
      .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().shared();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  // Makes the first slot if there is none; further slots are left as they are.
  if (materials_.empty()) materials_.emplace_back();
  materials_.front() = AssetRef<Material>(std::move(material));
}

std::vector<std::shared_ptr<Material>> Renderer::sharedMaterials() const {
  std::vector<std::shared_ptr<Material>> out;
  out.reserve(materials_.size());
  for (const auto& m : materials_) out.push_back(m.shared());
  return out;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  // own_ is left alone here; Own and HasOwnMaterial compare it with the slot to tell whether a
  // copy is still in use.
  materials_.clear();
  for (auto& m : materials) materials_.emplace_back(std::move(m));
}

bool Renderer::HasOwnMaterial(int slot) const {
  // own_ grows only in Own and materials_ can be replaced at any time, so their lengths may differ
  // and both are tested.
  if (slot < 0 || static_cast<size_t>(slot) >= materials_.size() || static_cast<size_t>(slot) >= own_.size())
    return false;
  const auto& own = own_[static_cast<size_t>(slot)];
  return own && materials_[static_cast<size_t>(slot)].shared() == own;
}

// Returns the slot's private copy, making it on first use. A slot holding shared A gets copy A2,
// and later calls return A2; if B is then assigned, the next call copies B. slot must be below
// materials_.size().
std::shared_ptr<Material> Renderer::Own(size_t slot) {
  std::shared_ptr<Material> current = materials_[slot].shared();
  if (!current) return nullptr;
  if (own_.size() < materials_.size()) own_.resize(materials_.size());
  // A slot re-assigned since the copy was made holds a shared material again.
  if (own_[slot] == current) return current;
  auto copy = Material::Copy(*current);
  own_[slot] = copy;
  materials_[slot] = AssetRef<Material>(copy);
  return copy;
}

// This getter changes the renderer: slot 0 stops following edits to the shared material. Use
// sharedMaterial() to read without copying.
std::shared_ptr<Material> Renderer::material() { return materials_.empty() ? nullptr : Own(0); }

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  std::vector<std::shared_ptr<Material>> out;
  out.reserve(materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(Own(i));
  return out;
}

}  // namespace engine

namespace engine {

// Hashes each property name until one matches, so the cost grows with the number of properties. If
// two names share a hash, the first in iteration order wins.
const std::string* Material::FindId(int32_t id) const {
  for (auto& [name, v] : properties_)
    if (ShaderIds::Of(name) == id) return &name;
  return nullptr;
}

float Material::GetFloat(int32_t id, float def) const {
  const std::string* n = FindId(id);
  return n ? GetFloat(*n, def) : def;
}
Color Material::GetColor(int32_t id, Color def) const {
  const std::string* n = FindId(id);
  return n ? GetColor(*n, def) : def;
}
Vector4 Material::GetVector(int32_t id, Vector4 def) const {
  const std::string* n = FindId(id);
  return n ? GetVector(*n, def) : def;
}
bool Material::CopyPropertyFrom(const Material& src, int32_t id) {
  const std::string* n = src.FindId(id);
  const Value* v = n ? src.Get(*n) : nullptr;
  // False means src lacks the property, and this material stays untouched.
  if (!v) return false;
  // Set adds the property if this material lacks it, which works because src supplies the name.
  Set(std::string(*n), *v);
  return true;
}

bool Material::SetFloat(int32_t id, float value) {
  const std::string* n = FindId(id);
  // An id alone cannot name a new property, so this only overwrites an existing one and returns
  // false otherwise. Set the property by name once before using its id.
  if (n) Set(std::string(*n), value);
  return n != nullptr;
}
bool Material::SetColor(int32_t id, Color value) {
  const std::string* n = FindId(id);
  if (n) Set(std::string(*n), value);
  return n != nullptr;
}
bool Material::SetVector(int32_t id, Vector4 value) {
  const std::string* n = FindId(id);
  if (n) Set(std::string(*n), value);
  return n != nullptr;
}

}  // namespace engine

namespace engine {

int Shader::FindPass(std::string_view name) const {
  // If names repeat, the first pass wins.
  for (size_t i = 0; i < passes_.size(); ++i)
    if (passes_[i] == name) return static_cast<int>(i);
  return -1;
}

int Material::FindPass(std::string_view name) const {
  const Shader* s = shader_.get();
  // -1 covers both a missing shader and an unknown pass.
  return s ? s->FindPass(name) : -1;
}

int Material::passCount() const {
  const Shader* s = shader_.get();
  return s ? s->passCount() : 0;
}

// Assets of other kinds are stored too; GetTexture filters by kind when reading.
void Material::SetTexture(std::string_view name, AssetPtr texture) { Set(name, Value(std::move(texture))); }

AssetPtr Material::GetTexture(std::string_view name) const {
  const Value* v = Get(name);
  const AssetPtr* a = v ? v->TryGet<AssetPtr>() : nullptr;
  if (!a || !*a) return nullptr;
  AssetKind k = (*a)->kind();
  return k == AssetKind::Texture || k == AssetKind::RenderTexture ? *a : nullptr;
}

// A zero-size box at the object's position, also the fallback for a MeshRenderer without a mesh.
Bounds Renderer::bounds() const { return Bounds(transform().position(), Vector3()); }

Bounds MeshRenderer::bounds() const {
  auto m = mesh();
  if (!m) return Renderer::bounds();
  // These are the mesh's stored bounds, so after vertices change they stay stale until
  // RecalculateBounds runs.
  const Bounds local = m->bounds();
  const Matrix4x4 toWorld = transform().localToWorld();
  const Vector3 mn = local.min(), mx = local.max();
  Bounds out(toWorld.MultiplyPoint3x4(mn), Vector3());
  // Rotation can push any corner outermost, so all eight are transformed. The bits of i pick the
  // sides: 5 is binary 101, giving max x, min y, max z. Corner 0 already seeded the box.
  for (int i = 1; i < 8; ++i) {
    Vector3 c((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    out.Encapsulate(toWorld.MultiplyPoint3x4(c));
  }
  return out;
}

}  // namespace engine
