#pragma once
#include "engine_testing/testing.h"
#include "fixture.h"

namespace tables_test {

// For the tests that watch the table events (raised at once only on a world's main thread) or
// use the world's random numbers, settings or scene objects.
class WorldTableFixture : public TableFixtureOn<engine::testing::WorldFixture> {};

}  // namespace tables_test
