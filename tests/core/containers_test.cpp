#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/object_pool.h"
#include "core/startup_contants.h"
#include "core/two_key_dictionary.h"

namespace {

TEST(TwoKeyDictionary, PairsAreDistinctKeys) {
  TwoKeyDictionary<std::string, int, std::string> d;
  d.Add("a", 1, "x");
  d.Add("a", 2, "y");
  EXPECT_THROW(d.Add("a", 1, "z"), std::invalid_argument);
  EXPECT_EQ(d.size(), 2u);
  std::string v = "unchanged";
  EXPECT_TRUE(d.TryGetValue("a", 2, v));
  EXPECT_EQ(v, "y");
  EXPECT_FALSE(d.TryGetValue("b", 1, v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(d.Remove("b", 1));
  EXPECT_EQ(d.size(), 2u);
  EXPECT_TRUE(d.Remove("a", 1));
  EXPECT_FALSE(d.ContainsKey("a", 1));
  EXPECT_TRUE(d.ContainsKey("a", 2));
}

struct Rec : IPoolableObject {
  int value = 0;
  int resets = 0;
  void Reset() override {
    value = 0;
    ++resets;
  }
};

TEST(ObjectPool, SizeFetchPut) {
  ObjectPool<Rec> pool;
  EXPECT_EQ(pool.PoolSize(), 10);
  pool.SetPoolSize(0);
  EXPECT_EQ(pool.PoolSize(), 1);
  auto a = pool.Fetch();  // empty pool: a new record
  auto b = pool.Fetch();
  a->value = 5;
  Rec* raw = a.get();
  pool.Put(std::move(a));
  EXPECT_EQ(pool.Count(), 1u);
  EXPECT_EQ(raw->value, 0);
  b->value = 7;
  Rec* dropped = b.get();
  pool.Put(std::move(b));  // full: reset, then dropped
  EXPECT_EQ(pool.Count(), 1u);
  auto c = pool.Fetch();
  EXPECT_EQ(c.get(), raw);
  EXPECT_NE(c.get(), dropped);
  pool.SetPoolSize(5);
  pool.Put(std::move(c));
  pool.Put(pool.Fetch());
  pool.Put(std::make_unique<Rec>());
  EXPECT_EQ(pool.Count(), 2u);
  pool.SetPoolSize(1);
  EXPECT_EQ(pool.Count(), 1u);
}

TEST(StartupContants, IdsFollowTheStartupOrder) {
  using S = Tolvane::StartupContants;
  const std::vector<int> order = {S::game_start, S::send_w001, S::receive_w001, S::parse_w001_success,
                                  S::CG_start, S::CG_end, S::before_show_bulletin, S::before_init_sdk,
                                  S::before_app_update, S::before_res_update, S::update_check_patches,
                                  S::update_check_patches_error, S::update_no_patch,
                                  S::update_breakpoint_download, S::update_download_patch, S::update_stop,
                                  S::update_download_success, S::update_download_error,
                                  S::update_check_crc_valid, S::update_check_crc_invalid,
                                  S::update_restart_download_patch, S::update_mount_patch_failed,
                                  S::update_success, S::before_serverlist_update,
                                  S::update_serverlist_success, S::update_no_serverlist,
                                  S::update_serverlist_error, S::wait_for_login_gui, S::game_defined_step_min};
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  EXPECT_EQ(S::update_check_patches_error, S::update_check_patches + 11);
  EXPECT_EQ(S::update_serverlist_error, 9031);
}

}  // namespace
