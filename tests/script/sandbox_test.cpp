// What scripts of the downloaded assembly can and cannot reach.
#include <cstdio>
#include <fstream>

#include "engine/console.h"
#include "fixture.h"

namespace {

using engine::Value;

struct Sandbox : script_test::DomainFixture {};

// On failure load returns nil and a message, so the binary chunk is checked once for the nil and
// once for the text, the second time with mode 'b' asked for outright. An environment passed as an
// explicit nil must stay nil: load returns one result, and the chunk sees _ENV as nil instead of
// the globals.
TEST_F(Sandbox, OpensOnlyTheSafeLibraries) {
  // Each expression must be true in the domain.
  const char* const checks[] = {
      "io == nil",
      "debug == nil",
      "dofile == nil and loadfile == nil",
      "os.execute == nil and os.getenv == nil and os.remove == nil and os.exit == nil",
      "os.rename == nil and os.tmpname == nil and os.date == nil",
      "type(os.clock()) == 'number' and math.type(os.time()) == 'integer'",
      "package.loadlib == nil and package.searchers == nil and package.path == nil and package.cpath == nil",
      "type(string.format) == 'function' and type(table.concat) == 'function'",
      "type(math.floor) == 'function' and type(utf8.char) == 'function'",
      "type(coroutine.wrap) == 'function'",
      "load('return 1 + 1')() == 2",
      "load(string.dump(function() end)) == nil",
      "select(2, load(string.dump(function() end), 'x', 'b')):find('binary chunk') ~= nil",
      "select('#', load('return _ENV', 'e', 't', nil)) == 1 and load('return _ENV', 'e', 't', nil)() == nil",
      "collectgarbage('count') > 0",
  };
  for (const char* check : checks) {
    script::CallResult r = Eval(check);
    ASSERT_TRUE(r.ok()) << check << ": " << r.error;
    EXPECT_EQ(r.value, Value(true)) << check;
  }
}

TEST_F(Sandbox, RequireResolvesOnlyModulesOfTheAssembly) {
  // A module file next to the test would be found by a stock Lua.
  const char* probe = "sandbox_probe.lua";
  { std::ofstream(probe) << "return 'from disk'"; }
  // require passes the module name to the preload function, which is how Util gets its name back.
  // The result is cached, so two calls return the same table; running the loader twice would give
  // two different tables and fail Same.
  Load(R"lua(
    package.preload["Game.Util"] = function(name) return {name = name} end
    class("Mods")
    function Mods.Util() return require("Game.Util").name end
    function Mods.Same() return require("Game.Util") == require("Game.Util") end
    function Mods.Disk() return require("sandbox_probe") end
    function Mods.Std() return require("string") == string end
  )lua");
  EXPECT_EQ(domain->InvokeStatic("Mods", "Util").value, Value("Game.Util"));
  EXPECT_EQ(domain->InvokeStatic("Mods", "Same").value, Value(true));
  EXPECT_EQ(domain->InvokeStatic("Mods", "Std").value, Value(true));
  script::CallResult disk = domain->InvokeStatic("Mods", "Disk");
  // The probe goes before the checks on the result, so it does not stay on disk when one of them
  // fails.
  std::remove(probe);
  EXPECT_EQ(disk.status, script::CallStatus::ScriptError);
  EXPECT_NE(disk.error.find("module 'sandbox_probe' is not part of the script assembly"), std::string::npos)
      << disk.error;
}

TEST_F(Sandbox, PrintGoesToTheEngineConsole) {
  std::vector<std::string> lines;
  auto& console = engine::Console::Current();
  console.SetEchoToStderr(false);
  const auto sink = console.AddSink([&](const engine::ConsoleEntry& e) {
    // Other channels are skipped, so unrelated console output cannot upset the exact comparison
    // below.
    if (e.channel == engine::Channel::Plain) lines.push_back(e.text);
  });
  EXPECT_TRUE(Eval("print('a', 1, nil, true)").ok());
  // The sink holds a reference to the local lines, so it has to be removed before the test
  // returns.
  console.RemoveSink(sink);
  console.SetEchoToStderr(true);
  // One print makes one entry, with its arguments joined by tabs and no newline at the end.
  EXPECT_EQ(lines, (std::vector<std::string>{"a\t1\tnil\ttrue"}));
}

}  // namespace
