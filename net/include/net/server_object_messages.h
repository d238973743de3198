#pragma once
// The server-engine messages the object layer applies: the list lives beside the event ids it
// numbers.
#include "core/server_object_messages.h"
