/*
 * Checks the data side of rendering: materials and when renderers copy them, shader lookup,
 * property blocks, mesh triangle lists, collider bounds and particle clocks. Nearly everything is
 * set and read back directly; the particle test alone steps frames, because its clocks advance
 * with them. Many checks compare pointers, since whether two renderers share a material, or
 * whether a buffer was kept, shows in identity and not in values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Material;
using engine::Renderer;
using engine::SceneObject;
using engine::Shaders;
using engine::Vector3;

class RenderTest : public engine::testing::WorldFixture {};

TEST_F(RenderTest, OwnMaterialIsCopiedOnFirstAccessOnly) {
  auto diffuse = Shaders::Add("Mobile/Diffuse");
  auto shared = std::make_shared<Material>(diffuse, "stone");
  shared->SetColor("_Color", {1, 0, 0, 1});
  shared->EnableKeyword("FOG_ON");
  auto& a = SceneObject::Create("a").AddComponent<Renderer>();
  auto& b = SceneObject::Create("b").AddComponent<Renderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);

  // The first access clones the shared material and puts the clone into the renderer's slot, so
  // sharedMaterial() returns the clone from then on as well.
  auto own = a.material();
  ASSERT_TRUE(own);
  EXPECT_NE(own, shared);
  EXPECT_EQ(a.material(), own);  // the same copy from then on
  EXPECT_EQ(a.sharedMaterial(), own);
  EXPECT_TRUE(a.HasOwnMaterial(0));
  EXPECT_EQ(own->shader(), diffuse);
  EXPECT_EQ(own->GetColor("_Color"), engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(own->IsKeywordEnabled("FOG_ON"));
  // The copy starts with the original's shader, colour and keyword, but later writes stay in the
  // copy. Were the two still linked, b would change colour too.
  own->SetColor("_Color", {0, 1, 0, 1});
  own->SetRenderQueue(engine::RenderQueue::kTransparent);
  EXPECT_EQ(shared->GetColor("_Color"), engine::Color(1, 0, 0, 1));  // other users untouched
  EXPECT_EQ(shared->renderQueue(), engine::RenderQueue::kGeometry);
  EXPECT_EQ(b.sharedMaterial(), shared);
  EXPECT_FALSE(b.HasOwnMaterial(0));

  // Assigning a shared material again drops the copy; the next access copies anew.
  a.SetSharedMaterial(shared);
  EXPECT_FALSE(a.HasOwnMaterial(0));
  // The test still holds the earlier copy, so a fresh one cannot land at the same address and the
  // comparison is meaningful.
  auto again = a.material();
  EXPECT_NE(again, own);
  EXPECT_NE(again, shared);

  // Every slot, empty ones staying empty.
  auto& multi = SceneObject::Create("multi").AddComponent<Renderer>();
  // The same material fills two slots, yet each slot gets its own copy. The null slot stays null,
  // so callers of materials() must expect gaps.
  multi.SetSharedMaterials({shared, nullptr, shared});
  auto mats = multi.materials();
  ASSERT_EQ(mats.size(), 3u);
  EXPECT_TRUE(mats[0] && mats[2]);
  EXPECT_EQ(mats[1], nullptr);
  EXPECT_NE(mats[0], mats[2]);  // one copy per slot
  EXPECT_EQ(SceneObject::Create("bare").AddComponent<Renderer>().material(), nullptr);
}

TEST_F(RenderTest, CopiesOfObjectsShareMaterialsUntilTheyTakeTheirOwn) {
  auto shared = std::make_shared<Material>(Shaders::Add("Unlit"));
  SceneObject& original = SceneObject::Create("o");
  auto& r = original.AddComponent<Renderer>();
  r.SetSharedMaterial(shared);
  r.sortingOrder = 4;
  auto copy = engine::Instantiate(original);
  auto* cr = copy->GetComponent<Renderer>();
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->sharedMaterial(), shared);
  EXPECT_EQ(cr->sortingOrder, 4);
  // The clone's renderer takes its own copy here; the check after it shows that the original
  // object still uses the shared material.
  EXPECT_NE(cr->material(), shared);
  EXPECT_EQ(r.sharedMaterial(), shared);
}

TEST_F(RenderTest, QueuesShadersAndProperties) {
  EXPECT_EQ(Shaders::Find("Missing/Shader"), nullptr);
  auto ui = Shaders::Add("UI/Default", engine::RenderQueue::kTransparent);
  // The second call returns the existing shader and ignores the queue of 1; the first case below,
  // which reads 3000, depends on that.
  EXPECT_EQ(Shaders::Add("UI/Default", 1), ui);  // one shader per name, its queue kept
  EXPECT_EQ(Shaders::Find("UI/Default"), ui);

  struct Case {
    int set;
    int expect;
  };
  // Setting -1 hands the choice back to the shader, whose queue is 3000 here. Other values are
  // clamped to 0 through 5000, so -5 gives 0 and 9000 gives 5000. The closing -1 shows that an
  // override can be taken back after a clamped value.
  const Case cases[] = {{-1, 3000}, {2450, 2450}, {0, 0}, {-5, 0}, {9000, 5000}, {-1, 3000}};
  Material m(ui);
  for (const Case& c : cases) {
    m.SetRenderQueue(c.set);
    EXPECT_EQ(m.renderQueue(), c.expect) << "set " << c.set;
  }
  EXPECT_EQ(Material(nullptr).renderQueue(), engine::RenderQueue::kGeometry);

  m.SetShader(nullptr);  // refused
  EXPECT_EQ(m.shader(), ui);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Material]"));

  m.SetFloat("_Cutoff", 0.5f);
  EXPECT_EQ(m.GetFloat("_Cutoff"), 0.5f);
  EXPECT_EQ(m.GetColor("_Cutoff", {1, 1, 1, 1}), engine::Color(1, 1, 1, 1));  // another kind: the default
  // Writing a vector under the name replaces the float, so the float read that follows falls back
  // to its default of -1.
  m.SetVector("_Cutoff", {1, 2, 3, 4});                                         // one kind per name
  EXPECT_EQ(m.GetFloat("_Cutoff", -1), -1);
  EXPECT_EQ(m.GetVector("_Cutoff"), engine::Vector4(1, 2, 3, 4));
  EXPECT_FALSE(m.HasProperty("_MainTex"));
  // Keywords form a set: enabling one twice stores it once, so a single disable removes it.
  // Disabling one that is not there changes nothing.
  m.EnableKeyword("A");
  m.EnableKeyword("A");
  m.DisableKeyword("B");
  EXPECT_EQ(m.keywords().size(), 1u);
  m.DisableKeyword("A");
  EXPECT_FALSE(m.IsKeywordEnabled("A"));
}

TEST_F(RenderTest, ShaderNamesGoWithTheWorld) {
  auto s = Shaders::Add("Transient");
  // The test still holds the shader in s, yet the lookup fails: names live in the world's table
  // and are dropped with it, whoever keeps the shader itself.
  Restart();
  EXPECT_EQ(Shaders::Find("Transient"), nullptr);
}

TEST_F(RenderTest, ColliderBoundsFollowTheTransform) {
  SceneObject& o = SceneObject::Create("body");
  o.transform().SetPosition({10, 0, 0});
  o.transform().SetLocalScale({2, 2, 2});
  auto& box = o.AddComponent<engine::BoxCollider>();
  // Centre and size are in local units. With scale 2 and position x 10 the centre lands at x 12,
  // and the half size (0.5, 1, 1.5) doubles to (1, 2, 3), which gives x 11 to 13, y -2 to 2 and z
  // -3 to 3.
  box.center = {1, 0, 0};
  box.size = {1, 2, 3};
  auto& ball = o.AddComponent<engine::SphereCollider>();
  ball.radius = 1;
  auto& capsule = o.AddComponent<engine::CapsuleCollider>();
  capsule.direction = engine::CapsuleCollider::X;
  capsule.radius = 0.5f;
  // The height is the full length along the chosen axis, caps included: 3 scaled by 2 is 6, so x
  // runs from 7 to 13, while the radius of 0.5 becomes 1 across.
  capsule.height = 3;

  struct Case {
    const engine::Collider* collider;
    Vector3 min, max;
  };
  const Case cases[] = {
      {&box, {11, -2, -3}, {13, 2, 3}},
      {&ball, {8, -2, -2}, {12, 2, 2}},
      {&capsule, {7, -1, -1}, {13, 1, 1}},
  };
  for (const Case& c : cases) {
    engine::Bounds b = c.collider->bounds();
    EXPECT_TRUE(engine::ApproxEqual(b.min(), c.min) && engine::ApproxEqual(b.max(), c.max))
        << c.collider->type().fullName << " " << b.ToString();
  }
  // A quarter turn about y swaps the box's x and z extents.
  o.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  engine::Bounds b = box.bounds();
  // The scaled size was (2, 4, 6). The comparison is approximate because the rotation brings
  // rounding.
  EXPECT_TRUE(engine::ApproxEqual(b.size(), Vector3(6, 4, 2))) << b.ToString();
  EXPECT_FALSE(box.trigger);
  EXPECT_NE(world().types().Find("engine.BoxCollider"), nullptr);
  EXPECT_EQ(o.AddComponentByName("engine.Collider"), nullptr);  // abstract
}

}  // namespace

namespace {

TEST_F(RenderTest, PropertyBlocksKeepKindsAndSlotsAndMeshesRefuseBadTriangles) {
  using engine::MaterialPropertyBlock;
  using engine::ShaderIds;
  // An id stands for a name: the same name gives the same id, so ids can be looked up once and
  // reused for each write.
  EXPECT_EQ(ShaderIds::Of("_Frame"), ShaderIds::Of("_Frame"));
  EXPECT_NE(ShaderIds::Of("_Frame"), ShaderIds::Of("_Data"));

  MaterialPropertyBlock b;
  const int f = ShaderIds::Of("_Frame"), r = ShaderIds::Of("_RowOffset"), d = ShaderIds::Of("_Data");
  b.SetFloat(f, 3);
  b.SetInt(r, 7);
  b.SetTexture(d, engine::Texture2D::Create("t", 2, 2));
  EXPECT_EQ(b.GetFloat(f), 3);
  EXPECT_EQ(b.GetInt(f, -1), -1);  // another kind reads the default
  EXPECT_EQ(b.GetInt(r), 7);
  EXPECT_EQ(b.GetTexture(d)->name(), "t");
  // Remembers where the entries are stored; an unchanged address after the next write shows that
  // nothing was reallocated.
  const auto* first = b.entries().data();
  b.SetFloat(f, 4);  // the per-frame path: same slot, no growth
  EXPECT_EQ(b.entries().size(), 3u);
  EXPECT_EQ(b.entries().data(), first);
  b.SetInt(f, 5);  // a kind change replaces the value in place
  EXPECT_EQ(b.GetInt(f), 5);
  EXPECT_EQ(b.GetFloat(f, -1), -1);

  auto& go = SceneObject::Create("m");
  auto& filter = go.AddComponent<engine::MeshFilter>();
  auto& mr = go.AddComponent<engine::MeshRenderer>();
  // The renderer holds no mesh of its own but reads the one in the MeshFilter on its object, which
  // is still empty.
  EXPECT_EQ(mr.mesh(), nullptr);
  auto mesh = std::make_shared<engine::Mesh>("quad");
  // Vertices go in before triangles, because indices are checked against the vertices present at
  // the time of the call. Four vertices allow indices 0 to 3.
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  EXPECT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}));
  EXPECT_FALSE(mesh->SetTriangles({0, 1}));        // not whole triangles
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 4}, 1));  // index past the vertices
  EXPECT_FALSE(mesh->SetTriangles({0, 1, -1}, 1));
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 2, 3, 2, INT32_MIN}, 1));  // wraps to no valid index
  EXPECT_FALSE(mesh->SetTriangles({INT32_MAX, 0, 1}, 1));
  // Without vertices even index 0 is out of range, while an empty list is accepted.
  EXPECT_FALSE(engine::Mesh("empty").SetTriangles({0, 0, 0}));
  EXPECT_TRUE(engine::Mesh("empty").SetTriangles({}));
  // The refused calls left no trace: sub-mesh 1 was not created, and sub-mesh 0 still has the six
  // indices of the first call.
  ASSERT_EQ(mesh->subMeshes().size(), 1u);
  EXPECT_EQ(mesh->subMeshes()[0].size(), 6u);
  mesh->RecalculateBounds();
  EXPECT_EQ(mesh->bounds().max(), engine::Vector3(1, 1, 0));
  // A mesh refilled in place keeps its lists' storage across Clear, and copies are checked too.
  const int32_t* storage = mesh->subMeshes()[0].data();
  mesh->Clear();
  EXPECT_TRUE(mesh->subMeshes().empty());
  EXPECT_EQ(mesh->bounds().size(), engine::Vector3(0, 0, 0));
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  EXPECT_FALSE(mesh->CopyTriangles({0, 1, 3}));
  // Three indices fit into the storage that held six, so the list keeps its address. The pointer
  // is compared, never read through.
  EXPECT_TRUE(mesh->CopyTriangles({0, 1, 2}));
  EXPECT_EQ(mesh->subMeshes()[0].data(), storage);
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  EXPECT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}));
  filter.SetMesh(mesh);
  EXPECT_EQ(mr.mesh(), mesh);

  EXPECT_FALSE(mr.HasPropertyBlock());
  mr.SetPropertyBlock(b);
  MaterialPropertyBlock out;
  mr.GetPropertyBlock(out);
  EXPECT_EQ(out.GetInt(r), 7);
  EXPECT_EQ(mr.propertyBlockWrites(), 1u);
  auto copy = engine::Instantiate(go);
  auto* copied = copy->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(copied, nullptr);
  // The clone has its own filter, but both filters refer to the same mesh.
  EXPECT_EQ(copied->mesh(), mesh);
  // Setting an empty block is the way to remove one.
  mr.SetPropertyBlock(MaterialPropertyBlock());
  EXPECT_FALSE(mr.HasPropertyBlock());
}

}  // namespace

namespace {

// Systems and trails leaving the world's particle list in any order, new ones taking their
// places, and the clocks of the rest going on: each advances once a frame while it plays.
TEST_F(RenderTest, ParticleClocksGoOnAsSystemsComeAndGo) {
  std::vector<engine::ParticleSystem*> systems;
  std::vector<SceneObject*> owners;
  for (int i = 0; i < 200; ++i) {
    auto& o = SceneObject::Create("p" + std::to_string(i));
    // The vectors are never compacted, so an index keeps naming the same system. Entries of
    // destroyed objects dangle; the loops below therefore touch odd indices alone once the even
    // ones are gone.
    systems.push_back(&o.AddComponent<engine::ParticleSystem>());
    // Trails go on 0, 50, 100, 150 and 199. The first four leave with the even objects; 199 stays
    // to the end so that its points can be counted.
    if (i % 50 == 0 || i == 199) o.AddComponent<engine::TrailRenderer>();
    owners.push_back(&o);
  }
  Step();
  // Every other one goes, first from the back, then from the front, with no frame between.
  for (int i = 198; i >= 100; i -= 2) engine::DestroyNow(*owners[static_cast<size_t>(i)]);
  for (int i = 0; i < 100; i += 2) engine::DestroyNow(*owners[static_cast<size_t>(i)]);
  auto& late = SceneObject::Create("late").AddComponent<engine::ParticleSystem>();
  Step(3);
  // One frame before the removals and three after make four, at 30 frames a second. The late
  // system missed the first and stands at three.
  for (int i = 1; i < 200; i += 2) EXPECT_NEAR(systems[static_cast<size_t>(i)]->time(), 4.0f / 30, 1e-4) << i;
  EXPECT_NEAR(late.time(), 3.0f / 30, 1e-4);
  // More goes than stays, without a frame to close the holes, and more come.
  for (int i = 1; i < 199; i += 2) engine::DestroyNow(*owners[static_cast<size_t>(i)]);
  std::vector<engine::ParticleSystem*> fresh;
  // Only 199 and "late" are left when these 300 arrive, so the list shrinks and grows again before
  // the next frame runs.
  for (int i = 0; i < 300; ++i) fresh.push_back(&SceneObject::Create("f").AddComponent<engine::ParticleSystem>());
  Step();
  // Each clock shows the frames its system lived through: five for 199, four for "late", one for
  // the fresh ones. A system skipped or advanced twice while the list was rearranged would be off
  // by 1/30.
  EXPECT_NEAR(systems[199]->time(), 5.0f / 30, 1e-4);
  EXPECT_NEAR(late.time(), 4.0f / 30, 1e-4);
  for (auto* p : fresh) EXPECT_NEAR(p->time(), 1.0f / 30, 1e-4);
  EXPECT_EQ(owners[199]->GetComponent<engine::TrailRenderer>()->points().size(), 5u) << "a point a frame";
}

}  // namespace
