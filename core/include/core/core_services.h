#pragma once
// The core layer's state of one client: the MVC facades, models, views and controllers by key,
// the facade's data and mediator registries, the script domain and the updater. Their
// class-wide operations reach the instance installed for the thread
// (Tolvane::Current<CoreServices>), else one the current world keeps; destroying it is their
// reset. Main thread of its client.
#include "core/mvc/app_domain.h"
#include "core/mvc/controller.h"
#include "core/mvc/facade.h"
#include "core/mvc/model.h"
#include "core/mvc/view.h"
#include "core/updater.h"

namespace Tolvane {

struct CoreServices {
  Mevric::Extend::MevricAppDomain::State appDomain;
  Mevric::Core::Model::State models;
  Mevric::Core::View::State views;
  Mevric::Core::Controller::State controllers;
  Mevric::Patterns::Facade::State facades;
  Updater::State updater;
};

}  // namespace Tolvane
