#pragma once
// The owner of a page (a mediator). The interface sits in core, below the UI, because the MVC
// mediator implements it.
#include "core/mvc/page_holder.h"
