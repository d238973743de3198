#include "city/stage_manager.h"
