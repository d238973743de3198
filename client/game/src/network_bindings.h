#pragma once
// The network front's bindings (connection, login, roles, custom messages, server clock, the
// server objects and server messages the login flow reads).
#include <memory>

namespace Tolvane::Script {
class AppDomain;
}

void RegisterNetworkBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
