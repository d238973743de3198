#pragma once
// The scene entities' script surface: look-ups through the entity manager and an entity's
// identity, server object, place and state.
#include <memory>

namespace Tolvane::Script {
class AppDomain;
}

void RegisterEntityBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
