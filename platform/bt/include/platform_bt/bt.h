#pragma once
// The behaviour-tree runtime (see platform/bt/README.md for the tree format and node rules).
#include "platform_bt/agent.h"
#include "platform_bt/file_manager.h"
#include "platform_bt/registry.h"
#include "platform_bt/value.h"
#include "platform_bt/workspace.h"
