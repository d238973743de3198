// The bundle manager's synchronous side: references and collection, variants, dependencies,
// preserved bundles, immediate unloads, memory reads, the manifest and the diagnostics.
#include <gtest/gtest.h>

#include "fixture.h"

namespace resources_test {
namespace {

// Drives the static ResourceManager interface against small packages and judges it by returned
// assets, reference counts, record lookups and exact console lines. Tests mostly hand package
// entries to Start, where the Manifest entry supplies variants and dependencies, and then load,
// release and collect. A release only lowers a count; the bundle itself closes later in GC, or at
// once through the immediate unload. Because the interface is static, a test that needs a second
// configuration calls Deinitialize before it starts again.
TEST_F(ManagerTest, AMissingBundleGivesNothingAndCountsNoReference) {
  Start({Manifest({})});
  EXPECT_FALSE(ResourceManager::LoadAsset("ui/nothing", AssetKind::Text));
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] [Sync]ui/nothing file not exists"));
  EXPECT_EQ(ResourceManager::SyncReferenceCount("ui/nothing"), 0);
  // The asynchronous path differs here: a bundle that fails there is recorded as failed, as the
  // dump in DiagnosticsCountAndDump shows for "gone".
  EXPECT_FALSE(ResourceManager::IsRecorded("ui/nothing")) << "a failed synchronous load is tried again next time";
  // The failed load left no count to give back, so this release has to report an error instead of
  // passing quietly.
  ResourceManager::UnloadSyncLoadedBundle("ui/nothing");
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] UnloadSyncLoadedBundle not loaded ui/nothing"));
}

TEST_F(ManagerTest, ReferencesKeepABundleOnlyWhileTheCollectionRuns) {
  Start({Manifest({}), Text("config/building", "wall=3")});
  auto first = ResourceManager::LoadAsset("config/building", AssetKind::Text);
  auto second = ResourceManager::LoadAsset("config/building", AssetKind::Text);
  EXPECT_EQ(TextOf(first), "wall=3");
  // Both loads hand out the same object, yet each one adds a reference of its own, so two releases
  // are needed below.
  EXPECT_EQ(first, second);
  EXPECT_EQ(ResourceManager::SyncReferenceCount("config/building"), 2);
  ResourceManager::UnloadSyncLoadedBundle("config/building");
  ResourceManager::GC();
  // Two loads less one release leave a count of 1, so this collection must pass the bundle over.
  EXPECT_TRUE(Open("config/building"));
  ResourceManager::UnloadSyncLoadedBundle("config/building");
  EXPECT_TRUE(Open("config/building")) << "a release alone unloads nothing";
  ResourceManager::GC();
  EXPECT_FALSE(Open("config/building"));
  EXPECT_FALSE(ResourceManager::IsRecorded("config/building"));
  // Collection closes the bundle but leaves its assets alone. Deinitialize and the immediate
  // unload with true, tested further down, destroy them as well.
  EXPECT_EQ(TextOf(first), "wall=3") << "loaded objects stay usable";
}

// The mapping follows the manifest, not the package. All three bundles are packed in both cases,
// but only when the manifest lists x.cn does the cn locale redirect x, x.en and x.cn to it.
// Without that entry, x stays "base" and x.en stays "en", although x.cn still lies in the package.
TEST_F(ManagerTest, VariantsMapBaseAndVariantNamesToTheLocale) {
  // Each variant holds the asset "x".
  auto variant = [](const std::string& name, const std::string& text) -> PackageEntry {
    // The bundle name changes with the variant while the asset name stays "x", so one request
    // works whichever variant is chosen and the text tells which bundle answered.
    return {name, AsText(TextBundle(name, "x", text))};
  };
  const std::vector<PackageEntry> bundles{variant("x", "base"), variant("x.en", "en"), variant("x.cn", "cn")};
  struct Case {
    const char* what;
    std::vector<engine::ManifestEntry> manifest;
    std::vector<std::pair<const char*, const char*>> loads;  // name → text
  } cases[] = {
      {"with x.cn", {{"x", "", {}}, {"x.en", "en", {}}, {"x.cn", "cn", {}}}, {{"x", "cn"}, {"x.en", "cn"}, {"x.cn", "cn"}}},
      {"without x.cn", {{"x", "", {}}, {"x.en", "en", {}}}, {{"x", "base"}, {"x.en", "en"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy per case keeps the manifest of the first case out of the second package.
    std::vector<PackageEntry> entries = bundles;
    entries.push_back(Manifest(c.manifest));
    Start(entries, "cn");
    for (const auto& [name, text] : c.loads)
      EXPECT_EQ(TextOf(ResourceManager::LoadAsset(name, "x", AssetKind::Text)), text) << name;
    // Ends this case's manager so that the next Start reads the other manifest.
    ResourceManager::Deinitialize();
  }
}

// Only ui/login is requested. It needs shader/mfm, which in turn needs font/wryh.cn, so finding
// the font open proves that dependencies are followed through the whole chain and not just one
// level down.
TEST_F(ManagerTest, DependenciesLoadFirstAndTheClosureIsCachedMapped) {
  Start({Manifest({{"ui/login", "", {"shader/mfm"}}, {"shader/mfm", "", {"font/wryh.cn"}}, {"font/wryh.cn", "cn", {}}}),
         Text("ui/login", "login"), Text("shader/mfm", "mfm"), Text("font/wryh.cn", "font")},
        "cn");
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("ui/login", AssetKind::Text)), "login");
  EXPECT_TRUE(Open("shader/mfm"));
  EXPECT_TRUE(Open("font/wryh.cn"));
  EXPECT_EQ(ResourceManager::SyncReferenceCount("shader/mfm"), 0) << "dependencies are not referenced";
  // While the bundle is referenced its dependencies survive the collection; then they all go.
  ResourceManager::GC();
  // ui/login still has a count of 1, and that alone must protect a bundle two links away.
  EXPECT_TRUE(Open("font/wryh.cn"));
  ResourceManager::UnloadSyncLoadedBundle("ui/login");
  ResourceManager::GC();
  // A single collection has to empty the whole chain; a dependency must not linger until a second
  // pass because its dependent was still open when the first began.
  EXPECT_EQ(ResourceManager::LoadedAssetBundlesCount(), 0);
}

TEST_F(ManagerTest, PreservedBundlesSurviveCollectionAndClearButNotTheEnd) {
  Start({Manifest({{"shader/mfm", "", {"shader/common"}}, {"shader/common", "", {}}, {"other", "", {}}}),
         Text("shader/mfm", "mfm"), Text("shader/common", "common"), Text("other", "o")});
  auto mfm = ResourceManager::LoadAsset("shader/mfm", AssetKind::Text);
  ResourceManager::LoadAsset("other", AssetKind::Text);
  ResourceManager::Preserve("shader/mfm");
  // The load count drops to 0 here, so from now on only the Preserve call can keep shader/mfm
  // open.
  ResourceManager::UnloadSyncLoadedBundle("shader/mfm");
  ResourceManager::UnloadSyncLoadedBundle("other");
  ResourceManager::GC();
  EXPECT_TRUE(Open("shader/mfm"));
  EXPECT_FALSE(Open("shader/common")) << "preserving covers the named bundle only";
  EXPECT_FALSE(Open("other"));
  // Clear has to spare both the open bundle and its record, hence the two checks after it.
  ResourceManager::Clear();
  EXPECT_TRUE(Open("shader/mfm"));
  EXPECT_TRUE(ResourceManager::IsRecorded("shader/mfm"));
  // The reference is taken while the asset still lives and reads as false once the asset is
  // destroyed, which makes the destruction by Deinitialize visible.
  engine::AssetRef<engine::Asset> ref(mfm);
  ResourceManager::Deinitialize();
  EXPECT_FALSE(Open("shader/mfm"));
  EXPECT_FALSE(ref) << "the end destroys what was loaded";
}

TEST_F(ManagerTest, ASynchronousRequestFinishesAPendingAsynchronousLoad) {
  Start({Manifest({}), Text("ui/login", "login")});
  // The delay keeps the asynchronous open pending, so the synchronous request below arrives in the
  // middle of it.
  world().bundles().latency.bundle = 5;
  auto op = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text);
  EXPECT_EQ(ResourceManager::AsyncLoadTasksCount(), 1);
  EXPECT_FALSE(Open("ui/login"));
  // The bundle was not open a line earlier and no step has run, so this call must complete the
  // pending load itself and return the asset at once.
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("ui/login", AssetKind::Text)), "login");
  EXPECT_TRUE(ResourceManager::IsRecorded("ui/login"));
  // Six steps outlast the latency of 5. The first operation must still finish normally, and the
  // bundle must not be opened a second time.
  Step(6);
  EXPECT_TRUE(op->IsAllDone());
  EXPECT_EQ(TextOf(op->GetAsset()), "login");
  EXPECT_EQ(ResourceManager::LoadedAssetBundlesCount(), 1);
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();  // opened once: no "already loaded"
}

// Walks through each reason to refuse, then the success: nothing loaded, a count of 2, a count of
// 1 while an operation depends on the bundle, and finally a count of 1 with no other holder.
TEST_F(ManagerTest, ImmediateUnloadRefusesWhileAnythingElseHoldsTheBundle) {
  Start({Manifest({{"ui/login", "", {"shader/mfm"}}, {"shader/mfm", "", {}}}), Text("ui/login", "login"),
         Text("shader/mfm", "mfm")});
  ResourceManager::UnloadSyncLoadedBundleImmediate("shader/mfm", true);
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] UnloadSyncLoadedBundleImmediate not loaded shader/mfm"));
  auto mfm = ResourceManager::LoadAsset("shader/mfm", AssetKind::Text);
  ResourceManager::LoadAsset("shader/mfm", AssetKind::Text);
  ResourceManager::UnloadSyncLoadedBundleImmediate("shader/mfm", true);
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] UnloadSyncLoadedBundleImmediate: refCount != 1 shader/mfm"));
  // A refused unload must not consume a reference, so the count is still 2.
  EXPECT_EQ(ResourceManager::SyncReferenceCount("shader/mfm"), 2);
  // Brings the count from 2 to 1, so that the next refusal can only come from the dependency.
  ResourceManager::UnloadSyncLoadedBundle("shader/mfm");
  // ui/login depends on shader/mfm. No step runs before the next unload, so the dependency has to
  // count as active from the moment the operation is created.
  auto op = ResourceManager::LoadAssetAsync("ui/login", AssetKind::Text);
  ResourceManager::UnloadSyncLoadedBundleImmediate("shader/mfm", true);
  EXPECT_TRUE(console().Has(Channel::Error, "UnloadSyncLoadedBundleImmediate: bundle is active (dependency) shader/mfm"));
  // Releasing the operation frees the dependency at once; neither a step nor a collection is
  // needed before the unload succeeds.
  op->Unload();
  engine::AssetRef<engine::Asset> ref(mfm);
  // This time the loaded object goes together with the bundle, so the reference made just before
  // reads as empty.
  ResourceManager::UnloadSyncLoadedBundleImmediate("shader/mfm", true);
  EXPECT_FALSE(Open("shader/mfm"));
  EXPECT_FALSE(ref);
  EXPECT_EQ(ResourceManager::SyncReferenceCount("shader/mfm"), 0);
}

TEST_F(ManagerTest, CompressedBundlesLoadFromMemoryWithAWarning) {
  // The last argument asks for a compressed entry. Such an entry takes the memory path in both
  // kinds of load, and each path logs its own prefix.
  Start({Manifest({}), Text("zipped/a", "a", true), Text("zipped/b", "b", true)});
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("zipped/a", AssetKind::Text)), "a");
  EXPECT_TRUE(console().Has(Channel::Warning, "[ResourceManager] [Sync]zipped/a will load from memory"));
  auto op = ResourceManager::LoadAssetAsync("zipped/b", AssetKind::Text);
  // Checked before any step, so the asynchronous warning must come from within the request itself.
  EXPECT_TRUE(console().Has(Channel::Warning, "[ResourceManager] [Async]zipped/b will load from memory"));
  EXPECT_TRUE(StepUntil([&] { return op->IsAllDone(); }, 10));
  EXPECT_EQ(TextOf(op->GetAsset()), "b");
}

TEST_F(ManagerTest, DamagedCompressedEntriesFailWithALogLine) {
  // Deflated bytes cut short inside the archive: the entry cannot be read whole either way.
  std::string bundle = AsText(TextBundle("zipped/bad", "zipped/bad", std::string(4000, 'q')));
  // The package is built by hand instead of through Start, because its bytes must be damaged after
  // packing and before Initialize reads them.
  fs::path pkg = Package("main.pkg", {Manifest({}), {"zipped/bad", bundle, true}});
  std::string bytes = ReadFile(pkg);
  auto at = bytes.find("zipped/bad", 40);  // the local header's name, then the data
  ASSERT_NE(at, std::string::npos);
  // The name is 10 characters long, so the damage begins 10 bytes past its end and covers at most
  // 40 bytes. XOR with a nonzero value is certain to change each byte it touches, and the size
  // check keeps the loop inside the file.
  for (size_t i = at + 20; i < at + 60 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  std::ofstream(pkg, std::ios::binary | std::ios::trunc) << bytes;
  ResourceManager::SetPackagePath(pkg.string());
  ResourceManager::Initialize();

  EXPECT_FALSE(ResourceManager::LoadAsset("zipped/bad", AssetKind::Text));
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] ArchiveDriveException ")) << console().Dump();
  auto op = ResourceManager::LoadAssetAsync("zipped/bad", AssetKind::Text);
  // The failure is logged during the request. The operation itself still needs one step before it
  // is done, and it ends without an asset.
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] Exception ")) << console().Dump();
  Step();
  EXPECT_TRUE(op->IsAllDone());
  EXPECT_FALSE(op->GetAsset());
}

TEST_F(ManagerTest, AMissingManifestIsLoggedAndTriedAgain) {
  // The package has no manifest entry. The bundle must load all the same, with the manifest
  // failure only logged.
  Start({Text("ui/login", "login")});
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("ui/login", AssetKind::Text)), "login");
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] Failed to load AssetBundleManifest"));
  // Emptying the console proves that the second message is new, so the failed manifest load was
  // attempted again and not remembered.
  console().Clear();
  ResourceManager::LoadAsset("ui/login", AssetKind::Text);
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] Failed to load AssetBundleManifest"));
}

TEST_F(ManagerTest, DiagnosticsCountAndDump) {
  Start({Manifest({}), Text("a", "a"), Text("b", "b")});
  ResourceManager::LoadAsset("a", AssetKind::Text);
  ResourceManager::LoadAsset("a", AssetKind::Text);
  ResourceManager::LoadAsset("b", AssetKind::Text);
  // A failed synchronous load leaves neither a record nor a reference, so "missing" appears in
  // none of the dumps below.
  ResourceManager::LoadAsset("missing", AssetKind::Text);
  auto op1 = ResourceManager::LoadAssetAsync("b", AssetKind::Text);
  auto op2 = ResourceManager::LoadAssetAsync("b", AssetKind::Text);
  auto op3 = ResourceManager::LoadAssetAsync("gone", AssetKind::Text);  // recorded as failed at once
  // The debug name takes the place of the bundle name in the operation dumps, while the bundle
  // dump still says "gone".
  op3->SetDebugName("third");
  console().Clear();
  EXPECT_EQ(ResourceManager::LoadedAssetBundlesCount(true), 3);
  // This is a sum of references and not a number of bundles: 2 for a plus 1 for b.
  EXPECT_EQ(ResourceManager::ActiveSyncLoadedBundlesCount(true), 3);
  // Also a sum of references: 2 for b plus 1 for the operation named third. The loading list below
  // instead prints one line per operation, so b appears there twice.
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(true), 3);
  EXPECT_EQ(ResourceManager::AsyncLoadingOperationsCount(true), 3);
  EXPECT_EQ(ResourceManager::AsyncLoadTasksCount(true), 0);
  // Compares the complete output in order, so a change in sorting, wording or framing of a section
  // breaks this test.
  EXPECT_EQ(console().Texts(Channel::Plain),
            (std::vector<std::string>{
                "[ResourceManager]======LoadedAssetBundles======>>> Count:3", "[Success]\ta", "[Success]\tb",
                "[Failed]\tgone", "[ResourceManager]======LoadedAssetBundles======<<<",
                "[ResourceManager]======SyncLoadedBundles======>>> Count:3", "Ref:1\tb", "Ref:2\ta",
                "[ResourceManager]======SyncLoadedBundles======<<<",
                "[ResourceManager]======ActiveAsyncLoadOperations======>>> Count:3", "Ref:1\tthird", "Ref:2\tb",
                "[ResourceManager]======ActiveAsyncLoadOperations======<<<",
                "[ResourceManager]======AsyncLoadingOperations======>>> Count:3", "b", "b", "third",
                "[ResourceManager]======AsyncLoadingOperations======<<<",
                "[ResourceManager]======AsyncLoadTasks======>>> Count:0", "[ResourceManager]======AsyncLoadTasks======<<<"}));
  EXPECT_EQ(ResourceManager::LoadedAssetBundlesCount(), 3);
  console().Clear();
  ResourceManager::LoadedAssetBundlesCount(false);
  EXPECT_TRUE(console().Texts(Channel::Plain).empty());
}

}  // namespace
}  // namespace resources_test
