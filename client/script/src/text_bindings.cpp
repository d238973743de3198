// The text widgets' operations as the scripts reach them: the blocked-word filter and the
// built-in strings. Both act on the current context's (or world's) instance.
#include <memory>
#include <string>

#include "client_script/bindings.h"
#include "ui/shielded_word_data.h"
#include "ui/strings.h"

namespace Tolvane::Script {

void RegisterTextBindings(const std::shared_ptr<AppDomain>& domain) {
  BindingTable t(domain);
  t.Function("ShieldedWordData.Replace", [](std::string name) { return ShieldedWordData::Instance().Replace(name); });
  t.Function("ShieldedWordData.IsWord", [](std::string name) { return ShieldedWordData::Instance().IsWord(name); });
  t.Function("Tolvane.Strings.Get", [](std::string key) { return Strings::Instance().Get(key); });
}

}  // namespace Tolvane::Script
