#include "ui/pages.h"

#include <algorithm>
#include <cctype>
#include <bitset>
#include <stdexcept>

#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/mvc/app_domain.h"
#include "engine/event_system.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/ui_graphics.h"
#include "core/world_owned.h"
#include "engine/world.h"
#include "ui/page_player.h"
#include "ui/ui_root.h"

namespace Pellon::UI {

namespace {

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

void AbstractPage::OnLoadComplete(UIBind* /*uiBind*/) { m_IsLoadCompleted = true; }

UIMode::UIMode(int32_t value) : m_value(value) {
  if ((value & 0x7fffffff) == 0) {
    std::string bits = std::bitset<32>(static_cast<uint32_t>(value)).to_string();
    bits.erase(0, std::min(bits.find('1'), bits.size() - 1));
    throw std::logic_error(bits + " UIMode设置错误,必须是UIMode开关,如: Mode.DoNothing 或者 UIMode.CloseSameType | UIMode.CanntClose");
  }
}

IPageAssetSource& UIPage::assetSource() {
  if (!Registry().assetSource) Registry().assetSource = std::make_shared<BuiltinPageAssets>();
  return *Registry().assetSource;
}

void UIPage::SetAssetSource(std::shared_ptr<IPageAssetSource> source) { Registry().assetSource = std::move(source); }

PageRegistry& UIPage::Registry() { return Tolvane::CurrentOrWorld<PageRegistry>(); }

std::shared_ptr<UIPage> UIPage::self() { return std::dynamic_pointer_cast<UIPage>(shared_from_this()); }

std::shared_ptr<UIPage> UIPage::FindPage(const std::string& name) {
  for (auto& p : Registry().allPages)
    if (p->m_Name == name) return p;
  return nullptr;
}

std::vector<std::shared_ptr<UIPage>> UIPage::PagesOf(UIType type) {
  auto it = Registry().pageList.find(type);
  return it == Registry().pageList.end() ? std::vector<std::shared_ptr<UIPage>>{} : it->second;
}

std::vector<std::shared_ptr<UIPage>>& UIPage::GetSameTypePages() { return Registry().pageList[type]; }

engine::Canvas* UIPage::pageCanvas() const { return canvas ? canvas->GetComponent<engine::Canvas>() : nullptr; }

int UIPage::sortingOrder() const {
  engine::Canvas* c = pageCanvas();
  return c ? c->sortingOrder : 0;
}

::UIRoot* UIPage::Init() {
  if (::UIRoot* root = ::UIRoot::S()) return root;
  auto asset = engine::World::Current().resources().Load<engine::TemplateAsset>("UI/UIRoot", engine::AssetKind::Template);
  if (asset && asset->root()) engine::Instantiate(*asset->root());
  ::UIRoot* root = ::UIRoot::S();
  if (!root) Tolvane::Logger::LogError("[UIPage] No UI root, and the built-in UI/UIRoot has none");
  return root;
}

int UIPage::NextOrder() const {
  int top = 0;
  auto it = Registry().pageList.find(type);
  if (it != Registry().pageList.end())
    for (const auto& p : it->second)
      if (!p->m_IsClose && p->sortingOrder() > top) top = p->sortingOrder();
  if (top <= 0) top = static_cast<int>(type) * ORDER_RANGE;
  return top + ORDER_STEP;
}

void UIPage::Load(const std::string& name, bool isAsync) {
  // Refused before anything is made, so no second canvas with a blocker stays behind.
  if (FindPage(name)) throw std::logic_error("An item with the same key has already been added. Key: " + name);
  m_Name = name;
  m_IsAsync = isAsync;
  auto keep = self();
  ::UIRoot* root = Init();

  engine::Transform* parent = root ? (type == UIType::Guide ? root->guideRoot() : root->panelRoot()) : nullptr;
  engine::SceneObject* canvasObject = nullptr;
  if (engine::Canvas* templ = root ? root->m_TemplatePageCanvas.get() : nullptr) {
    canvasObject = engine::Instantiate(templ->owner(), parent, false).get();
  }
  if (!canvasObject) {
    canvasObject = &engine::SceneObject::CreateWithRect(name);
    if (parent) canvasObject->transform().SetParent(parent, false);
    if (auto* rt = canvasObject->rectTransform()) {
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, 1});
      rt->SetSizeDelta({0, 0});
      rt->SetAnchoredPosition({0, 0});
    }
    canvasObject->AddComponent<engine::Canvas>();
    canvasObject->AddComponent<engine::GraphicRayCaster>();
  }
  canvasObject->SetName(name);
  canvas = engine::Ref<engine::SceneObject>(canvasObject);
  // Nothing below can be touched while the page loads and opens.
  if (!canvasObject->GetComponent<engine::CanvasRenderer>()) canvasObject->AddComponent<engine::CanvasRenderer>();
  m_TouchArea = engine::Ref<engine::Component>(&canvasObject->AddComponent<Pellon::TouchArea>());
  canvasObject->SetActive(true);

  int order = NextOrder();
  if (engine::Canvas* c = pageCanvas()) {
    c->renderMode = engine::RenderMode::ScreenSpaceCamera;
    if (root) c->worldCamera = root->m_UICamera;
    c->overrideSorting = true;
    c->sortingOrder = order;
  }
  // The orders keep growing with the pages of a layer; past the band they sort above the next layer.
  if (order >= (static_cast<int>(type) + 1) * ORDER_RANGE)
    Tolvane::Logger::LogWarning(engine::Format("[UIPage] {0} sorts at {1}, beyond the band of layer {2} ({3} to {4})", name,
                                               order, static_cast<int>(type), static_cast<int>(type) * ORDER_RANGE,
                                               (static_cast<int>(type) + 1) * ORDER_RANGE - 1));
  Registry().pageList[type].push_back(keep);
  Registry().allPages.push_back(keep);
  UpdateMask();
  if (root)
    if (engine::Camera* cam = root->uiCamera()) cam->RenderNow();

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
  if (m_closeAfterLoadEvent) {
    m_closeAfterLoadEvent = false;
    GameEventManager::RaiseEvent(GameEventTypes::OnUIPageClose, {engine::Value(name)});
  }
}

void UIPage::LoadComplete(const std::shared_ptr<engine::TemplateAsset>& asset) {
  auto keep = self();
  engine::SceneObject* original = asset ? asset->root() : nullptr;
  engine::Transform* parent = canvas ? &canvas->transform() : nullptr;
  engine::Ref<engine::SceneObject> instance = original ? engine::Instantiate(*original, parent, false) : nullptr;
  if (!instance) {
    // Nothing to show: the page goes as if closed, so its blocker never stays on screen.
    Tolvane::Logger::LogError("[UIPage] Can't load the page asset " + m_BundleName);
    m_IsClose = true;
    Unlist();
    m_TouchArea = {};
    DestroyObject(canvas);
    UpdateMask();
    if (m_holdsAsset) assetSource().Release(m_BundleName);
    m_holdsAsset = false;
    m_loadOperation = nullptr;
    // A synchronous load raises its close after its open event (Load does it).
    if (m_IsAsync) GameEventManager::RaiseEvent(GameEventTypes::OnUIPageClose, {engine::Value(m_Name)});
    else m_closeAfterLoadEvent = true;
    return;
  }
  instance->transform().SetLocalPosition({0, 0, 0});
  instance->transform().SetLocalScale({1, 1, 1});
  sceneObject = instance;
  transform = engine::Ref<engine::Transform>(&instance->transform());
  PagePlayer = engine::Ref<::UIPagePlayer>(instance->GetComponent<::UIPagePlayer>());

  if (auto* nest = instance->GetComponent<NestCanvas>()) {
    if (engine::Canvas* c = pageCanvas()) c->additionalShaderChannels = nest->additionalShaderChannels;
    engine::GraphicRayCaster* caster = canvas ? canvas->GetComponent<engine::GraphicRayCaster>() : nullptr;
    if (caster) {
      if (nest->graphicRaycaster)
        caster->ignoreReversedGraphics = nest->ignoreReversedGraphics;
      else
        caster->SetEnabled(false);
    }
  }
  ApplyOpenRule();

  auto owner = holder.lock();
  if (owner) owner->OnLoadComplete();
  InitBehavior();
  UIBind* bind = instance->GetComponent<UIBind>();
  OnLoadComplete(bind);
  for (auto subPages = m_subPages; auto& sub : subPages) sub->OnLoadComplete(bind);
  if (owner) owner->OnSubPageLoadComplete();
  if (::UIPagePlayer* player = PagePlayer.get(); player && player->activeAndEnabled()) {
    std::weak_ptr<UIPage> weak = keep;
    player->PlayIn().OnPlayEnd([weak] {
      if (auto page = weak.lock()) page->FadeInEnd();
    });
  } else {
    FadeInEnd();
  }
}

void UIPage::FadeInEnd() {
  if (auto* blocker = m_TouchArea.get()) engine::DestroyNow(*blocker);
  m_TouchArea = {};
  if (canvas)
    if (auto* r = canvas->GetComponent<engine::CanvasRenderer>()) engine::DestroyNow(*r);
  OnFadeInEnd();
}

void UIPage::Unlist() {
  auto keep = self();
  auto& layer = Registry().pageList[type];
  layer.erase(std::remove(layer.begin(), layer.end(), keep), layer.end());
  Registry().allPages.erase(std::remove(Registry().allPages.begin(), Registry().allPages.end(), keep), Registry().allPages.end());
}

// Hooks called from here may open or close pages: every walk goes over a copy.
void UIPage::ApplyOpenRule() {
  auto keep = self();
  if (mode.IsModeOn(UIMode::DoNothing)) return;
  if (mode.IsModeOn(UIMode::CloseSameType)) {
    ClosePageList(GetSameTypePages());
  } else if (mode.IsModeOn(UIMode::CloseOtherAll)) {
    std::vector<UIType> layers;
    for (auto& [t, list] : Registry().pageList) layers.push_back(t);
    for (UIType t : layers) ClosePageList(Registry().pageList[t]);
  } else if (mode.IsModeOn(UIMode::HideOther)) {
    auto list = GetSameTypePages();
    if (list.size() > 1) list[list.size() - 2]->Hide(false);
  } else if (mode.IsModeOn(UIMode::HideAllButThis)) {
    Registry().isFullScreenShowing = true;
    std::vector<UIType> layers = {UIType::Bottom, UIType::Fixed};
    if (type != UIType::Bottom && type != UIType::Fixed) layers.push_back(type);
    for (UIType t : layers)
      for (auto list = PagesOf(t); auto& p : list)
        if (p != keep) p->Hide(false);
  }
}

void UIPage::ApplyCloseRule() {
  auto keep = self();
  if (mode.IsModeOn(UIMode::HideOther)) {
    auto list = GetSameTypePages();
    auto it = std::find(list.begin(), list.end(), keep);
    if (it != list.end() && it != list.begin()) (*(it - 1))->Show(false);
  } else if (mode.IsModeOn(UIMode::HideAllButThis)) {
    bool met = false;
    for (UIType t : {UIType::Normal, UIType::Fixed, UIType::Bottom}) {
      auto list = PagesOf(t);
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == keep) continue;
        (*it)->Show(false);
        if ((*it)->mode.m_value == UIMode::HideAllButThis) {
          met = true;
          break;
        }
      }
      if (met) break;
    }
    Registry().isFullScreenShowing = met;
  }
}

void UIPage::ClosePageList(const std::vector<std::shared_ptr<UIPage>>& list) {
  auto keep = self();
  std::vector<std::shared_ptr<UIPage>> closing;
  for (const auto& p : list)
    if (p != keep && p->mode.closableByOthers()) closing.push_back(p);
  for (auto& p : closing) {
    if (auto owner = p->holder.lock()) owner->OnClosePage();
    else p->TearDownImmediately();
    if (!p->m_IsClose) p->TearDownImmediately();
    p->Unlist();
  }
  UpdateMask();
}

void UIPage::Show(bool isUpdateMask) {
  isShow = true;
  if (canvas) canvas->SetActive(true);
  OnShow();
  for (auto subPages = m_subPages; auto& sub : subPages) sub->OnShow();
  if (isUpdateMask) UpdateMask();
}

void UIPage::Hide(bool isUpdateMask) {
  isShow = false;
  if (canvas) canvas->SetActive(false);
  OnHide();
  for (auto subPages = m_subPages; auto& sub : subPages) sub->OnHide();
  if (isUpdateMask) UpdateMask();
}

void UIPage::Close() {
  if (m_IsClose) return;
  m_IsClose = true;
  auto keep = self();
  ApplyCloseRule();
  Registry().allPages.erase(std::remove(Registry().allPages.begin(), Registry().allPages.end(), keep), Registry().allPages.end());
  if (::UIPagePlayer* player = PagePlayer.get(); player && player->activeAndEnabled()) {
    std::weak_ptr<UIPage> weak = keep;
    player->PlayOut().OnPlayEnd([weak] {
      if (auto page = weak.lock()) page->CloseEnd();
    });
  } else {
    CloseEnd();
  }
}

void UIPage::CloseEnd() {
  auto keep = self();
  OnFadeOutEnd();
  UpdateMask();
  auto& layer = Registry().pageList[type];
  layer.erase(std::remove(layer.begin(), layer.end(), keep), layer.end());
  DestroyObject(sceneObject);
  transform = {};
  OnClose();
  for (auto subPages = m_subPages; auto& sub : subPages) sub->OnClose();
  m_TouchArea = {};
  DestroyObject(canvas);
  GameEventManager::RaiseEvent(GameEventTypes::OnUIPageClose, {engine::Value(m_Name)});
  if (m_holdsAsset) assetSource().Release(m_BundleName);
  m_holdsAsset = false;
  m_loadOperation = nullptr;  // cancels a completion still due
  // What the closed page's scripts held goes now, not at some later step of the collector.
  if (isGCOnClose)
    if (auto domain = Mevric::Extend::MevricAppDomain::appdomain()) domain->Collect();
}

void UIPage::TearDownImmediately() {
  m_IsClose = true;
  ApplyCloseRule();
  DestroyObject(sceneObject);
  transform = {};
  m_TouchArea = {};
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
  std::vector<std::shared_ptr<UIPage>> pages;
  for (auto& p : Registry().allPages)
    if (p->mode.closableByOthers()) pages.push_back(p);
  for (auto& page : pages) {
    if (auto owner = page->holder.lock()) owner->OnClosePage();
    else page->TearDownImmediately();
    if (!page->m_IsClose) page->TearDownImmediately();
    page->Unlist();
  }
  UpdateMask();
}

void UIPage::ClearAll() {
  auto pages = Registry().allPages;
  for (auto& page : pages) page->TearDownImmediately();
  Registry().pageList.clear();
  Registry().allPages.clear();
}

void UIPage::UpdateMask() {
  ::UIRoot* root = ::UIRoot::S();
  engine::Transform* mask = root ? root->m_Mask.get() : nullptr;
  if (!mask) return;
  UIPage* best = nullptr;
  int bestOrder = 0;
  for (auto& p : Registry().allPages)
    if (p->isShow && p->IsShowMask && p->canvas && p->sortingOrder() > bestOrder) {
      best = p.get();
      bestOrder = p->sortingOrder();
    }
  if (best) {
    mask->SetParent(&best->canvas->transform(), false);
    mask->MoveToFirst();  // behind the page's content
    mask->owner().SetActive(true);
  } else {
    engine::Canvas* rc = root->rootCanvas();
    mask->SetParent(rc ? &rc->transform() : &root->transform(), false);
    mask->owner().SetActive(false);
  }
}

bool UIPage::IsBeCurrentUIPage(UIType type, const std::string& pageName) {
  for (auto& p : PagesOf(type))
    if (p->m_Name == pageName) return true;
  return false;
}

std::string UIPage::GetTopUIPage() {
  ::UIRoot* root = ::UIRoot::S();
  if (!root) return {};
  const auto& children = root->panelRoot()->children();
  if (children.empty()) return {};
  const std::string& last = children.back()->owner().name();
  if (last == "Guide/GuideMaskPanel" && children.size() > 1) return children[children.size() - 2]->owner().name();
  return last;
}

bool UIPage::TopWinPageOnBackKeyPress() {
  for (UIType t : {UIType::PopUp, UIType::Normal}) {
    auto list = PagesOf(t);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if ((*it)->isShow && (*it)->OnBackKeyPress()) return true;
  }
  return false;
}

}  // namespace Pellon::UI
