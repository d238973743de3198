#pragma once
// The engine protocol's message classes (generated from net/proto at build time).
#include "C2S.pb.h"         // IWYU pragma: export
#include "MotionMode.pb.h"  // IWYU pragma: export
#include "Opcodes.pb.h"     // IWYU pragma: export
#include "S2C.pb.h"         // IWYU pragma: export
#include "VarList.pb.h"     // IWYU pragma: export
