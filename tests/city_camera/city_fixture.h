/*
 * Builds a small city world for the camera tests and tears it down again. SetUp creates the camera
 * and the plain nodes, hands them to the movement component, fills in its limits, registers the
 * recorder and then takes one step, so that the rig starts with its wiring complete. Notices sent
 * through the facade land in a vector that the tests read back by name. Derived fixtures must call
 * this SetUp first, because their own parts use the camera and the movement it makes.
 */
#pragma once
// A main-city rig: the scene camera, its two reference poses, the ground and the work node,
// one building collider on layer 8, and a recorder of what reaches "MainCityFacade".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/main_city_camera.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "platform_tween/tween.h"
#include "tables/table_set.h"

namespace city_test {

using engine::Vector3;

struct Notice {
  std::string name;
  std::string body;
};

class NoticeRecorder final : public Mevric::Patterns::Mediator {
 public:
  // out is not owned and must outlive the mediator; the fixture passes its own vector and drops
  // the facade in TearDown, before its members are destroyed.
  explicit NoticeRecorder(std::vector<Notice>* out) : out_(out) {
    m_Notifications = {"RefreshUIScale", "HideCityBuildName", "ShowCityBuildName"};
  }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    // std::to_string writes a float body with six decimals, so 0.5 is recorded as 0.500000.
    out_->push_back({n->Name(), n->Body().Is<float>() ? std::to_string(n->Body().As<float>()) : n->Body().ToString()});
  }

 private:
  std::vector<Notice>* out_;
};

inline void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-2f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CityFixture : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    auto& camObj = engine::SceneObject::Create("CityCamera");
    camObj.SetTag("MainCamera");
    cam = &camObj.AddComponent<engine::Camera>();
    // From 100 up at 45 degrees the view meets the ground 100 further along z, at (200, 0, 100).
    original = &Node("original", {200, 100, 0}, 45);
    farMax = &Node("farMax", {450, 60, 0}, 20);
    ground = &Node("ground", {0, 0, 0}, 0);
    work = &Node("work", {0, 0, 0}, 0);
    auto& rig = engine::SceneObject::Create("CityRig");
    move = &rig.AddComponent<MainCityCameraMovement2>();
    move->m_Camera = engine::Ref<engine::Camera>(cam);
    move->originalCamera = engine::Ref<engine::SceneObject>(original);
    move->farMaxCamera = engine::Ref<engine::SceneObject>(farMax);
    move->backGroundPlane = engine::Ref<engine::SceneObject>(ground);
    move->useForMoveGO = engine::Ref<engine::SceneObject>(work);
    move->viewMin = {-100, 0, -100};
    move->viewMax = {500, 0, 500};
    move->mobile_.minDistance = 40;
    move->mobile_.maxDistance = 150;
    move->mobile_.lineX = 300;
    move->mobile_.moveBackDistance = 20;
    move->pc_.minDistance = 999;  // never read
    move->pc_.lineX = -1;
    move->curDistance = 100;
    facade = std::make_shared<Mevric::Patterns::Facade>();
    facade->Init("MainCityFacade");
    facade->RegisterMediator("CityNotices", std::make_shared<NoticeRecorder>(&notices));
    Step();  // Init, before the first frame
  }
  void TearDown() override {
    // Cores are found by name through static calls, so one left behind would still be registered
    // when the next test makes its own under the same name. The guard allows for a test that has
    // removed it already.
    if (Mevric::Patterns::Facade::HasCore("MainCityFacade")) Mevric::Patterns::Facade::RemoveCore("MainCityFacade");
    facade.reset();
    WorldFixture::TearDown();
  }
  engine::SceneObject& Node(const char* name, Vector3 pos, float pitch) {
    auto& o = engine::SceneObject::Create(name);
    o.transform().SetPosition(pos);
    o.transform().SetEulerAngles({pitch, 0, 0});
    return o;
  }
  // A building collider on layer 8 over the ground point (x, z).
  engine::SceneObject& Building(const char* name, float x, float z) {
    // Centred at y 5 and 10 high, the box stands on the ground and reaches 10 out from x and z to
    // either side.
    auto& o = engine::SceneObject::Create(name);
    o.SetLayer(8);
    o.transform().SetPosition({x, 5, z});
    o.AddComponent<engine::BoxCollider>().size = {20, 10, 20};
    return o;
  }
  // Half of a 1334 by 750 screen, in pixels.
  Vector3 Centre() const { return {667, 375, 0}; }
  Vector3 CamPos() const { return cam->transform().position(); }
  float Pitch() const { return cam->transform().eulerAngles().x; }
  Vector3 GroundUnderCentre() const { return move->GetHitWorldPos(*cam, Centre(), 0); }
  std::vector<std::string> NoticeNames() const {
    std::vector<std::string> names;
    for (const auto& n : notices) names.push_back(n.name);
    return names;
  }
  // Thirty steps make a second; the added half rounds to the nearest step, so 0.25 s gives 8
  // steps, not 7.
  void Seconds(float s) { Step(static_cast<int>(s * 30 + 0.5f)); }

  Pellon::ScopedTableSet tables;
  engine::Camera* cam = nullptr;
  engine::SceneObject *original = nullptr, *farMax = nullptr, *ground = nullptr, *work = nullptr;
  MainCityCameraMovement2* move = nullptr;
  std::shared_ptr<Mevric::Patterns::Facade> facade;
  std::vector<Notice> notices;
};

}  // namespace city_test
