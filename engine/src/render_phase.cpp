#include "engine/render_phase.h"

#include <algorithm>
#include <array>

#include "engine/math/vector4.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world_impl.h"

namespace engine {

namespace {

// A will-draw hook that renders a camera again (a mirror) nests renders; deeper than this is
// a loop, not a picture.
constexpr int kMaxRenderDepth = 8;
// Free pooled textures not lent again within this many render phases are freed.
constexpr uint64_t kPoolKeepPhases = 15;
constexpr int kMaxSide = 8192;

int NormalDepth(int depth) { return depth >= 24 ? 24 : depth >= 16 ? 16 : 0; }

// Whether the box can be seen through `clip` (projection × world-to-camera): it is hidden only
// when all its corners lie outside one plane of the view volume.
bool InView(const Matrix4x4& clip, const Bounds& b) {
  const Vector3 mn = b.min(), mx = b.max();
  std::array<Vector4, 8> c;
  for (int i = 0; i < 8; ++i)
    c[static_cast<size_t>(i)] = clip * Vector4((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z, 1);
  auto allOutside = [&](auto&& outside) {
    for (const Vector4& v : c)
      if (!outside(v)) return false;
    return true;
  };
  if (allOutside([](const Vector4& v) { return v.x < -v.w; })) return false;
  if (allOutside([](const Vector4& v) { return v.x > v.w; })) return false;
  if (allOutside([](const Vector4& v) { return v.y < -v.w; })) return false;
  if (allOutside([](const Vector4& v) { return v.y > v.w; })) return false;
  if (allOutside([](const Vector4& v) { return v.z < -v.w; })) return false;
  if (allOutside([](const Vector4& v) { return v.z > v.w; })) return false;
  return true;
}

}  // namespace

// The world's render state lives in this subsystem, which runs the render phase.
class RenderStage final : public WorldSubsystem {
 public:
  explicit RenderStage(World& w) : state(w) {}
  void OnPhase(Phase phase, World&) override {
    if (phase == Phase::Render) state.RunPhase();
  }
  RenderState state;
};

struct RenderState::Impl {
  struct Pooled {
    std::shared_ptr<RenderTexture> texture;
    uint64_t releasedAt = 0;  // render phase count when given back
  };
  std::vector<Pooled> free;
  std::vector<std::weak_ptr<RenderTexture>> lent;
  std::vector<std::weak_ptr<RenderTexture>> created;
  uint64_t madeTemporary = 0, lentTemporary = 0;

  // A renderer's last sighting, by the period it was seen in.
  uint64_t period = 1;
  std::vector<Renderer*> renderers;  // the phase's snapshot
  bool inPhase = false;
  int depth = 0;
  std::vector<Camera*> cameras;
  std::vector<Scene*> scenes;                       // the phase's loaded scenes
  std::vector<Camera*> phaseCameras;                // what the phase renders, kept between phases
  std::vector<std::vector<Renderer*>> visibleAt = std::vector<std::vector<Renderer*>>(kMaxRenderDepth);  // per depth
};

RenderState::RenderState(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
RenderState::~RenderState() = default;

RenderState& RenderState::Of(World& world) {
  if (auto* s = world.GetSubsystem<RenderStage>()) return s->state;
  return world.AddSubsystem<RenderStage>(world).state;
}

RenderState& RenderState::Current() {
  ENGINE_MAIN_THREAD();
  return Of(World::Current());
}

// ---- renderers and cameras ----

namespace {

// The render lists in one walk below the scenes' roots, in the order GetComponentsBelow gives:
// every renderer (inactive ones too) and, when `cameras` is given, the enabled cameras on active
// objects (Camera::AllEnabled). An object is active in the tree exactly when an active-only walk
// would reach it. A component's kind is read from its type record's base chain, which answers
// what dynamic_cast would without comparing type names for every component each phase. The walk
// runs over the world's pooled buffers, so it allocates nothing.
void CollectRenderLists(World& w, std::vector<Renderer*>& renderers, std::vector<Camera*>* cameras,
                        std::vector<Scene*>& scenes) {
  renderers.clear();
  if (cameras) cameras->clear();
  const TypeInfo& rendererType = Renderer::StaticType();
  const TypeInfo& cameraType = Camera::StaticType();
  World::Impl& im = w.internals();
  World::Impl::WalkLease lease(im);
  std::vector<SceneObject*>& objs = lease.b->objs;
  auto add = [&](Scene& s) {
    for (SceneObject* r : s.roots()) {
      objs.clear();
      im.PreOrder(*r, objs, false);
      for (SceneObject* o : objs)
        for (Component* c : o->components())
          for (const TypeInfo* t = &c->type(); t; t = t->base) {
            if (t == &rendererType) {
              renderers.push_back(static_cast<Renderer*>(c));
              break;
            }
            if (t == &cameraType) {
              auto* cam = static_cast<Camera*>(c);
              if (cameras && o->activeInTree() && cam->enabled()) cameras->push_back(cam);
              break;
            }
          }
    }
  };
  im.LoadedScenes(scenes);
  for (Scene* s : scenes) add(*s);
  add(w.scenes().persistent());
}

bool Seeable(const Renderer& r, const Camera& cam) {
  if (!r.alive() || !r.activeAndEnabled()) return false;
  int layer = r.owner().layer();
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(cam.cullingMask) >> layer & 1u) != 0;
}

// Calls `fn` on the live, enabled components of `o` that override `hook`.
template <class F>
void EachHooked(World& w, SceneObject& o, Hook hook, const char* name, F&& fn) {
  bool any = false;
  for (Component* c : o.components()) any = any || c->type().Has(hook);
  if (!any) return;
  std::vector<Component*> snapshot = o.components();
  for (Component* c : snapshot) {
    if (!c->alive() || !c->type().Has(hook) || !c->activeAndEnabled()) continue;
    w.internals().Guard(*c, name, [&] { fn(*c); });
  }
}

}  // namespace

std::vector<Light*> RenderState::LightsFor(const Camera& camera) const {
  std::vector<Light*> out;
  auto add = [&](Scene& s) {
    for (SceneObject* r : s.roots())
      for (Light* l : r->GetComponentsBelow<Light>(false))
        if (l->activeAndEnabled() && (l->cullingMask & camera.cullingMask) != 0) out.push_back(l);
  };
  for (Scene* s : world_.scenes().loaded()) add(*s);
  add(world_.scenes().persistent());
  return out;
}

void RenderState::RenderCamera(Camera& camera) {
  Impl& im = *impl_;
  if (!camera.alive()) return;
  if (im.depth >= kMaxRenderDepth) {
    world_.console().Write(Channel::Error, "[Render] " + camera.owner().name() +
                                               ": renders nested too deep; this render is skipped");
    return;
  }
  ++im.depth;
  ++counts_.cameraRenders;
  ++counts_.beforeCull;
  beforeCull.Invoke(camera);

  // Outside the phase the scene is taken as it is now.
  std::vector<Renderer*> local;
  std::vector<Renderer*>* list = &im.renderers;
  if (!im.inPhase) {
    CollectRenderLists(world_, local, nullptr, im.scenes);
    list = &local;
  }
  const Matrix4x4 clip = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const size_t n = list->size();
  std::vector<Renderer*>& visible = im.visibleAt[static_cast<size_t>(im.depth) - 1];
  visible.clear();
  for (size_t i = 0; i < n; ++i) {
    Renderer* r = (*list)[i];
    if (!Seeable(*r, camera) || !InView(clip, r->bounds())) continue;
    r->seenPeriod_ = im.period;
    visible.push_back(r);
  }
  for (Renderer* r : visible) {
    if (!r->alive() || !camera.alive()) continue;
    ++counts_.willDraw;
    EachHooked(world_, r->owner(), kHookAboutToDraw, "OnAboutToDraw",
               [&](Component& c) { detail::HookListAccess::AboutToDraw(c, camera); });
  }
  if (camera.alive()) {
    ++counts_.beforeRender;
    beforeRender.Invoke(camera);
  }
  if (camera.alive()) {
    ++counts_.afterRender;
    afterRender.Invoke(camera);
  }
  --im.depth;
}

void RenderState::RunPhase() {
  Impl& im = *impl_;
  ++counts_.phases;
  CollectRenderLists(world_, im.renderers, &im.cameras, im.scenes);
  // By depth, ties in creation order: an insertion sort, as std::stable_sort takes a buffer.
  for (size_t i = 1; i < im.cameras.size(); ++i)
    for (size_t j = i; j > 0 && im.cameras[j]->depth < im.cameras[j - 1]->depth; --j)
      std::swap(im.cameras[j], im.cameras[j - 1]);
  im.inPhase = true;
  std::vector<Camera*>& cams = im.phaseCameras;
  cams.assign(im.cameras.begin(), im.cameras.end());
  for (Camera* c : cams)
    if (c->alive() && c->activeAndEnabled()) RenderCamera(*c);
  im.inPhase = false;

  // Visibility since the last phase; a renderer destroyed meanwhile is skipped.
  for (Renderer* r : im.renderers) {
    if (!r->alive()) continue;
    bool seen = r->seenPeriod_ == im.period;
    if (seen == r->isVisible) continue;
    r->isVisible = seen;
    ++(seen ? counts_.becameVisible : counts_.becameInvisible);
    EachHooked(world_, r->owner(), kHookVisibilityChanged, "OnVisibilityChanged",
               [&](Component& c) { detail::HookListAccess::VisibilityChanged(c, seen); });
  }
  ++im.period;
  im.renderers.clear();

  // The pool forgets textures nobody borrowed for a while.
  std::erase_if(im.free, [&](const Impl::Pooled& p) {
    if (counts_.phases - p.releasedAt <= kPoolKeepPhases) return false;
    if (p.texture->alive()) DestroyNow(*p.texture);
    return true;
  });
}

// ---- render textures ----

RenderTexture::RenderTexture(std::string name, int width, int height, int depth, RenderTextureFormat format,
                             bool temporary)
    : width_(width), height_(height), depth_(depth), format_(format), temporary_(temporary) {
  SetName(std::move(name));
}

namespace {
int Side(int v, const char* what, const std::string& name) {
  if (v >= 1 && v <= kMaxSide) return v;
  int c = std::clamp(v, 1, kMaxSide);
  if (World* w = World::TryCurrent())
    w->console().Write(Channel::Warning, "[RenderTexture] " + name + ": " + what + " " + std::to_string(v) +
                                             " is outside 1 to " + std::to_string(kMaxSide) + "; " +
                                             std::to_string(c) + " is used");
  return c;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::Create(std::string name, int width, int height, int depth,
                                                     RenderTextureFormat format) {
  RenderState& rs = RenderState::Current();
  int w = Side(width, "width", name), h = Side(height, "height", name);
  auto t = std::make_shared<RenderTexture>(std::move(name), w, h, NormalDepth(depth), format, false);
  auto& created = rs.internals().created;
  std::erase_if(created, [](const std::weak_ptr<RenderTexture>& p) {
    auto s = p.lock();
    return !s || !s->alive();
  });
  created.push_back(t);
  return t;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
  RenderState& rs = RenderState::Current();
  auto& im = rs.internals();
  const std::string what = "temporary texture";
  int w = Side(width, "width", what), h = Side(height, "height", what), d = NormalDepth(depth);
  std::shared_ptr<RenderTexture> t;
  for (size_t i = 0; i < im.free.size(); ++i) {
    auto& p = im.free[i].texture;
    if (p->alive() && p->width_ == w && p->height_ == h && p->depth_ == d && p->format_ == format) {
      t = p;
      im.free.erase(im.free.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (!t) {
    ++im.madeTemporary;
    t = std::make_shared<RenderTexture>("TempBuffer " + std::to_string(im.madeTemporary) + " " + std::to_string(w) +
                                            "x" + std::to_string(h),
                                        w, h, d, format, true);
  }
  t->onLoan_ = true;
  ++im.lentTemporary;
  std::erase_if(im.lent, [](const std::weak_ptr<RenderTexture>& p) {
    auto s = p.lock();
    return !s || !s->alive() || !s->onLoan_;
  });
  im.lent.push_back(t);
  return t;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return;
  RenderState& rs = RenderState::Current();
  if (!texture->temporary_ || !texture->onLoan_) {
    rs.world_.console().Write(Channel::Warning, "[RenderTexture] " + texture->name() +
                                                    " is not a borrowed temporary texture; the release is ignored");
    return;
  }
  texture->onLoan_ = false;
  if (texture->alive()) rs.internals().free.push_back({texture, rs.counts_.phases});
}

RenderState::TextureCounts RenderState::textureCounts() const {
  TextureCounts c;
  for (const auto& p : impl_->lent)
    if (auto s = p.lock(); s && s->alive() && s->onLoan_) ++c.temporaryOnLoan;
  for (const auto& p : impl_->free)
    if (p.texture->alive()) ++c.temporaryFree;
  for (const auto& p : impl_->created)
    if (auto s = p.lock(); s && s->alive()) ++c.created;
  c.temporaryMade = impl_->madeTemporary;
  c.temporaryLent = impl_->lentTemporary;
  return c;
}

void RenderState::ReleaseUnusedTemporaries() {
  for (auto& p : impl_->free)
    if (p.texture->alive()) DestroyNow(*p.texture);
  impl_->free.clear();
}

// ---- blits ----

void Graphics::Blit(const Asset* source, const RenderTexture* destination, const Material* material, int pass) {
  RenderState& rs = RenderState::Current();
  BlitRecord r;
  r.source = source && source->alive() ? source->name() : "";
  r.destination = destination && destination->alive() ? destination->name() : "";
  r.material = material ? material->name() : "";
  r.pass = pass < 0 ? -1 : pass;
  r.frame = rs.world_.frameCount();
  ++rs.blitCount_;
  if (rs.blits_.size() >= RenderState::kLogged) rs.blits_.erase(rs.blits_.begin());
  rs.blits_.push_back(std::move(r));
}

// ---- lights ----

void Light::Describe(TypeBuilder<Light>& t) {
  t.Field("type", &Light::lightType)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("bounceIntensity", &Light::bounceIntensity)
      .Field("range", &Light::range)
      .Field("cullingMask", &Light::cullingMask);
}

}  // namespace engine
