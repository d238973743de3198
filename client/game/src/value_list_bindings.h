#pragma once
// The value lists' script surface: boxed lists with their readers, writers and wrapper, the
// protocol's typed lists, the answers that carry them, and the server clock's dates.
#include <memory>

namespace Tolvane::Script {
class AppDomain;
}

void RegisterValueListBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain);
