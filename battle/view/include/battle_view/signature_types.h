#pragma once
// Types that the script bridge names in registered delegate signatures; this subsystem fills
// them in.
#include "battle_view/rpg_army_group.h"

// Unit views of a hero and of a wall.
class HeroUnit;
class WallUnit;
