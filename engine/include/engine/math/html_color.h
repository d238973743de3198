#pragma once
// HTML colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case) and
// the basic colour names (red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia,
// white, silver, grey, gray, black, orange, brown, maroon, green, olive, navy, teal, aqua,
// magenta). A missing alpha is opaque.
#include <string_view>

#include "engine/math/color.h"

namespace engine {

// False (and `out` untouched) when the text is none of the forms above.
bool TryParseHtmlColor(std::string_view text, Color& out);

}  // namespace engine
