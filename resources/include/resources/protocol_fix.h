#pragma once
// The scheme every framework address gets. The choice of HTTPS belongs to the configuration
// service, a higher layer, which installs its FixProtocol when it starts; until then addresses
// get "http://" (the settings' default).
#include <functional>
#include <string>
#include <string_view>

namespace Tolvane {

class ProtocolFix {
 public:
  ProtocolFix() = delete;
  using Fn = std::function<std::string(std::string_view url)>;

  static std::string Apply(std::string_view url);
  static void Install(Fn fn) { S().installed = std::move(fn); }

  // A leading "https://", then a leading "http://", taken off; `https` picks the new scheme.
  static std::string WithScheme(std::string_view url, bool https);

 private:

 public:
  // One client's scheme rule.
  struct State {
    Fn installed;
  };

 private:
  static State& S();
};

}  // namespace Tolvane
