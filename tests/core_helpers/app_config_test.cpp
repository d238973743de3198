#include "core/app_config.h"
#include "fixture.h"

namespace {

using Tolvane::AppConfig;

class AppConfigTest : public HelpersTest {};

TEST_F(AppConfigTest, DeviceLanguageTags) {
  struct Case { const char* tag; const char* code; };
  const Case cases[] = {
      {"zh-CN", "cn"},    {"zh-Hans-CN", "cn"}, {"zh-CHS", "cn"}, {"zh-TW", "tw"}, {"zh-Hant-HK", "tw"},
      {"zh-SG", "tw"},    {"en-US", "en"},      {"en-GB", "en"},  {"ja-JP", "jp"}, {"ko-KR", "kr"},
      {"fr-FR", "fr"},    {"de-AT", "de"},      {"vi-VN", "vn"},  {"th-TH", "th"},
      {"en", ""},         {"zh", ""},           {"pt-BR", ""},    {"", ""},       {"EN-us", ""},
  };
  for (auto& c : cases) EXPECT_EQ(AppConfig::MapDeviceLanguage(c.tag), c.code) << c.tag;
}

}  // namespace
