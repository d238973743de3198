/*
 * Builds the start-up screen in code as one template per locale, so no authored asset is needed.
 * The builder creates a camera, a canvas and the labels, bars and dialogs below it, and stores
 * pointers to them in the DefaultStartup component on the root. Small helpers create and parent
 * the objects; most panels start hidden and wait to be activated. AddStartupScreens puts the
 * templates into the built-in resources, from which StartupLoader takes them by name.
 */
#include "client_startup/startup_screen.h"

#include "client_startup/default_startup.h"
#include "engine/camera.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "platform_native/native.h"
#include "platform_widgets/widgets.h"

namespace Tolvane {
namespace {

// Takes an object that already exists, so the caller decides whether it has a rect transform;
// Child decides that from the parent. Returns the object for chaining.
engine::SceneObject& Attach(engine::SceneObject& obj, engine::SceneObject& parent, bool active) {
  obj.transform().SetParent(&parent.transform(), false);
  obj.SetActive(active);
  return obj;
}

// Below a UI object (the canvas and what it holds) every object is a UI object.
engine::SceneObject& Child(engine::SceneObject& parent, std::string name, bool active = true) {
  // Only one arm of the conditional is evaluated, so the name is moved once.
  return Attach(parent.rectTransform() ? engine::SceneObject::CreateWithRect(std::move(name))
                                       : engine::SceneObject::Create(std::move(name)),
                parent, active);
}

widgets::Label& LabelUnder(engine::SceneObject& parent, std::string name) {
  return Child(parent, std::move(name)).AddComponent<widgets::Label>();
}

// A hidden dialog with a message label and its buttons.
engine::SceneObject& Dialog(engine::SceneObject& parent, std::string name, std::initializer_list<const char*> buttons) {
  // Only the dialog itself is inactive. Its label and buttons are active inside it, so activating
  // this one object shows them all.
  auto& d = Child(parent, std::move(name), false);
  // The name "Message" is a contract: the screen builder finds this label again with FindChild.
  LabelUnder(d, "Message");
  // Each string becomes the button object's name; no caption is set here.
  for (const char* b : buttons) Child(d, b).AddComponent<widgets::Button>();
  return d;
}

// Replaces the texts DefaultStartup starts with. It is used for every locale except "cn", so "jp"
// or "de" also shows English.
void EnglishTexts(DefaultStartup& s) {
  s.getClientConfigString = "Fetching the server configuration...";
  s.getClientConfigSuccessString = "Server configuration fetched!";
  s.getClientConfigFailedString = "Fetching the client configuration failed!";
  s.checkAppUpdateString = "Checking for a new game version...";
  s.checkResUpdateString = "Checking for new game resources...";
  s.checkServerListUpdateString = "Updating the server list...";
  s.loadingGameSceneString = "Loading the game scene...";
  // The numbered placeholders are part of the text's contract: a new wording has to keep {0}, {1}
  // and {2} for the values filled in later.
  s.patchDownloadingString = "Downloading update file ({0}) {1} ({2})";
  s.checkPatchesErrorString = "Fetching the patch list failed!";
  s.crcInvalidString = "Patch verification failed!";
  s.downloadErrorString = "Patch download failed!";
  s.networkErrorString = "Patch download failed, please check your network settings!";
  s.fileWriteErrorString = "Patch download failed, please check that there is enough storage space!";
  s.shouldDownloadString = "A new resource package ({0}) is available. Download it?";
  // These two are copies, so they must follow the assignment of shouldDownloadString; changing
  // that one later does not change them.
  s.shouldDownloadViaCarrierDataNetworkString = s.shouldDownloadString;
  s.shouldDownloadViaLocalAreaNetworkString = s.shouldDownloadString;
}

}  // namespace

std::shared_ptr<engine::TemplateAsset> BuildStartupScreen(std::string_view locale, std::string_view startScene) {
  // The views are copied into strings that the lambda captures by value, so the builder does not
  // depend on the caller's buffers whenever it runs.
  const std::string loc(locale);
  const std::string scene(startScene);
  return engine::TemplateAsset::Build("startup_" + loc, [loc, scene](engine::SceneObject& root) {
    auto& camObj = Child(root, "UICamera");
    camObj.SetTag("MainUICamera");
    // The cast is unchecked: the registered name must stand for engine::Camera, and the type must
    // be known by the time the template is built.
    auto& cam = *static_cast<engine::Camera*>(camObj.AddComponentByName("engine.Camera"));
    cam.orthographic = true;
    // Half of the 750-unit reference height: the view reaches 375 units above and below its
    // centre.
    cam.orthographicSize = 375;
    // Together with the plane distance of 10 this puts the canvas at z = -10 + 10 = 0.
    camObj.transform().SetLocalPosition({0, 0, -10});
    // The canvas covers the camera's view of the 1334 × 750 reference screen, 10 units ahead of it.
    auto& canvasObj = Attach(engine::SceneObject::CreateWithRect("Canvas"), root, true);
    canvasObj.rectTransform()->SetSizeDelta({1334, 750});
    auto& canvas = canvasObj.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &cam;
    canvas.planeDistance = 10;

    auto& s = root.AddComponent<DefaultStartup>();
    // Has to follow AddComponent, since it overwrites the component's initial texts; for "cn"
    // those stay.
    if (loc != "cn") EnglishTexts(s);
    s.startScene = scene;
    s.msgInfo = &LabelUnder(canvasObj, "MsgInfo");
    s.maxVersionText = &LabelUnder(canvasObj, "MaxVersion");
    s.curVersionText = &LabelUnder(canvasObj, "CurVersion");

    // Speed, size and progress appear together when this panel is activated.
    auto& res = Child(canvasObj, "ResUpdate", false);
    s.resUpdate = &res;
    s.resSpeedText = &LabelUnder(res, "Speed");
    s.resSizeText = &LabelUnder(res, "Size");
    s.resProgressBar = &Child(res, "Progress").AddComponent<widgets::ScrollBar>();
    // Hidden on its own account, so showing the panel does not reveal the button; it must be
    // activated separately.
    auto& cdnBtn = Child(res, "CdnButton", false);
    s.cdnBtn = &cdnBtn.AddComponent<widgets::Button>();

    auto& obb = Child(canvasObj, "ObbUpdate", false);
    s.obbUpdate = &obb;
    s.obbSpeedText = &LabelUnder(obb, "Speed");
    s.obbSizeText = &LabelUnder(obb, "Size");
    s.obbProgressBar = &Child(obb, "Progress").AddComponent<widgets::ScrollBar>();
    auto& obbError = Dialog(canvasObj, "ObbErrorDialog", {"Retry"});
    s.obbErrorDialog = &obbError;
    // FindChild's result is used without a test, which relies on Dialog having created a "Message"
    // child with a Label. The same holds for the other message lookups below.
    s.obbErrorMsg = obbError.transform().FindChild("Message")->owner().GetComponent<widgets::Label>();

    s.appUpdateForceDialog = &Dialog(canvasObj, "AppUpdateForceDialog", {"Open"});
    s.appUpdateOptionalDialog = &Dialog(canvasObj, "AppUpdateOptionalDialog", {"Open", "Skip"});
    s.remoteConfigErrorDialog = &Dialog(canvasObj, "RemoteConfigErrorDialog", {"Retry"});
    auto& updateError = Dialog(canvasObj, "UpdateErrorDialog", {"Retry", "ResetAndRetry"});
    s.updateErrorDialog = &updateError;
    s.updateErrorText = updateError.transform().FindChild("Message")->owner().GetComponent<widgets::Label>();
    auto& shouldDownload = Dialog(canvasObj, "ShouldDownloadDialog", {"Download"});
    s.shouldDownloadDialog = &shouldDownload;
    s.shouldDownloadText = shouldDownload.transform().FindChild("Message")->owner().GetComponent<widgets::Label>();
    auto& sdkError = Dialog(canvasObj, "SdkInitErrorDialog", {"Retry"});
    s.sdkInitErrorDialog = &sdkError;
    s.sdkInitErrorMsg = sdkError.transform().FindChild("Message")->owner().GetComponent<widgets::Label>();
    s.permissionsDialog = &Dialog(canvasObj, "PermissionsDialog", {"Request"});
    // The three permission dialogs differ in name and buttons only; each is a separate object, so
    // they are shown and hidden independently.
    s.permissionsDialogWithRetry = &Dialog(canvasObj, "PermissionsDialogWithRetry", {"Retry", "Exit"});
    s.permissionsDialogWithSetting = &Dialog(canvasObj, "PermissionsDialogWithSetting", {"Settings", "Exit"});
    s.goPreStatus = &Child(canvasObj, "PreStatus", false);
    auto& banner = Child(canvasObj, "ADBanner", false);
    // ADBanner is also registered in RegisterStartupTypes.
    banner.AddComponent<ADBanner>();
    s.adBanner = &banner;

    auto& select = Dialog(canvasObj, "SelectNodeDialog", {"Close"});
    s.selectNodeDialog = &select;
    Child(select, "Nodes").AddComponent<widgets::ToggleGroup>();
    // A hidden pattern for one entry of the node list. It sits under the canvas and not under
    // "Nodes", so the toggle group starts out empty.
    auto& nodeTemplate = Child(canvasObj, "NodeTemplate", false);
    nodeTemplate.AddComponent<widgets::Toggle>();
    LabelUnder(nodeTemplate, "Label");
    s.node = &nodeTemplate;

    auto& bulletin = Child(canvasObj, "Bulletin", false);
    s.bulletin = &bulletin;
    Child(bulletin, "Close").AddComponent<widgets::Button>();
    // A sibling of the bulletin, not its child, and active from the start: hiding the bulletin
    // does not hide this object.
    auto& view = Child(canvasObj, "WebView");
    view.rectTransform()->SetSizeDelta({1000, 600});
    s.webview = &view.AddComponent<native::WebView>();
  });
}

void AddStartupScreens(engine::BuiltinResources& resources, const std::vector<std::string>& locales,
                       std::string_view startScene) {
  // The resource key repeats the name given to the template itself. An empty locale list adds
  // nothing.
  for (const auto& l : locales) resources.Add("startup_" + l, BuildStartupScreen(l, startScene));
}

}  // namespace Tolvane
