#include "world/world_ui.h"

#include "engine/world.h"

namespace {
struct WorldUiReset {
  static void Reset() { WorldUIFacade::ClearInstance(); }
};
}  // namespace
ENGINE_RESET_HOOK(&WorldUiReset::Reset);

std::shared_ptr<WorldUIFacade> WorldUIFacade::Instance() {
  if (!s_instance) {
    auto facade = std::make_shared<WorldUIFacade>();
    s_instance = facade;
    facade->Init(NAME);
  }
  return s_instance;
}

void WorldUIFacade::InitializeFacade() {
  Facade::InitializeFacade();
  RegisterProxy(WorldUIProxy::NAME, std::make_shared<WorldUIProxy>());
  SetMediatorType("WorldUIMediator", MediatorType::Permanent, "");
  BindMediator("WorldUIMediator", Mevric::Type::Of<WorldUIMediator>("WorldUIMediator"));
  CreateMediator("WorldUIMediator", {});
}
