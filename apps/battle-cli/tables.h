#pragma once
// battle-cli's reader of table folders: tables.cpp with the config table engine, no_tables.cpp
// (an empty loader: set-ups naming a folder are refused) in builds without it.
#include "battle_headless/skill_source.h"

battle_headless::SkillTableLoader TableLoader();
