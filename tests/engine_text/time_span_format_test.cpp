/*
 * Runs format strings and millisecond counts through the time span formatter, covering both
 * accepted and refused formats.
 */
#include "engine/time_span_format.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TimeSpanFormat, CustomAndConstantForms) {
  struct Case { const char* format; int64_t ms; const char* want; };
  const Case cases[] = {
      {R"({0:hh\:mm\:ss})", 3723000, "01:02:03"},
      {R"({0:hh\:mm\:ss})", 90000000, "01:00:00"},  // hours of the day: a day and one hour
      {R"({0:d\d\ hh\:mm})", 90000000, "1d 01:00"},
      {R"(left {0:m\:ss} s)", 65000, "left 1:05 s"},
      {R"({0:ss\.fff})", 1234, "01.234"},
      {"{0:mm':'ss}", 61000, "01:01"},
      {"{0}", 3723000, "01:02:03"},
      {"{0}", -90061500, "-1.01:01:01.5000000"},
      {"{{{0:ss}}}", 5000, "{05}"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimeSpan(c.format, c.ms), c.want) << c.format;
  // Literal text inside a specifier must be escaped or quoted, so a bare colon is refused, as are
  // other indices, unclosed parts and overlong runs.
  for (const char* bad : {"{0:hh:mm}", "{1}", "{0", "}", "{0:hhh}", "{0:'x}", "{0:\\}"})
    EXPECT_FALSE(TryFormatTimeSpan(bad, 1000).has_value()) << bad;
  // A refused format comes back unchanged instead of failing.
  EXPECT_EQ(FormatTimeSpan("{0:hh:mm}", 1000), "{0:hh:mm}");
  // INT64_MIN has no positive counterpart in 64 bits, so plain negation would overflow.
  EXPECT_EQ(FormatTimeSpan("{0}", INT64_MIN).substr(0, 1), "-");
}

}  // namespace
}  // namespace engine
