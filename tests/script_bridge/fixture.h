#pragma once
// A world with a script domain set up as the game root sets it up (adapters, delegate
// registrations, bindings), over a fixture assembly given as Lua text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event_manager.h"
#include "core/mvc/app_domain.h"
#include "client_game/root.h"
#include "client_script/adapters.h"
#include "client_script/app_domain.h"
#include "client_script/bindings.h"
#include "client_script/delegate_manager.h"
#include "engine/bundles.h"
#include "engine_testing/testing.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"

namespace bridge_test {

// A statement that must fail as a script error; `message` is part of the error.
struct WrongCall {
  const char* statement;
  const char* message;
};

class BridgeFixture : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterGameTypes(world().types());
    GameEventManager::CreateInstance();
  }
  void TearDown() override {
    domain.reset();
    Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
    WorldFixture::TearDown();
  }


 public:
  // A domain with the assembly loaded and everything registered, current for the MVC core.
  void MakeDomain(std::string_view assembly) {
    domain = Tolvane::Script::AppDomain::Create();
    Mevric::Extend::MevricAppDomain::appdomain() = domain;
    ASSERT_TRUE(domain->LoadAssembly(assembly)) << console().Dump();
    Root::RegisterAdaptor(*domain);
    Root::RegisterDelegates(domain->delegateManager());
    Root::RegisterBindings(domain);
  }

  // A script object of the class and its adaptor, as compiled code makes them.
  template <class T>
  std::shared_ptr<T> Make(std::string_view cls) {
    auto obj = domain->CreateInstance(cls, "");
    auto typed = std::dynamic_pointer_cast<T>(obj);
    EXPECT_TRUE(typed) << cls << "\n" << console().Dump();
    return typed;
  }
  // The same for adaptors that are no MVC objects (interfaces).
  template <class T>
  std::shared_ptr<T> MakeAdaptor(std::string_view cls) {
    script::CallResult r = domain->domain().CreateInstance(cls);
    const script::ScriptObject* o = script::AsScriptObject(r.value);
    EXPECT_TRUE(o) << r.error;
    if (!o) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(domain->AdaptorOf(*o));
    EXPECT_TRUE(typed) << cls;
    return typed;
  }

  // Runs "return <expr>" in the domain.
  script::CallResult Eval(std::string_view expr, engine::ValueKind expect = engine::ValueKind::None) {
    const std::string name = "Eval" + std::to_string(++evals_);
    script::CallResult r = domain->domain().Load("class('" + name + "'); function " + name + ".Run() return " +
                                                 std::string(expr) + " end");
    if (!r.ok()) return r;
    return domain->domain().InvokeStatic(name, "Run", {}, expect);
  }
  // Runs statements in the domain.
  script::CallResult Run(std::string_view statements) {
    const std::string name = "Run" + std::to_string(++evals_);
    script::CallResult r = domain->domain().Load("class('" + name + "'); function " + name + ".Run() " +
                                                 std::string(statements) + " end");
    if (!r.ok()) return r;
    return domain->domain().InvokeStatic(name, "Run", {});
  }

  // Runs each statement and expects a script error carrying its message; `after` runs after
  // each one.
  void ExpectScriptErrors(std::span<const WrongCall> calls, const std::function<void()>& after = {}) {
    for (const auto& c : calls) {
      SCOPED_TRACE(c.statement);
      script::CallResult r = Run(c.statement);
      EXPECT_EQ(r.status, script::CallStatus::ScriptError);
      EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
      if (after) after();
    }
  }
  // The value of a call that must succeed, as text.
  std::string Str(const script::CallResult& r) {
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value.ToString();
  }

  std::shared_ptr<Tolvane::Script::AppDomain> domain;

 private:
  int evals_ = 0;
};

// One bundle of a built-in package: its name, its one asset's name, kind and bytes.
struct BundleSpec {
  std::string bundle, asset;
  engine::AssetKind kind;
  std::string bytes;
};

// Writes a built-in package of these bundles and their manifest at `path` and starts the
// bundle manager on it.
inline void StartBuiltinPackage(const std::filesystem::path& path, const std::vector<BundleSpec>& bundles) {
  auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
  packer::ZipWriter w;
  std::string error;
  ASSERT_TRUE(w.Open(path, &error)) << error;
  std::vector<engine::ManifestEntry> manifest;
  for (const auto& b : bundles) {
    auto bytes = engine::BundleWriter(b.bundle).Add(b.asset, b.kind, b.bytes).Finish();
    ASSERT_TRUE(w.Add(b.bundle, text(bytes), archivedrive::Method::Stored, &error)) << error;
    manifest.push_back({b.bundle, "", {}});
  }
  ASSERT_TRUE(w.Add("main", text(engine::testing::ManifestBundle(manifest)), archivedrive::Method::Stored, &error));
  ASSERT_TRUE(w.Close(&error)) << error;
  Tolvane::ResourceManager::SetPackagePath(path.string());
  Tolvane::ResourceManager::Initialize();
  ASSERT_TRUE(Tolvane::ResourceManager::IsInitialized());
}

// What the fixture scripts noted (through T.Note), joined with "," and then forgotten.
inline std::string Noted(Tolvane::Script::AppDomain& domain) {
  script::CallResult r = domain.domain().InvokeStatic("T", "Take", {});
  std::string out;
  if (const auto* list = r.value.TryGet<engine::ValueList>())
    for (const auto& v : *list) out += (out.empty() ? "" : ",") + v.ToString();
  return out;
}

// The notes helper every fixture assembly starts with.
inline constexpr std::string_view kNotes = R"lua(
class("T")
local entries = {}
function T.Note(s) entries[#entries + 1] = tostring(s) end
function T.Take() local r = entries; entries = {}; return r end
)lua";

}  // namespace bridge_test
