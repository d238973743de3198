// battle-cli with the config table engine: the shared skill-table loader.
#include "tables.h"

#include "battle_view/skill_tables.h"

battle_headless::SkillTableLoader TableLoader() { return battle_view::SkillTableLoader(); }
