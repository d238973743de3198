#pragma once
// Language keys of fixed texts.
#include <array>
#include <string_view>

class LanguageDefine {
 public:
  LanguageDefine() = default;

  // Hero attribute names, in attribute order.
  static constexpr std::array<std::string_view, 6> HeroAttrName = {
      "StrengthName", "LeaderShipName", "StaminaName", "HealthName", "AtkName", "DefName"};
};
