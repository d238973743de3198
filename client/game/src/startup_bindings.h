#pragma once
// The start-up library's bindings (activity package, restart, configuration service, repair
// request, Helper's file and application calls).
#include <memory>

namespace Tolvane::Script {
class AppDomain;
}

void RegisterStartupBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
