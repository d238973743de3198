#pragma once
// A stepped world with a player grid (tagged "PlayerGrids") of the default 12 x 20 cells of
// 2.5 x 2 at the origin, its cell and marker templates, and a "BattleFacade" that writes down
// the deployment notifications ("Name" or "Name:body").
#include <memory>
#include <string>
#include <vector>

#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/rpg_army_group.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace deploy_test {

class NoticeRecorder final : public Mevric::Patterns::Mediator {
 public:
  explicit NoticeRecorder(std::vector<std::string>& out) : out_(out) {
    m_Notifications = {"OnArmyGroupSelect", "WithdrawArmyGroup", "PresetGroupPosChange", "ArenaDragWithDrawAll", "ShowDeploy"};
  }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    std::string line = n->Name();
    const engine::Value& b = n->Body();
    if (const auto* ref = b.TryGet<engine::Ref<engine::EngineObject>>()) {
      if (auto* g = dynamic_cast<RpgArmyGroup*>(ref->get())) line += ":" + std::to_string(g->id);
    } else if (const bool* flag = b.TryGet<bool>()) {
      line += *flag ? ":true" : ":false";
    }
    out_.push_back(line);
  }

 private:
  std::vector<std::string>& out_;
};

class DeployFixture : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    facade_ = std::make_shared<Mevric::Patterns::Facade>();
    facade_->Init("BattleFacade");
    facade_->RegisterMediator("DeployNotices", std::make_shared<NoticeRecorder>(notices));
    gridObj = &engine::SceneObject::Create("PlayerGrids");
    gridObj->SetTag("PlayerGrids");
    grid = &gridObj->AddComponent<RpgDeployGridGroup>();
    grid->gridPrefab = MakeTemplate<RpgDeployGrid>("Cell");
    grid->selectedPrefab = MakeTemplate<RpgDeploySelectGrid>("Marker");
    grid->Create();
  }
  void TearDown() override {
    if (Mevric::Patterns::Facade::HasCore("BattleFacade")) Mevric::Patterns::Facade::RemoveCore("BattleFacade");
    WorldFixture::TearDown();
  }
  // An inactive object carrying T (and a renderer), as a scene keeps its templates.
  template <class T>
  engine::SceneObject* MakeTemplate(const std::string& name) {
    auto& o = engine::SceneObject::Create(name);
    o.AddComponent<T>();
    o.template AddComponent<engine::MeshRenderer>();
    o.SetActive(false);
    return &o;
  }
  static std::string Origin(const GridList* list) {
    if (!list) return "none";
    if (list->empty()) return "empty";
    return std::to_string((*list)[0]->row) + "," + std::to_string((*list)[0]->column) + " x" + std::to_string(list->size());
  }
  // A player group of rows x columns at (row, column), its cells taken.
  RpgArmyGroup& PlaceGroup(int32_t id, int32_t rows, int32_t columns, int32_t row, int32_t column) {
    RpgArmyGroup& g = *RpgArmyGroup::Create();
    g.InitPlayerGroup();
    g.id = id;
    g.rect.rowNum = g.tempRect.rowNum = rows;
    g.rect.columnNum = g.tempRect.columnNum = columns;
    g.m_HalfWidth = grid->gridWidth * static_cast<float>(columns) / 2;
    g.m_HalfHeight = grid->gridHeight * static_cast<float>(rows) / 2;
    g.FitCollider();
    g.SetPos(row, column);
    g.Init(grid->FindSpecialGrid(row, column, rows, columns));
    return g;
  }

  engine::SceneObject* gridObj = nullptr;
  RpgDeployGridGroup* grid = nullptr;
  std::vector<std::string> notices;

 private:
  std::shared_ptr<Mevric::Patterns::Facade> facade_;
};

}  // namespace deploy_test
