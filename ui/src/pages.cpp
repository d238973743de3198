#include "ui/pages.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "engine/world.h"
#include "ui/ui_root.h"

namespace Pellon::UI {

namespace {

struct PagesReset {
  static void Reset() { UIPage::ResetClassState(); }
};

// Page assets from the engine's built-in resources: "<dir>/<name>.prefab" names the template
// "<dir>/<name>".
class BuiltinPageAssets final : public IPageAssetSource {
 public:
  std::shared_ptr<engine::TemplateAsset> Load(const std::string& path) override {
    return engine::World::Current().resources().Load<engine::TemplateAsset>(Stem(path), engine::AssetKind::Template);
  }
  std::shared_ptr<engine::AsyncOp> LoadAsync(const std::string& path,
                                             std::function<void(std::shared_ptr<engine::TemplateAsset>)> done) override {
    auto request = engine::World::Current().resources().LoadAsync(Stem(path), engine::AssetKind::Template);
    request->OnDone([done = std::move(done)](engine::AsyncOp& op) {
      done(std::dynamic_pointer_cast<engine::TemplateAsset>(static_cast<engine::ResourceRequest&>(op).asset()));
    });
    return request;
  }

 private:
  static std::string Stem(const std::string& path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
  }
};

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void DestroyObject(engine::Ref<engine::SceneObject>& obj) {
  if (auto* go = obj.get()) engine::Destroy(*go);
  obj = {};
}

}  // namespace
ENGINE_RESET_HOOK(&PagesReset::Reset);

void AbstractPage::OnLoadComplete(UIBind* /*uiBind*/) { m_IsLoadCompleted = true; }

IPageAssetSource& UIPage::assetSource() {
  if (!s_assetSource) s_assetSource = std::make_shared<BuiltinPageAssets>();
  return *s_assetSource;
}

void UIPage::SetAssetSource(std::shared_ptr<IPageAssetSource> source) { s_assetSource = std::move(source); }

void UIPage::ResetClassState() {
  m_AllPages.clear();
  m_PageList.clear();
  s_assetSource.reset();
}

std::shared_ptr<UIPage> UIPage::self() { return std::dynamic_pointer_cast<UIPage>(shared_from_this()); }

std::shared_ptr<UIPage> UIPage::FindPage(const std::string& name) {
  for (auto& p : m_AllPages)
    if (p->m_Name == name) return p;
  return nullptr;
}

std::vector<std::shared_ptr<UIPage>> UIPage::PagesOf(UIType type) {
  auto it = m_PageList.find(type);
  return it == m_PageList.end() ? std::vector<std::shared_ptr<UIPage>>{} : it->second;
}

void UIPage::Load(const std::string& name, bool isAsync) {
  // Refused before anything is made, so no second canvas stays behind.
  if (FindPage(name)) throw std::logic_error("An item with the same key has already been added. Key: " + name);
  m_Name = name;
  m_IsAsync = isAsync;
  auto keep = self();

  auto& canvasObject = engine::SceneObject::Create(name);
  if (UIRoot* root = UIRoot::S()) canvasObject.transform().SetParent(root->panelRoot(), false);
  canvas = engine::Ref<engine::SceneObject>(&canvasObject);
  m_PageList[type].push_back(keep);
  m_AllPages.push_back(keep);

  m_BundleName = Lower(ROOT + "/" + name + ".prefab");
  if (isAsync) {
    std::weak_ptr<UIPage> weak = keep;
    m_loadOperation = assetSource().LoadAsync(m_BundleName, [weak](std::shared_ptr<engine::TemplateAsset> asset) {
      auto page = weak.lock();
      // Released (closed or torn down) before the asset arrived: never instantiated.
      if (!page || page->m_IsClose || !page->m_loadOperation) return;
      page->LoadComplete(asset);
    });
  } else {
    auto asset = assetSource().Load(m_BundleName);
    m_holdsAsset = true;
    LoadComplete(asset);
  }
  GameEventManager::RaiseEvent(GameEventTypes::OnUIPageLoad, {engine::Value(name)});
}

void UIPage::LoadComplete(const std::shared_ptr<engine::TemplateAsset>& asset) {
  auto keep = self();
  engine::SceneObject* original = asset ? asset->root() : nullptr;
  if (!original) {
    Tolvane::Logger::LogError("[UIPage] Can't load the page asset " + m_BundleName);
    m_IsClose = true;
    Unlist();
    DestroyObject(canvas);
    if (m_holdsAsset) assetSource().Release(m_BundleName);
    m_holdsAsset = false;
    m_loadOperation = nullptr;
    return;
  }
  engine::Transform* parent = canvas ? &canvas->transform() : nullptr;
  engine::Ref<engine::SceneObject> instance = engine::Instantiate(*original, parent, false);
  if (!instance) return;
  instance->transform().SetLocalPosition({0, 0, 0});
  instance->transform().SetLocalScale({1, 1, 1});
  sceneObject = instance;
  transform = engine::Ref<engine::Transform>(&instance->transform());

  auto owner = holder.lock();
  if (owner) owner->OnLoadComplete();
  InitBehavior();
  UIBind* bind = instance->GetComponent<UIBind>();
  OnLoadComplete(bind);
  for (auto subPages = m_subPages; auto& sub : subPages) sub->OnLoadComplete(bind);
  if (owner) owner->OnSubPageLoadComplete();
  // No open animation yet: the fade-in ends at once.
  OnFadeInEnd();
}

void UIPage::Unlist() {
  auto keep = self();
  auto& layer = m_PageList[type];
  layer.erase(std::remove(layer.begin(), layer.end(), keep), layer.end());
  m_AllPages.erase(std::remove(m_AllPages.begin(), m_AllPages.end(), keep), m_AllPages.end());
}

void UIPage::Close() {
  if (m_IsClose) return;
  m_IsClose = true;
  auto keep = self();
  m_AllPages.erase(std::remove(m_AllPages.begin(), m_AllPages.end(), keep), m_AllPages.end());
  // Close end (no close animation yet).
  OnFadeOutEnd();
  auto& layer = m_PageList[type];
  layer.erase(std::remove(layer.begin(), layer.end(), keep), layer.end());
  DestroyObject(sceneObject);
  transform = {};
  OnClose();
  for (auto subPages = m_subPages; auto& sub : subPages) sub->OnClose();
  DestroyObject(canvas);
  GameEventManager::RaiseEvent(GameEventTypes::OnUIPageClose, {engine::Value(m_Name)});
  if (m_holdsAsset) assetSource().Release(m_BundleName);
  m_holdsAsset = false;
  m_loadOperation = nullptr;  // cancels a completion still due
}

void UIPage::TearDownImmediately() {
  m_IsClose = true;
  DestroyObject(sceneObject);
  transform = {};
  DestroyObject(canvas);
  OnClose();
}

AbstractPagePtr UIPage::CreateSubPage(const Mevric::Type& type) {
  auto page = std::dynamic_pointer_cast<AbstractPage>(Mevric::Extend::MevricAppDomain::CreateObject(type, "Pellon.UI.AbstractPage"));
  if (!page) {
    Tolvane::Logger::LogError("[UIPage] Can't create the sub-page " + type.FullName());
    return nullptr;
  }
  m_subPages.push_back(page);
  return page;
}

void UIPage::TryCloseAll() {
  auto pages = m_AllPages;
  for (auto& page : pages) {
    if (auto owner = page->holder.lock()) owner->OnClosePage();
    else page->TearDownImmediately();
    if (!page->m_IsClose) page->TearDownImmediately();
    page->Unlist();
  }
}

void UIPage::ClearAll() {
  auto pages = m_AllPages;
  for (auto& page : pages) page->TearDownImmediately();
  m_PageList.clear();
  m_AllPages.clear();
}

}  // namespace Pellon::UI
