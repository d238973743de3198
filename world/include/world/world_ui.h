#pragma once
// The world overlay's MVC unit (least form: the facade, its proxy and its permanent mediator).
#include <memory>
#include <string>

#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "core/mvc/proxy.h"

class WorldUIProxy : public Mevric::Patterns::Proxy {
 public:
  static inline const std::string NAME = "WorldUIProxy";
};

class WorldUIMediator : public Mevric::Patterns::Mediator {
 public:
  WorldUIMediator() { m_Notifications = {"CreateBubbleWorldUI", "RemoveBubbleWorldUI", "CreateBubbleMainPlayer"}; }
};

class WorldUIFacade : public Mevric::Patterns::Facade {
 public:
  static inline const std::string NAME = "WorldUIFacade";

  // Made on first use and registered as "WorldUIFacade" (made here rather than in the
  // constructor: registering needs the shared owner, which a constructor does not have yet).
  static std::shared_ptr<WorldUIFacade> Instance();
  // The class-wide Clear: forgets the instance, so that the next use makes a new one. (C++
  // cannot give a class-wide and an instance operation one name and signature; the instance
  // Clear of the facade keeps the name.)
  static void ClearInstance() { s_instance.reset(); }

 protected:
  // The base set-up, then proxy "WorldUIProxy", "WorldUIMediator" made Permanent (no ignore
  // name), bound to its compiled class and created.
  void InitializeFacade() override;

 private:
  static inline std::shared_ptr<WorldUIFacade> s_instance;
};
