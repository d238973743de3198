/*
 * Gives RaiseMediatorCreated an empty body, so this definition raises no event.
 */
#include "core/mvc/facade.h"

namespace Mevric::Patterns {

void Facade::RaiseMediatorCreated() {}

}  // namespace Mevric::Patterns
