#pragma once
// The resource layer's state of one client: its default HTTP client, the request set-up and
// scheme rule, the bundle manager's bundles and loads, the development sync's switches, the
// updater, the telemetry collections, the SDK bridge and the native bridges. The
// class-wide operations of those classes reach the instance installed for the thread
// (Tolvane::Current<ResourceServices>), else one the current world keeps; destroying it is their
// reset. Main thread of its client.
#include "resources/collection_manager.h"
#include "resources/http_client.h"
#include "resources/native_bridges.h"
#include "resources/protocol_fix.h"
#include "resources/resource_debug_helper.h"
#include "resources/resource_manager.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/simple_sdk.h"
#include "resources/update_manager.h"
#include "resources/web_request.h"

namespace Tolvane {

struct ResourceServices {
  // First made, last gone: what follows may still end requests on it.
  std::shared_ptr<HttpClient> httpClient;
  WebRequestUtil::State webRequest;
  ProtocolFix::State protocolFix;
  ResourceManager::State bundles;
  ResourceDebugHelper::State debug;
  UpdateManager::State updates;
  CollectionManager::State collections;
  SDKProxyManager::State sdkProxy;
  SimpleSDKObject::State simpleSdk;
  ImagePicker::State imagePicker;
  NativeEditBoxGlobalListener::State keyboard;
};

}  // namespace Tolvane
