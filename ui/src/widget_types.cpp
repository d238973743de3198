/*
 * Registers the widget component types, mostly through one call per group, and keeps the callback
 * for ButtonClickTest. That callback lives in a slot of the current world, so client worlds do not
 * share it.
 */
#include "ui/widget_types.h"

#include <functional>
#include <string>

#include "core/world_owned.h"
#include "engine/type_registry.h"

#include "ui/badges.h"
#include "ui/custom_graphics.h"
#include "ui/guide_mask.h"
#include "ui/indicator.h"
#include "ui/layout_links.h"
#include "ui/native_edit_box.h"
#include "ui/small_components.h"
#include "ui/tabs.h"
#include "ui/tools.h"
#include "ui/widgets.h"

void RegisterWidgetTypes(engine::TypeRegistry& registry) {
  RegisterTabTypes(registry);
  RegisterCustomGraphicTypes(registry);
  RegisterBadgeTypes(registry);
  RegisterIndicatorTypes(registry);
  RegisterGuideMaskTypes(registry);
  RegisterSmallComponentTypes(registry);
  RegisterLayoutLinkTypes(registry);
  RegisterBlankAreaTypes(registry);
  registry.Add<Tolvane::NativeEditBox>();
  RegisterToolTypes(registry);
  registry.Add<ButtonClickTest>();
}

namespace {
struct ButtonClickTestAction {
  std::function<void(ButtonClickTest::TestType, const std::string&)> action;
};
}  // namespace

// Returns the slot itself, so callers set the callback by assigning to it. It starts empty, and
// calling an empty std::function throws, so test it first.
std::function<void(ButtonClickTest::TestType, const std::string&)>& ButtonClickTest::action() {
  return Tolvane::CurrentOrWorld<ButtonClickTestAction>().action;
}

void ButtonClickTest::Describe(engine::TypeBuilder<ButtonClickTest>& t) {
  t.Field("type", &ButtonClickTest::testType).Field("args", &ButtonClickTest::args).Method("DoAction", &ButtonClickTest::DoAction);
}
