#pragma once
// The script support's state of one client: the JSON writers and readers, the behaviour-tree
// settings and file manager, the spawn pools, the asset source, the translation service and the
// debug port its scripted battles log through.
// Their class-wide operations reach the instance installed for the thread
// (Tolvane::Current<ScriptServices>), else one the current world keeps; destroying it is their
// reset. Main thread of its client.
#include "battle_view/driver/battle_updater.h"
#include "client_script/platform_types.h"
#include "client_script/resource_source.h"
#include "client_script/script_support.h"
#include "client_script/text_translate_helper.h"

namespace Tolvane::Script {

struct ScriptServices {
  JsonMapper::State jsonMapper;
  JsonMapperUtil::State jsonMapperUtil;
  TreeWorkspace::State treeWorkspace;
  TreeFileManagerBase::State treeFileManagerBase;
  // After the base's state: a tree file manager it owns goes first.
  TreeFileManager::State treeFileManager;
  SpawnPools::State pools;
  ResourceSource::State resourceSource;
  TextTranslateHelper::State textTranslate;
  // Set-up records and battles asking for a debugger log through this one; it outlives the
  // client's battles, which end with its world.
  TreeDebugger treeDebugger;
};

}  // namespace Tolvane::Script
