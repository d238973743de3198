#pragma once
// The skill rows of a set-up's tables folder (Skill.txt, Buff.txt, SkillValueType.txt), read
// with the config table engine: the loader battle-cli and the client's battles share.
#include "battle_headless/skill_source.h"

namespace battle_view {

battle_headless::SkillTableLoader SkillTableLoader();

}  // namespace battle_view
