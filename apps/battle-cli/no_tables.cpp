// A battle-cli without the table engine: set-ups that name a tables folder are refused, the
// resolved ones run.
#include "tables.h"

battle_headless::SkillTableLoader TableLoader() { return nullptr; }
