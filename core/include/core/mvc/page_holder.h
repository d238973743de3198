#pragma once
// The owner of a UI page. Declared here, below the UI, because the MVC mediator implements it;
// the UI's pages call it.
namespace Pellon::UI {

class IPageHolder {
 public:
  virtual ~IPageHolder() = default;
  // The page asks its owner to close it.
  virtual void OnClosePage() = 0;
  // The page asset has been instantiated.
  virtual void OnLoadComplete() = 0;
  // The page and its sub-pages have received their load hook.
  virtual void OnSubPageLoadComplete() = 0;
};

}  // namespace Pellon::UI
