#pragma once
// The server objects' script surface: the main player and an object's properties.
#include <memory>

namespace Tolvane::Script {
class AppDomain;
}

void RegisterObjectBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
