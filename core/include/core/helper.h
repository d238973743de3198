#pragma once
// Helper, the class-wide utility front of compiled code and the scripts, by family.
#include "core/helper_collections.h"  // argument arrays, call texts, lists
#include "core/helper_format.h"       // display texts
#include "core/helper_geometry.h"     // distances, headings, angles
#include "core/helper_parse.h"        // table cells and strings
#include "core/helper_scene.h"        // scene objects and transforms
