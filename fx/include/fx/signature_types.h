#pragma once
// Types that the script bridge names in registered delegate signatures; this subsystem fills
// them in.
#include "fx/effect_manager.h"  // EffectObject
