// The runtime's rules: statuses, resume and reset, the active switch, rsel draws, and the load
// checks that turn a bad tree file into false and one log line.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toy_agent.h"

namespace {

using bt::Status;
using bt_toys::Walker;

// Answers a scripted list of draws and counts them.
class ScriptedRandom final : public bt::IRandom {
 public:
  std::vector<int32_t> draws;
  size_t used = 0;
  int32_t Next(int32_t min, int32_t max) override {
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 100);
    return used < draws.size() ? draws[used++] : (++used, 0);
  }
};

std::string Join(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

std::string Tree(std::string_view root, std::string_view vars = "{}", std::string_view agent = "Walker") {
  return "{\"agent\":\"" + std::string(agent) + "\",\"vars\":" + std::string(vars) + ",\"root\":" + std::string(root) + "}";
}

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() { bt_toys::RegisterToys(reg); }

  // Loads `text` as a new tree on a fresh walker and makes it current.
  Walker& Walk(std::string_view text) {
    const std::string name = "t" + std::to_string(trees++);
    files.Put(name, text);
    walkers.push_back(std::make_unique<Walker>(&ws));
    EXPECT_TRUE(walkers.back()->SetCurrentTree(name)) << Join(logs);
    return *walkers.back();
  }

  bt::Registry reg;
  bt::MemoryFileManager files;
  std::vector<std::string> logs;
  bt::Workspace ws{reg, files, [this](std::string_view line) { logs.emplace_back(line); }};
  std::vector<std::unique_ptr<Walker>> walkers;
  int trees = 0;
};

struct RunCase {
  const char* name;
  std::string tree;
  std::vector<Status> statuses;  // one per run
  const char* trace;
  int32_t hp = 100;
};

// Composites nested `depth` deep, each saying aK before and bK after the next, a walk inside.
std::string NestedSeqs(int depth) {
  std::string tree = R"({"call":"Walk","args":[2]})";
  for (int k = depth - 1; k >= 0; --k) {
    const std::string n = std::to_string(k);
    tree = R"({"seq":[{"call":"Say","args":["a)" + n + R"("]},)" + tree + R"(,{"call":"Say","args":["b)" + n + R"("]}]})";
  }
  return Tree(tree);
}

std::string NestedTrace(int depth) {
  std::string a, b;
  for (int k = 0; k < depth; ++k) a += "a" + std::to_string(k) + " ";
  for (int k = depth - 1; k >= 0; --k) b += " b" + std::to_string(k);
  return a + "walk walk" + b + " " + a + "walk";
}

TEST_F(RuntimeTest, NodeKindsGiveTheirStatusesAndResumeRunningChildren) {
  const auto S = Status::Success, F = Status::Failure, R = Status::Running;
  // An agent keeps a few composites' running children in itself and more in a block of their
  // own: both sides of that line resume every level.
  const std::string nested3 = NestedSeqs(3), trace3 = NestedTrace(3);
  const std::string nested40 = NestedSeqs(40), trace40 = NestedTrace(40);
  const std::vector<RunCase> cases = {
      {"three nested composites resume at every level", nested3, {R, S, R}, trace3.c_str()},
      {"forty nested composites resume at every level", nested40, {R, S, R}, trace40.c_str()},
      {"seq resumes its running child without re-running earlier ones",
       Tree(R"({"seq":[{"call":"Say","args":["a"]},{"call":"Walk","args":[3]},{"call":"Say","args":["b"]}]})"),
       {R, R, S, R},
       "a walk walk walk b a walk"},
      {"sel resumes too and stops on the first success",
       Tree(R"({"sel":[{"call":"IsReady"},{"seq":[{"call":"Walk","args":[2]},{"call":"Say","args":["x"]}]},{"call":"Say","args":["never"]}]})"),
       {R, S},
       "walk walk x"},
      {"seq fails on the first failure", Tree(R"({"seq":[{"call":"Say","args":["a"]},{"call":"IsReady"},{"call":"Say","args":["b"]}]})"), {F}, "a"},
      {"decorators: not, succeed, fail; running passes through",
       Tree(R"({"seq":[{"not":{"cmp":["$hp","<",0]}},{"succeed":{"call":"IsReady"}},{"not":{"fail":{"call":"Say","args":["z"]}}},{"not":{"call":"Walk","args":[2]}}]})"),
       {R, F},
       "z walk walk"},
      {"a status of invalid counts as failure; void calls succeed",
       Tree(R"({"sel":[{"seq":[{"set":["ready",true]},{"call":"Answer"}]},{"call":"Hit","args":[1]}]})"), {S}, "", 99},
      {"@var do-once pattern and property writes",
       Tree(R"({"seq":[{"sel":[{"cmp":["@done","==",true]},{"seq":[{"call":"Say","args":["once"]},{"set":["@done",true]}]}]},{"call":"Hit","args":[10]}]})",
            R"({"done":false})"),
       {S, S, S},
       "once",
       70},
      {"enumerations by name, with or without the enum's name",
       Tree(R"({"seq":[{"set":["mode","Mode.Busy"]},{"cmp":["$mode","==","Busy"]},{"cmp":[1,"==","$mode"]},{"set":["mode",2]},{"cmp":["$mode",">","Idle"]}]})"),
       {S},
       ""},
      {"references: set from a call, null compares, list elements outside the list are null",
       Tree(R"({"seq":[{"set":["target",{"call":"FindFriend"}]},{"cmp":["$target","==",null]},{"cmp":["$friends[3]","==",null]},{"call":"Greet","args":["$target"]},{"call":"Greet","args":["$self"]}]})"),
       {S},
       "nobody hello"},
      {"call results as arguments",
       Tree(R"({"seq":[{"call":"Hit","args":[{"call":"Heal","args":[5]}]},{"cmp":["$hp","==",0]},{"cmp":["$traceLength","==",0]}]})"), {S}, "", 0},
      {"empty seq succeeds, empty sel fails", Tree(R"({"sel":[{"seq":[]},{"call":"Say","args":["no"]}]})"), {S}, ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Walker& w = Walk(c.tree);
    w.answer = Status::Invalid;
    std::vector<Status> got;
    for (size_t i = 0; i < c.statuses.size(); ++i) got.push_back(w.Exec());
    EXPECT_EQ(got, c.statuses);
    EXPECT_EQ(Join(w.trace), c.trace);
    EXPECT_EQ(w.hp, c.hp);
  }
  EXPECT_TRUE(logs.empty()) << Join(logs);
}

TEST_F(RuntimeTest, WritableListsTakeAWholeListOrOneElement) {
  Walker pal(&ws), pal2(&ws);
  Walker& w = Walk(Tree(R"({"seq":[
      {"set":["rivals","$friends"]},{"cmp":["$rivals[1]","!=",null]},
      {"set":["rivals[0]","$self"]},{"cmp":["$rivals[0]","==","$self"]},
      {"set":["rivals[5]","$self"]},
      {"set":["rivals[1]",null]}]})"));
  w.friends = {&pal, &pal2};
  EXPECT_EQ(w.Exec(), Status::Success);
  // The element past the end changed nothing; the null left the list, as the agent keeps walkers only.
  EXPECT_EQ(w.rivals, (std::vector<Walker*>{&w}));
  EXPECT_EQ(w.friends, (std::vector<Walker*>{&pal, &pal2}));

  // A list written from itself reads its old whole.
  Walker& self = Walk(Tree(R"({"seq":[{"set":["rivals","$rivals"]}]})"));
  self.rivals = {&pal, &pal2};
  EXPECT_EQ(self.Exec(), Status::Success);
  EXPECT_EQ(self.rivals, (std::vector<Walker*>{&pal, &pal2}));
  EXPECT_TRUE(logs.empty()) << Join(logs);
}

TEST_F(RuntimeTest, ResetForgetsRunningChildrenAlsoFromInsideTheRun) {
  Walker& w = Walk(Tree(R"({"seq":[{"call":"Say","args":["a"]},{"call":"Walk","args":[3]},{"call":"Say","args":["b"]}]})"));
  EXPECT_EQ(w.Exec(), Status::Running);
  w.ResetTree();
  w.walked = 0;
  EXPECT_EQ(w.Exec(), Status::Running);
  EXPECT_EQ(Join(w.trace), "a walk a walk");

  // The action resets the tree that is running it: the run ends with the action's status and
  // the next run starts at the root (not at the restarting child).
  Walker& r = Walk(Tree(R"({"seq":[{"call":"Say","args":["a"]},{"sel":[{"call":"IsReady"},{"call":"Restart"}]},{"call":"Say","args":["b"]}]})"));
  EXPECT_EQ(r.Exec(), Status::Running);
  EXPECT_EQ(r.Exec(), Status::Running);
  EXPECT_EQ(Join(r.trace), "a restart a restart");

  // Making a tree current again also starts it afresh.
  Walker& s = Walk(Tree(R"({"seq":[{"call":"Say","args":["a"]},{"call":"Walk","args":[2]}]})"));
  EXPECT_EQ(s.Exec(), Status::Running);
  ASSERT_TRUE(s.SetCurrentTree(s.currentTreeName()));
  EXPECT_EQ(s.Exec(), Status::Success);
  EXPECT_EQ(Join(s.trace), "a walk a walk");
}

TEST_F(RuntimeTest, InactiveDroppedOrTreelessAgentsGiveInvalidWithoutRunning) {
  Walker& w = Walk(Tree(R"({"call":"Say","args":["ran"]})"));
  w.SetActive(false);
  EXPECT_EQ(w.Exec(), Status::Invalid);
  w.SetActive(true);
  EXPECT_EQ(w.Exec(), Status::Success);

  Walker fresh(&ws);
  EXPECT_EQ(fresh.Exec(), Status::Invalid);  // no current tree

  w.OnDestroy();
  EXPECT_EQ(w.workspace(), nullptr);
  EXPECT_EQ(w.Exec(), Status::Invalid);
  EXPECT_FALSE(w.LoadTree("t0"));
  EXPECT_EQ(Join(w.trace), "ran");
}

TEST_F(RuntimeTest, RselDrawsOncePerFreshEntryAndPicksByRunningShare) {
  ScriptedRandom random;
  ws.SetRandom(&random);
  // Weights 1, 2, 1 of 4: shares 1024, 3072, 4096 (1/4096); a draw n is q = n*4096/100.
  Walker& w = Walk(Tree(R"({"rsel":[{"weight":1,"node":{"call":"Say","args":["a"]}},
                                     {"weight":2,"node":{"call":"Walk","args":[2]}},
                                     {"weight":1,"node":{"call":"Say","args":["c"]}},
                                     {"weight":0,"node":{"call":"Say","args":["never"]}}]})"));
  struct Draw {
    int32_t n;
    const char* picked;
  };
  // 24 -> q 983 < 1024: a; 25 -> q 1024, not above 1024: the walk; 74 -> 3031: walk; 75 -> 3072: c.
  for (const Draw& d : {Draw{0, "a"}, Draw{24, "a"}, Draw{25, "walk"}, Draw{74, "walk"}, Draw{75, "c"}, Draw{99, "c"}}) {
    SCOPED_TRACE(d.n);
    random.draws = {d.n};
    random.used = 0;
    w.trace.clear();
    w.walked = 0;
    Status s = w.Exec();
    if (s == Status::Running) s = w.Exec();  // resuming the walk draws nothing
    EXPECT_EQ(s, Status::Success);
    EXPECT_EQ(random.used, 1u);
    EXPECT_EQ(w.trace.front(), d.picked);
  }

  ws.SetRandom(nullptr);
  EXPECT_EQ(w.Exec(), Status::Failure);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("without a random generator"), std::string::npos);
}

TEST_F(RuntimeTest, KindsShareTheirBaseVocabularyAndTreesFitTheirAgents) {
  files.Put("scout", Tree(R"({"seq":[{"call":"Look","args":[2]},{"cmp":["$range","==",5]},{"call":"Say","args":["far"]}]})", "{}", "Scout"));
  files.Put("walker", Tree(R"({"call":"Say","args":["hi"]})"));
  bt_toys::Scout scout(&ws);
  Walker plain(&ws);
  ASSERT_TRUE(scout.LoadTree("walker"));
  EXPECT_FALSE(plain.LoadTree("scout"));  // written for Scout; the tree itself is fine
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("written for Scout"), std::string::npos) << logs[0];
  ASSERT_TRUE(scout.SetCurrentTree("scout"));
  EXPECT_EQ(scout.Exec(), Status::Success);
  EXPECT_EQ(Join(scout.trace), "look long far");
}

TEST_F(RuntimeTest, TreesAreReadOnceAndSharedThroughTheCache) {
  files.Put("t", Tree(R"({"call":"Say","args":["x"]})"));
  Walker a(&ws), b(&ws);
  bt::Workspace other(ws.sharedCache());
  Walker c(&other);
  EXPECT_TRUE(a.SetCurrentTree("t"));
  EXPECT_TRUE(b.SetCurrentTree("t"));
  EXPECT_TRUE(c.SetCurrentTree("t"));
  EXPECT_EQ(files.OpenCount(), 1u);
  EXPECT_EQ(ws.cache().Size(), 1u);
}

struct BadCase {
  const char* name;
  std::map<std::string, std::string> files;  // tree name -> text; the case loads "t"
  std::vector<const char*> expect;           // substrings of the one log line
};

std::string Nested(int depth) {
  std::string s = R"({"call":"IsReady"})";
  for (int i = 1; i < depth; ++i) s = "{\"not\":" + s + "}";
  return s;
}

TEST_F(RuntimeTest, BadTreeFilesFailToLoadWithFilePathAndCause) {
  const std::vector<BadCase> cases = {
      {"missing file", {}, {"t.json", "file not found"}},
      {"not JSON", {{"t", "{\"agent\":"}}, {"t.json", "not JSON"}},
      {"unknown agent type", {{"t", Tree(R"({"seq":[]})", "{}", "Ghost")}}, {"t.json", "agent", "unknown agent type \"Ghost\""}},
      {"unknown member", {{"t", Tree(R"({"seq":[{"call":"IsReady"},{"call":"Fier"}]})")}}, {"t.json", "root.seq[1].call", "unknown member \"Fier\" of Walker"}},
      {"unknown property", {{"t", Tree(R"({"cmp":["$hq","==",1]})")}}, {"root.cmp[0]", "unknown member \"hq\""}},
      {"unknown node kind", {{"t", Tree(R"({"sel":[{"loop":[]}]})")}}, {"root.sel[0]", "unknown node kind \"loop\""}},
      {"two kinds in one node", {{"t", Tree(R"({"seq":[],"sel":[]})")}}, {"root", "two kinds"}},
      {"argument count", {{"t", Tree(R"({"call":"Walk"})")}}, {"root.args", "Walk takes 1 arguments, not 0"}},
      {"argument type", {{"t", Tree(R"({"call":"Walk","args":["far"]})")}}, {"root.args[0]", "expected int (-2147483648..2147483647), got \"far\""}},
      {"argument out of range", {{"t", Tree(R"({"call":"Walk","args":[4294967296]})")}}, {"root.args[0]", "expected int"}},
      {"unknown enum item", {{"t", Tree(R"({"set":["mode","Asleep"]})")}}, {"root.set[1]", "not an item of Mode"}},
      {"void call as a value", {{"t", Tree(R"({"cmp":[{"call":"Say","args":["x"]},"==",1]})")}}, {"root.cmp[0].call", "returns nothing"}},
      {"write to a read-only property", {{"t", Tree(R"({"set":["traceLength",1]})")}}, {"root.set[0]", "not a writable property"}},
      {"write to a read-only list", {{"t", Tree(R"({"set":["friends","$rivals"]})")}}, {"root.set[0]", "not a writable property"}},
      {"write to an element of a read-only list", {{"t", Tree(R"({"set":["friends[0]","$self"]})")}}, {"root.set[0]", "not an element of a writable list"}},
      {"a list from a value", {{"t", Tree(R"({"set":["rivals",null]})")}}, {"root.set[1]", "a list takes another list property"}},
      {"a list from a non-list", {{"t", Tree(R"({"set":["rivals","$target"]})")}}, {"root.set[1]", "a list takes another list property"}},
      {"an element from a non-agent", {{"t", Tree(R"({"set":["rivals[0]",1]})")}}, {"root.set[1]", "expected agent"}},
      {"undeclared variable", {{"t", Tree(R"({"cmp":["@seen","==",true]})")}}, {"root.cmp[0]", "@seen is not declared"}},
      {"ordering of references", {{"t", Tree(R"({"cmp":["$target","<",null]})")}}, {"root.cmp[1]", "compare only with == and !="}},
      {"rsel weights", {{"t", Tree(R"({"rsel":[{"weight":0,"node":{"seq":[]}}]})")}}, {"root.rsel", "add up to 0"}},
      {"tree cycle", {{"t", Tree(R"({"seq":[{"tree":"u"}]})")}, {"u", Tree(R"({"not":{"tree":"t"}})")}}, {"u.json", "root.not.tree", "tree cycle t -> u -> t"}},
      {"missing referenced tree", {{"t", Tree(R"({"tree":"gone"})")}}, {"gone.json", "file not found", "referenced from t.json at root.tree"}},
      {"referenced tree for a derived agent", {{"t", Tree(R"({"tree":"s"})")}, {"s", Tree(R"({"seq":[]})", "{}", "Scout")}}, {"s.json", "written for Scout"}},
      {"unsafe tree reference", {{"t", Tree(R"({"tree":"../secret"})")}}, {"../secret.json", "not a safe relative path"}},
      {"nesting beyond 64", {{"t", Tree(Nested(65))}}, {"t.json", "nesting deeper than 64"}},
      {"deeply nested JSON", {{"t", Tree(R"({"call":"Walk","args":[)" + std::string(200000, '[') + std::string(200000, ']') + "]}")}},
       {"root.args[0]", "expected int (-2147483648..2147483647), got an array"}},
      {"variable declared twice with two kinds", {{"t", Tree(R"({"tree":"u"})", R"({"x":1})")}, {"u", Tree(R"({"seq":[]})", R"({"x":"one"})")}}, {"u.json", "vars.x", "declared as int and as string"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    bt::MemoryFileManager mem;
    for (const auto& [name, text] : c.files) mem.Put(name, text);
    logs.clear();
    bt::Workspace w(reg, mem, [this](std::string_view line) { logs.emplace_back(line); });
    Walker agent(&w);
    EXPECT_FALSE(agent.LoadTree("t"));
    EXPECT_FALSE(agent.SetCurrentTree("t"));
    EXPECT_EQ(agent.Exec(), Status::Invalid);
    ASSERT_EQ(logs.size(), 2u);  // one line per failed load; failures are not cached
    EXPECT_EQ(logs[0].rfind("bt: tree \"t\" not loaded: ", 0), 0u) << logs[0];
    for (const char* part : c.expect) EXPECT_NE(logs[0].find(part), std::string::npos) << part << " in " << logs[0];
  }

  files.Put("deep", Tree(Nested(64)));
  Walker deep(&ws);
  EXPECT_TRUE(deep.LoadTree("deep"));
  EXPECT_FALSE(deep.LoadTree("/abs"));
}

}  // namespace
