/*
 * Pumps the default HTTP client in the Begin phase of the world's frame, once Ensure has added the
 * subsystem.
 */
#include "resources/http_frame_pump.h"

#include "resources/http_client.h"

namespace Tolvane {

void HttpFramePump::Ensure() {
  auto& world = engine::World::Current();
  if (!world.GetSubsystem<HttpFramePump>()) world.AddSubsystem<HttpFramePump>();
}

void HttpFramePump::OnPhase(engine::Phase phase, engine::World&) {
  if (phase == engine::Phase::Begin) HttpClient::Default()->Pump();
}

}  // namespace Tolvane
