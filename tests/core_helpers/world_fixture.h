#pragma once
// A fresh world per test (manual clock, UTC zone, per-test prefs), for the helpers that read the
// world's clock, prefs, resources or scene objects.
#include "engine_testing/testing.h"
#include "fixture.h"

class HelpersTest : public HelpersBase<engine::testing::WorldFixture> {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    this->console().Clear();
  }
};
