/*
 * Reads a stage number from 1 up out of a "deploy=" argument: "deploy=3" gives 3, while
 * "deploy=3x" and "deploy=0" fail and leave `stage` unchanged.
 */
#include "offline_deploy.h"

#include <charconv>
#include <string_view>

bool ParseDeployStage(const std::string& sample, int32_t& stage) {
  constexpr std::string_view kPrefix = "deploy=";
  if (sample.rfind(kPrefix, 0) != 0) return false;
  const char* first = sample.data() + kPrefix.size();
  const char* last = sample.data() + sample.size();
  int32_t v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || first == last || v < 1) return false;
  stage = v;
  return true;
}
