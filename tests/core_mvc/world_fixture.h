#pragma once
#include "engine_testing/testing.h"
#include "fixture.h"

namespace mvc_test {

// The facade raises its creation events at once only on a world's main thread.
class MvcWorldFixture : public MvcFixtureOn<engine::testing::WorldFixture> {};

}  // namespace mvc_test
