// The script surface of the resources library, one declaration per class: the bundle manager
// and its load operations, package file streams, the SDK proxy, the telemetry collections, the
// web view, the native bridges and the patch updater's operations for scripts.
#include <memory>
#include <string>
#include <vector>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "resources/archive_drive.h"
#include "resources/collection_manager.h"
#include "resources/load_operation.h"
#include "resources/native_bridges.h"
#include "resources/resource_manager.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/update_manager.h"
#include "client_script/update_listener.h"
#include "resources/webview_behaviour.h"

// Components cross as engine object handles; these types are named in this file's forms only.
TOLVANE_SCRIPT_ENGINE_OBJECT(LoadedObj)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::WebviewBehaviour)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::ImagePicker)

namespace Tolvane::Script {

// The script-side name need not follow the C++ one: an asset is "Object" to scripts and an asset
// kind is "Type".
TOLVANE_SCRIPT_TYPE_NAME(engine::Asset, "Object")
TOLVANE_SCRIPT_TYPE_NAME(engine::AssetKind, "Type")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::LoadOperation, "Tolvane.LoadOperation")
TOLVANE_SCRIPT_TYPE_NAME(LoadedObj, "LoadedObj")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ArchiveDriveFileMode, "FileMode")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ArchiveDriveFileStream, "Tolvane.ArchiveDriveFileStream")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::SorvikEventData, "Tolvane.SorvikEventData")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::StartupCollection, "Tolvane.StartupCollection")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ExceptionCollection, "Tolvane.ExceptionCollection")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::PageEventCollection, "Tolvane.PageEventCollection")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::WebviewBehaviour, "Tolvane.WebviewBehaviour")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ImagePicker, "Tolvane.ImagePicker")
TOLVANE_SCRIPT_TYPE_NAME(double, "double")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ResPkg, "Tolvane.ResPkg")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::Package, "Tolvane.Package")

namespace {

using engine::AssetKind;
using engine::AssetPtr;
using engine::Value;
template <class T> using Ptr = std::shared_ptr<T>;
using OperationPtr = Ptr<Tolvane::LoadOperation>;


// A script callback of one object as the bundle manager's asset callback.
AssetCallback ToAssetCallback(const Action<Value>& fn) {
  // No script function gives an empty callback, so the manager can see that none was passed. A
  // null asset reaches the script as nil.
  if (!fn) return {};
  return [fn](AssetPtr a) { fn(a ? Value(a) : Value()); };
}

using TextHandler = Tolvane::Delegate<void(const std::string&)>;
// add_ and remove_ on the SDK proxy both convert through here. Remove has to recognise a function
// that Add took earlier, so the two must not convert in different ways.
TextHandler Handler(const Action<std::string>& fn) { return Rekey<TextHandler>(fn); }

// Operations cross as the base class: the handle scripts ask IsAllDone and Unload of.
OperationPtr AsOperation(OperationPtr op) { return op; }

// Binds the manager's static functions, then the two kinds of object a script may hold from
// loading: an operation and a LoadedObj component. Plain function addresses serve where the C++
// signature can cross as it is. Lambdas stand where an overload must be picked or a callback
// converted.
void BindResourceManager(BindingTable& t) {
  t.Class("Tolvane.ResourceManager")
      .Function("Mount", &ResourceManager::Mount)
      .Function("Unmount", &ResourceManager::Unmount)
      .Overloads(
          "LoadAsset", [](std::string path, AssetKind type) { return ResourceManager::LoadAsset(path, type); },
          [](std::string bundle, std::string asset, AssetKind type) {
            return ResourceManager::LoadAsset(bundle, asset, type);
          })
      .Function("LoadAssetAsync",
                [](std::string bundle, std::string asset, AssetKind type, Action<Value> callback, int32_t priority) {
                  // The result is cast up to LoadOperation so that asset and level loads share one
                  // script class. GetAsset below undoes the cast when it needs the asset.
                  return AsOperation(
                      ResourceManager::LoadAssetAsync(bundle, asset, type, ToAssetCallback(callback), priority));
                })
      .Function("LoadLevelAsync",
                [](std::string levelPath, bool isAdditive, Action<Value> callback) {
                  return AsOperation(ResourceManager::LoadLevelAsync(levelPath, isAdditive, ToAssetCallback(callback)));
                })
      .Function("UnloadSyncLoadedBundle", &ResourceManager::UnloadSyncLoadedBundle)
      .Function("GetLoadingOperationCount", &ResourceManager::GetLoadingOperationCount);

  t.Class("Tolvane.LoadOperation")
      .Function("IsAllDone", [](OperationPtr op) { return NeedObject(op, "the operation").IsAllDone(); })
      .Function("Unload", [](OperationPtr op) { NeedObject(op, "the operation").Unload(); })
      .Function("GetAsset", [](OperationPtr op) -> AssetPtr {
        // Scripts hold the base handle, so the real type is tested here. An operation that is not
        // a LoadAssetOperation gives nil and raises no error for that.
        auto* asset = dynamic_cast<LoadAssetOperation*>(&NeedObject(op, "the operation"));
        return asset ? asset->GetAsset<engine::Asset>() : nullptr;
      });

  t.Class("LoadedObj")
      .Function("abName", [](LoadedObj* o) { return NeedObject(o, "the component").abName; })
      .Function("set_abName", [](LoadedObj* o, std::string name) { NeedObject(o, "the component").abName = std::move(name); })
      .Function("set_onDestroy", [](LoadedObj* o, Action<> fn) {
        // An empty Action is stored as an empty std::function, which the component can test.
        // Wrapping the empty Action itself could give a std::function that looks set and fails
        // when called.
        NeedObject(o, "the component").onDestroy = fn ? std::function<void()>(fn) : std::function<void()>();
      });
}

void BindFileStream(BindingTable& t) {
  using Tolvane::ArchiveDriveFileStream;
  // New gives the script a shared handle, so the object lives as long as somebody holds it. Close
  // is a separate step: a script that is done with the entry calls it and does not wait for the
  // last reference to go.
  t.Class("Tolvane.ArchiveDriveFileStream")
      .Function("New", [](std::string fileName, ArchiveDriveFileMode mode) {
        return std::make_shared<ArchiveDriveFileStream>(fileName, mode);
      })
      .Function("Length", [](Ptr<ArchiveDriveFileStream> s) { return NeedObject(s, "the stream").Length(); })
      .Function("Position", [](Ptr<ArchiveDriveFileStream> s) { return NeedObject(s, "the stream").Position(); })
      .Function("Seek", [](Ptr<ArchiveDriveFileStream> s, int64_t offset) {
        // The offset counts from the start of the entry. To move relative to the current place a
        // script adds Position itself: at position 100, skipping 20 bytes is Seek(120).
        return NeedObject(s, "the stream").Seek(offset, SeekOrigin::Begin);
      })
      // Up to `count` bytes as a string of bytes; shorter at the end of the entry.
      .Function("Read", [](Ptr<ArchiveDriveFileStream> s, int32_t count) {
        // This must come before the cast below: as a size_t, -1 would turn into the largest
        // possible size and the buffer could not be allocated. The stream is argument 1, so the
        // count is reported as argument 2.
        if (count < 0) throw script::BindingError("bad argument #2 (a count of at least 0 expected)");
        // The buffer has the full requested size whatever is left in the entry, so a script
        // reading a large file does better with moderate counts in a loop than with one very large
        // count.
        std::vector<uint8_t> buffer(static_cast<size_t>(count));
        const int64_t n = NeedObject(s, "the stream").Read(buffer, 0, buffer.size());
        // Just the n bytes that were read are copied, not the zeros that filled the rest of the
        // buffer: asking for 100 with 30 left gives a string of 30. Building it from iterators
        // keeps zero bytes inside the data, where a C string would stop at the first one.
        return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
      })
      .Function("Close", [](Ptr<ArchiveDriveFileStream> s) { NeedObject(s, "the stream").Close(); });
}

void BindSdkProxy(BindingTable& t) {
  // Send has two forms that differ in their number of arguments: one ready JSON text, or an event
  // name with its data. Messages coming back reach scripts through the add_ and remove_ pair,
  // which works on one shared event, so several script handlers can listen at once.
  t.Class("Tolvane.SDKProxyManager")
      .Function("Get", [](std::string key) { return SDKProxyManager::Get(key); })
      .Function("Set", [](std::string key, std::string value) { SDKProxyManager::Set(key, value); })
      .Overloads(
          "Send", [](std::string strJson) { SDKProxyManager::Send(strJson); },
          [](std::string eventName, SorvikEventData data) { SDKProxyManager::Send(eventName, data); })
      .Function("add_onMsgFromSDKProxy",
                [](Action<std::string> fn) { SDKProxyManager::onMsgFromSDKProxy().Add(Handler(fn)); })
      .Function("remove_onMsgFromSDKProxy",
                [](Action<std::string> fn) { SDKProxyManager::onMsgFromSDKProxy().Remove(Handler(fn)); });
}

void BindCollections(BindingTable& t) {
  // The accessors pass on the addresses of objects that belong to CollectionManager. A script gets
  // a plain pointer, owns nothing and has nothing to free.
  t.Class("Tolvane.CollectionManager")
      .Function("StartupCollection", [] { return &CollectionManager::StartupCollection(); })
      .Function("ExceptionCollection", [] { return &CollectionManager::ExceptionCollection(); })
      .Function("PageEventCollection", [] { return &CollectionManager::PageEventCollection(); });
  // Unlike the two collections below, this one takes its event id directly in Report, so there is
  // nothing to fill in first.
  t.Class("Tolvane.StartupCollection").Function("Report", [](StartupCollection* c, int32_t eventId) {
    NeedObject(c, "the collection").Report(eventId);
  });
  // Report takes no arguments, so the code, text and URL have to be set by their own calls before
  // it. They are set on the manager's object, not on a copy held by the script.
  t.Class("Tolvane.ExceptionCollection")
      .Function("ErrorCode", [](ExceptionCollection* c, int32_t v) { NeedObject(c, "the collection").ErrorCode(v); })
      .Function("ErrorInfo", [](ExceptionCollection* c, std::string v) { NeedObject(c, "the collection").ErrorInfo(v); })
      .Function("ErrorUrl", [](ExceptionCollection* c, std::string v) { NeedObject(c, "the collection").ErrorUrl(v); })
      .Function("Report", [](ExceptionCollection* c) { NeedObject(c, "the collection").Report(); });
  // Used in the same order as the exception collection: the page, button and extra parameter
  // first, then Report.
  t.Class("Tolvane.PageEventCollection")
      .Function("PageId", [](PageEventCollection* c, std::string v) { NeedObject(c, "the collection").PageId(v); })
      .Function("ButtonId", [](PageEventCollection* c, std::string v) { NeedObject(c, "the collection").ButtonId(v); })
      .Function("ExtraParam", [](PageEventCollection* c, std::string v) { NeedObject(c, "the collection").ExtraParam(v); })
      .Function("Report", [](PageEventCollection* c) { NeedObject(c, "the collection").Report(); });
}

void BindWebView(BindingTable& t) {
  // The web view is a component and crosses as a plain pointer, so each function passes it through
  // NeedObject before touching it. The bridge class after it needs no object, and its function is
  // bound by address.
  t.Class("Tolvane.WebviewBehaviour")
      .Function("LoadUrl", [](WebviewBehaviour* w, std::string url) { NeedObject(w, "the web view").LoadUrl(url); })
      .Function("SetVisible", [](WebviewBehaviour* w, bool visible) { NeedObject(w, "the web view").SetVisible(visible); })
      .Function("UpdateWebViewInsets", [](WebviewBehaviour* w) { NeedObject(w, "the web view").UpdateWebViewInsets(); });
  t.Class("Tolvane.TolvaneWebViewBridge")
      .Function("getTolvaneWebViewBridge_JS", &TolvaneWebViewBridge::getTolvaneWebViewBridge_JS);
}

void BindNativeBridges(BindingTable& t) {
  // The voice functions are static, so scripts call them without an object. The image picker below
  // is a component and comes as the first argument of its functions.
  t.Class("Tolvane.Voice")
      .Function("RecordEnableSoundTouch", &Voice::RecordEnableSoundTouch)
      .Function("RecordSetParam", &Voice::RecordSetParam)
      .Function("RecordStart", &Voice::RecordStart)
      .Function("RecordCancel", &Voice::RecordCancel)
      .Function("RecordStop", &Voice::RecordStop)
      .Function("RecordGetVolume", &Voice::RecordGetVolume)
      .Function("PlayStart", &Voice::PlayStart)
      .Function("PlayStop", &Voice::PlayStop)
      .Function("PlayGetVolume", &Voice::PlayGetVolume)
      .Function("IsPlaying", &Voice::IsPlaying);
  t.Class("Tolvane.ImagePicker")
      .Function("Open", [](ImagePicker* p, std::string config) { NeedObject(p, "the picker").Open(config); })
      .Function("set_onResult", [](ImagePicker* p, Action<std::string> fn) {
        // The same rule for an empty function as in LoadedObj's set_onDestroy. Both branches are
        // spelled out as std::function because the two sides of the conditional need a common
        // type. The picker has one callback, so setting a new one replaces the last, and nil
        // clears it.
        NeedObject(p, "the picker").onResult = fn ? std::function<void(const std::string&)>(fn)
                                            : std::function<void(const std::string&)>();
      });
  t.Class("Tolvane.NativeEditBoxGlobalListener").Function("KeyboardHeight", &NativeEditBoxGlobalListener::KeyboardHeight);
}

// A script function argument, or null for nil; anything else names the argument and what it got.
const script::ScriptObject* FunctionArg(const Value& v) {
  // Nil is let through before the conversion, since a value that is no script object is refused
  // below and nil would end up there too.
  if (v.IsNone()) return nullptr;
  const script::ScriptObject* fn = script::AsScriptObject(v);
  if (!fn || !fn->IsFunction())
    throw script::BindingError("bad argument #1 (function or nil expected, got " + DescribeValue(v) + ")");
  // The caller does not own what this points to. Code that keeps the function beyond the call must
  // copy the object, as set_CheckPatchesDelegate does in its capture.
  return fn;
}

// The updater's operations for scripts; the start-up drives the rest of it from compiled code.
// The listener and the quick check's answer hold the domain weakly: once it is gone they do nothing.
void BindUpdateManager(BindingTable& t, const std::weak_ptr<AppDomain>& weak) {
  // The functions that need no domain are bound by address or by a lambda without captures. The
  // two setters capture the weak pointer, since a strong one could keep the domain alive through
  // its own bindings.
  t.Class("Tolvane.UpdateManager")
      .Function("CheckPatches", &UpdateManager::CheckPatches)
      // By name, or a package GetPackageInfo gave.
      .Function("DownloadPackage",
                [](Value pkg) {
                  // A string is tried first, then a package payload, and anything else is an error
                  // that says what came. The lambda's return type is deduced, so both
                  // DownloadPackage overloads must go on returning the same type.
                  if (const auto* name = pkg.TryGet<std::string>()) return UpdateManager::DownloadPackage(*name);
                  if (auto p = pkg.PayloadShared<Package>()) return UpdateManager::DownloadPackage(p);
                  throw script::BindingError("bad argument #1 (package name or Tolvane.Package expected, got " +
                                             DescribeValue(pkg) + ")");
                })
      .Function("GetPackageInfo", [](std::string pkgName) { return UpdateManager::GetPackageInfo(pkgName); })
      .Function("Deinitialize", &UpdateManager::Deinitialize)
      .Function("IsInitialized", &UpdateManager::IsInitialized)
      // A table of callbacks (update_listener.h), or nil for none.
      .Function("set_UpdateListener",
                [weak](Value callbacks) {
                  // Nil removes the listener and needs no domain, so it is handled before the
                  // lock. The call is returned to leave early, which works because this lambda
                  // returns void.
                  if (callbacks.IsNone()) return UpdateManager::SetUpdateListener(nullptr);
                  const script::ScriptObject* table = script::AsScriptObject(callbacks);
                  if (!table || !table->IsTable())
                    throw script::BindingError("bad argument #1 (table of callbacks or nil expected, got " +
                                               DescribeValue(callbacks) + ")");
                  auto domain = weak.lock();
                  // The lock gives the listener a live domain to be built with. As the type check
                  // and this one both come before SetUpdateListener, a refused call leaves the
                  // earlier listener in place.
                  if (!domain) throw script::BindingError("the script domain is gone");
                  UpdateManager::SetUpdateListener(std::make_shared<ScriptUpdateListener>(domain, *table));
                })
      // function(hasUpdate, message), or nil; a failing answer is logged.
      .Function("set_CheckPatchesDelegate", [weak](Value callback) {
        const script::ScriptObject* fn = FunctionArg(callback);
        // The cast to void gives this early return the same type as the end of the lambda, which
        // returns nothing. Without it the deduced return types would clash.
        if (!fn) return void(UpdateManager::settings().CheckPatchesDelegate = nullptr);
        // The function object is copied into the delegate, because the argument it came from is
        // gone by the time the updater answers.
        UpdateManager::settings().CheckPatchesDelegate = [weak, fn = *fn](bool hasUpdate, const std::string& message) {
          auto domain = weak.lock();
          // Two things can have ended by the time the answer comes: the whole domain, or this one
          // function while the domain lives on. The locked pointer then holds the domain until the
          // call is over.
          if (!domain || !fn.alive()) return;
          const Value args[] = {Value(hasUpdate), Value(message)};
          script::CallResult r = domain->domain().Call(fn, args);
          // The caller here is the updater and not a script, so there is no script to raise the
          // error in.
          if (!r.ok()) AppDomain::LogFailure("UpdateManager.CheckPatchesDelegate", r);
        };
      });

  // Scripts can read a package but not change it. The handle is the shared one that GetPackageInfo
  // gives and DownloadPackage accepts.
  t.Class("Tolvane.Package")
      .Function("Name", [](Ptr<Package> p) { return NeedObject(p, "the package").Name; })
      .Function("Size", [](Ptr<Package> p) { return int64_t{NeedObject(p, "the package").Size}; })
      .Function("Auto", [](Ptr<Package> p) { return NeedObject(p, "the package").Auto; })
      .Function("IsNew", [](Ptr<Package> p) { return NeedObject(p, "the package").IsNew; });
  // Read-only like Tolvane.Package, with the archive's type and path in addition.
  t.Class("Tolvane.ResPkg")
      .Function("Name", [](Ptr<ResPkg> p) { return NeedObject(p, "the archive").Name; })
      .Function("Type", [](Ptr<ResPkg> p) { return NeedObject(p, "the archive").Type; })
      .Function("Size", [](Ptr<ResPkg> p) { return int64_t{NeedObject(p, "the archive").Size}; })
      .Function("Path", [](Ptr<ResPkg> p) { return NeedObject(p, "the archive").Path; })
      .Function("IsNew", [](Ptr<ResPkg> p) { return NeedObject(p, "the archive").IsNew; });
}

}  // namespace

// The one entry point of these bindings, to be called with a live domain. The table is a local
// that serves for the length of this call. The groups register different classes, so their order
// does not matter. The update manager also gets the domain itself, which turns into a weak pointer
// on the way in.
void RegisterResourceBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  BindResourceManager(t);
  BindFileStream(t);
  BindSdkProxy(t);
  BindCollections(t);
  BindWebView(t);
  BindNativeBridges(t);
  BindUpdateManager(t, domain);
}

}  // namespace Tolvane::Script
