/*
 * Finds the two portrait sets of a running sample and reports on them. Frame logs each set once,
 * as soon as its 3D root exists, and collects its light. When both lights are known it subscribes
 * to the render notices, from which OnRender counts renders and lights in an unexpected state.
 * Summary ends the subscription and prints the counts.
 */
#include "offline_portrait.h"

#include "city/avatar_show.h"
#include "client_game/constant_container.h"
#include "core/logger.h"
#include "engine/format.h"
#include "engine/world.h"

namespace {

constexpr int kLoggedFrames = 2;  // frames whose renders are logged line by line

void Log(const std::string& text) { Tolvane::Logger::Log("[game-client] " + text); }

}  // namespace

void PortraitLog::SetUp() { engine::SceneObject::Create("ConstantContainer").AddComponent<ConstantContainer>(); }

void PortraitLog::Frame(uint64_t frame) {
  for (Watched& w : watched_) {
    if (w.reported) continue;
    if (!w.set)
      if (engine::SceneObject* o = engine::SceneObject::FindByName(w.name))
        w.set = engine::Ref<AvatarShowSet>(o->GetComponent<AvatarShowSet>());
    AvatarShowSet* s = w.set.get();
    if (!s || !s->m_3DRoot) continue;
    w.reported = true;
    const engine::RenderTexture* t = s->texture();
    Log(engine::Format("frame {0}: {1}: texture {2} × {3}, set at height {4}", static_cast<int64_t>(frame), w.name,
                       static_cast<int64_t>(t ? t->width() : 0), static_cast<int64_t>(t ? t->height() : 0),
                       s->m_3DRoot->localPosition().y));
    // A set that has no light at this point is still reported, but lights_ then stays shorter than
    // watched_ and the renders are never watched.
    if (engine::Light* l = s->m_Light.get()) {
      lights_.emplace_back(l);
      lightNames_.push_back(l->owner().name());
    }
    // Subscribed after the sets, so the lines show the lights as the sets switched them.
    if (lights_.size() == watched_.size())
      notices_ = RenderNoticeToken::Subscribe([this](RenderNotice n, engine::Camera& c) { OnRender(n, c); });
  }
  engine::Transform* root = ConstantContainer::avatarRoot();
  const bool shown = root && root->owner().activeInTree();
  // The first sight of the root only records its state; after that a line is logged when the state
  // flips.
  if (root && !rootSeen_) {
    rootSeen_ = true;
    rootShown_ = shown;
  } else if (root && shown != rootShown_) {
    rootShown_ = shown;
    Log(engine::Format("frame {0}: avatar root {1}", static_cast<int64_t>(frame), shown ? "shown" : "hidden"));
  }
}

std::string PortraitLog::Lights() const {
  std::string out;
  for (size_t i = 0; i < lights_.size(); ++i) {
    // The names are kept apart from the refs, so a light whose ref yields null still gets its
    // entry, as off.
    const engine::Light* l = lights_[i].get();
    out += (i ? ", " : "") + lightNames_[i] + (l && l->enabled() ? " on" : " off");
  }
  return out;
}

void PortraitLog::OnRender(RenderNotice notice, engine::Camera& camera) {
  const std::string& cam = camera.owner().name();
  if (cam != "RoleCamera" && cam != "GroupCamera") return;
  if (notice == RenderNotice::BeforeRender) {
    ++renders_;
    // Only the light of the camera's own set may be on while it renders.
    for (size_t i = 0; i < lights_.size(); ++i) {
      const engine::Light* l = lights_[i].get();
      // A light belongs to the camera's set when both have the same parent transform. Either
      // mismatch counts: a foreign light on, or the set's own light off.
      const bool own = l && l->owner().transform().parent() == camera.owner().transform().parent();
      if (l && l->enabled() != own) ++strayLights_;
    }
  }
  const uint64_t frame = engine::World::Current().frameCount();
  // The limit is on frames, not lines: once a frame is taken, the later notices of that frame are
  // logged too. The counters above go on in frames that are not logged.
  if (frame != lastLoggedFrame_) {
    if (loggedFrames_ >= kLoggedFrames) return;
    ++loggedFrames_;
    lastLoggedFrame_ = frame;
  }
  const char* what = notice == RenderNotice::BeforeCull     ? "before culling"
                     : notice == RenderNotice::BeforeRender ? "before rendering"
                                                            : "after rendering";
  Log(engine::Format("frame {0}: {1} {2}: {3}", static_cast<int64_t>(frame), cam, what, Lights()));
}

void PortraitLog::Summary() {
  notices_.Reset();
  Log(engine::Format("portrait cameras rendered {0} times; another set's light was on {1} times", static_cast<int64_t>(renders_),
                     static_cast<int64_t>(strayLights_)));
}
