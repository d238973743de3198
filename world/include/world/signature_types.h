#pragma once
// Types that the script bridge names in registered delegate signatures; the world map fills
// them in.
#include "world/smooth_producer.h"

struct GridCoord;
