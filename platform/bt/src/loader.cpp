// Tree files: JSON checked against the registry and compiled in one pass. Every failure is a
// CompileError carrying the file, the node path and the cause.
#include <algorithm>
#include <charconv>
#include <map>
#include <nlohmann/json.hpp>

#include "tree.h"

namespace bt {
namespace {

using Json = nlohmann::json;

// Turns one named tree file, and the files it refers to, into a single Tree of resolved members
// and typed constants. CompileTree uses a new Compiler per call, since its counters, variables and
// file stack belong to one compile. Compile reads the document, lets Header find the agent type
// and declare the variables, then descends from the root, with CompileNode handling nodes and
// CompileValue their operands. Inline repeats the read and header steps for a referenced file and
// splices its root in, sharing the variables, slot numbers and limits. Failures unwind from any
// depth to CompileTree, which turns them into text.
constexpr const char* kExt = ".json";
// Each weighted entry also compiles a node counted against kMaxNodes, so a weight sum stays below
// 65536 * 1000000 = 65,536,000,000, well inside int64_t.
constexpr int64_t kMaxWeight = 1000000;

// An empty path means the failure concerns the file as a whole; CompileTree then leaves that part
// out of the message.
struct CompileError {
  std::string file;
  std::string path;
  std::string cause;
};

struct VarDecl {
  ValueType type;
  Value init;
};

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The JSON value's text for messages, kept short; containers by kind (dumping a deeply nested
// one would recurse as deep as it goes).
std::string Show(const Json& j) {
  if (j.is_array()) return "an array";
  if (j.is_object()) return "an object";
  std::string s = j.dump();
  // Text of 41 characters or more becomes 37 plus three dots, so the result is 40 at most.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Tells operands whose type comes from a declaration from plain literals. {"const": "$x"} is not a
// reference, which is how a string starting with $ or @ is written literally.
bool IsReference(const Json& j) {
  if (j.is_object()) return j.contains("call");
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  return !s.empty() && (s[0] == '$' || s[0] == '@');
}

class Compiler {
 public:
  Compiler(const Registry& registry, FileManager& files) : registry_(registry), files_(files) {}

  // Meant to run once per Compiler, because nothing resets slots_, nodes_, vars_ or stack_. The
  // tree keeps raw pointers to registry types and members, so the registry must outlive it.
  std::shared_ptr<const Tree> Compile(std::string_view name) {
    auto tree = std::make_shared<Tree>();
    tree->name = std::string(name);
    const Json& doc = Read(tree->name);
    file_ = tree->name + kExt;
    type_ = Header(doc);
    tree->agentType = type_;
    stack_.push_back(tree->name);
    tree->root = CompileNode(doc.at("root"), "root", 1);
    tree->slots = slots_;
    CollectVarsSet(tree->root, tree->varsSet);
    return tree;
  }

 private:
  // Walks the tree in pre-order and keeps the first occurrence of each name. Set nodes that write
  // a property are passed over, as they need no variable storage.
  static void CollectVarsSet(const Node& n, std::vector<std::string>& out) {
    if (n.kind == Node::Kind::Set && n.lhs.op == Expr::Op::Var &&
        std::find(out.begin(), out.end(), n.lhs.var) == out.end()) {
      out.push_back(n.lhs.var);
    }
    for (const Node& c : n.children) CollectVarsSet(c, out);
  }

  [[noreturn]] void Fail(const std::string& path, std::string cause) const { throw CompileError{file_, path, std::move(cause)}; }

  // Parses a file at most once per compile and hands out a reference into docs_. Callers hold that
  // reference while nested reads add more documents, which works because std::map does not move
  // its elements on insertion. Errors name the file being read rather than file_, which still
  // names the referring file at that point.
  const Json& Read(const std::string& name) {
    auto it = docs_.find(name);
    if (it != docs_.end()) return it->second;
    const std::string file = name + kExt;
    // Checked before the name reaches the file manager, because names also come from "tree" nodes
    // in the JSON.
    if (!IsSafeTreePath(name)) throw CompileError{file, "", "tree name is not a safe relative path"};
    std::vector<std::byte> bytes = files_.FileOpen(name, kExt);
    // Closed before the size checks and the parse, so a throw below does not leave the file open.
    files_.FileClose(name, kExt, bytes);
    if (bytes.empty()) throw CompileError{file, "", "file not found or empty"};
    if (bytes.size() > kMaxFileBytes) throw CompileError{file, "", "file larger than " + std::to_string(kMaxFileBytes) + " bytes"};
    Json doc;
    try {
      const auto* p = reinterpret_cast<const char*>(bytes.data());
      doc = Json::parse(p, p + bytes.size());
    } catch (const Json::exception& e) {
      throw CompileError{file, "", std::string("not JSON: ") + e.what()};
    }
    return docs_.emplace(name, std::move(doc)).first->second;
  }

  // Checks the top level and declares its variables; returns the agent type.
  const AgentType* Header(const Json& doc) {
    if (!doc.is_object()) Fail("", "a tree file is an object with \"agent\" and \"root\"");
    for (const auto& [key, value] : doc.items())
      if (key != "agent" && key != "root" && key != "vars" && key != "comment") Fail("", "unknown key " + Quote(key));
    const auto agent = doc.find("agent");
    if (agent == doc.end() || !agent->is_string()) Fail("agent", "missing agent type name");
    const AgentType* type = registry_.FindType(agent->get_ref<const std::string&>());
    if (!type) Fail("agent", "unknown agent type " + Quote(agent->get_ref<const std::string&>()));
    if (!doc.contains("root")) Fail("", "missing \"root\"");
    const auto vars = doc.find("vars");
    if (vars != doc.end()) {
      if (!vars->is_object()) Fail("vars", "vars is an object of names and initial values");
      // Variables are declared before any node of this file compiles, because CompileVar rejects
      // names it cannot find.
      for (const auto& [key, init] : vars->items()) DeclareVar(key, init);
    }
    return type;
  }

  // The initial value fixes the variable's type for the whole compile: 1 makes an int, 1.0 a float
  // and null an agent. "@hp" and "hp" declare the same variable, while the path keeps the spelling
  // used in the file.
  void DeclareVar(std::string name, const Json& init) {
    const std::string path = "vars." + name;
    if (!name.empty() && name[0] == '@') name.erase(0, 1);
    if (name.empty()) Fail(path, "empty variable name");
    VarDecl decl;
    if (init.is_boolean()) {
      decl = {{Kind::Bool}, init.get<bool>()};
    } else if (init.is_number_integer() && !(init.is_number_unsigned() && init.get<uint64_t>() > INT64_MAX)) {
      decl = {{Kind::Int}, init.get<int64_t>()};
    } else if (init.is_number_float()) {
      decl = {{Kind::Float}, init.get<double>()};
    } else if (init.is_string()) {
      decl = {{Kind::String}, init.get<std::string>()};
    } else if (init.is_null()) {
      decl = {{Kind::Agent}, static_cast<Agent*>(nullptr)};
    } else {
      Fail(path, "a variable starts as a bool, integer, number, string or null, not " + Show(init));
    }
    // A repeated declaration is accepted if the kind agrees, since a tree referenced twice runs
    // its header twice. emplace leaves the existing entry alone, so the first initial value stays:
    // 5 in the outer file and 7 in an inlined one gives 5.
    auto [it, added] = vars_.emplace(name, decl);
    if (!added && it->second.type.kind != decl.type.kind)
      Fail(path, "variable @" + name + " declared as " + KindName(it->second.type.kind) + " and as " + KindName(decl.type.kind));
  }

  // Called for nodes and operands alike, before their children are visited, so it bounds the
  // recursion as well as the size. Depth starts at 1 for the root, so level 64 passes and level 65
  // fails.
  void Count(const std::string& path, int depth) {
    if (depth > kMaxNesting) Fail(path, "nesting deeper than " + std::to_string(kMaxNesting));
    if (++nodes_ > kMaxNodes) Fail(path, "tree larger than " + std::to_string(kMaxNodes) + " nodes");
  }

  Node CompileNode(const Json& j, const std::string& path, int depth) {
    Count(path, depth);
    if (!j.is_object()) Fail(path, "a node is an object with one kind, not " + Show(j));
    std::string kind;
    for (const auto& [key, value] : j.items()) {
      // "args" is skipped only beside "call"; on its own it is taken as the kind and rejected as
      // unknown.
      if (key == "comment" || (key == "args" && j.contains("call"))) continue;
      if (!kind.empty()) Fail(path, "node has two kinds " + Quote(kind) + " and " + Quote(key));
      kind = key;
    }
    if (kind.empty()) Fail(path, "node has no kind");
    const Json& body = j.at(kind);
    const std::string at = path + "." + kind;
    Node n;
    if (kind == "seq" || kind == "sel") {
      n.kind = kind == "seq" ? Node::Kind::Seq : Node::Kind::Sel;
      if (!body.is_array()) Fail(at, kind + " takes an array of nodes");
      // The slot is taken before the children compile, so numbering is pre-order: a root seq gets
      // 0 and a sel nested first in it gets 1.
      n.slot = slots_++;
      for (size_t i = 0; i < body.size(); ++i)
        n.children.push_back(CompileNode(body[i], at + "[" + std::to_string(i) + "]", depth + 1));
    } else if (kind == "rsel") {
      CompileRandom(n, body, at, depth);
    } else if (kind == "call") {
      n.kind = Node::Kind::Call;
      // Receives the whole node instead of the body, because the arguments sit beside "call". A
      // method that returns nothing is allowed here, unlike in a value position.
      n.lhs = CompileCall(j, path, depth, false);
    } else if (kind == "cmp") {
      CompileCmp(n, body, at, depth);
    } else if (kind == "set") {
      CompileSet(n, body, at, depth);
    } else if (kind == "not" || kind == "succeed" || kind == "fail") {
      n.kind = kind == "not" ? Node::Kind::Not : kind == "succeed" ? Node::Kind::Succeed : Node::Kind::Fail;
      n.children.push_back(CompileNode(body, at, depth + 1));
    } else if (kind == "tree") {
      return Inline(body, at, depth);
    } else {
      Fail(path, "unknown node kind " + Quote(kind));
    }
    return n;
  }

  void CompileRandom(Node& n, const Json& body, const std::string& at, int depth) {
    n.kind = Node::Kind::RSel;
    if (!body.is_array() || body.empty()) Fail(at, "rsel takes a non-empty array of {\"weight\": w, \"node\": ...}");
    n.slot = slots_++;
    for (size_t i = 0; i < body.size(); ++i) {
      const std::string item = at + "[" + std::to_string(i) + "]";
      const Json& e = body[i];
      if (!e.is_object() || !e.contains("weight") || !e.contains("node") || e.size() != 2)
        Fail(item, "an rsel entry is {\"weight\": w, \"node\": ...}");
      const Json& w = e.at("weight");
      // The parser stores 3 as an integer but 3.0 as a float, so 3.0 is refused as a weight.
      if (!w.is_number_integer() || (w.is_number_unsigned() && w.get<uint64_t>() > static_cast<uint64_t>(kMaxWeight)) ||
          w.get<int64_t>() < 0 || w.get<int64_t>() > kMaxWeight)
        Fail(item + ".weight", "a weight is an integer from 0 to " + std::to_string(kMaxWeight) + ", not " + Show(w));
      n.weights.push_back(w.get<int64_t>());
      n.weightSum += w.get<int64_t>();
      n.children.push_back(CompileNode(e.at("node"), item + ".node", depth + 1));
    }
    // Single weights may be 0, but a draw needs a positive total, so [0, 0] fails while [0, 5]
    // passes.
    if (n.weightSum <= 0) Fail(at, "rsel weights add up to 0");
  }

  // Compiles one side without an expected type and checks the other against it. The left side
  // leads unless only the right one is a reference: in [5, "<", "$hp"] the type of hp is found
  // first and 5 is then checked against its range. Between two literals the left decides, so [2.5,
  // "<", 1] compares floats while [1, "<", 2.5] fails.
  void CompileCmp(Node& n, const Json& body, const std::string& at, int depth) {
    n.kind = Node::Kind::Cmp;
    if (!body.is_array() || body.size() != 3 || !body[1].is_string()) Fail(at, "cmp takes [left, \"op\", right]");
    static const std::map<std::string, CmpOp, std::less<>> ops = {{"==", CmpOp::Eq}, {"!=", CmpOp::Ne}, {"<", CmpOp::Lt},
                                                                  {"<=", CmpOp::Le}, {">", CmpOp::Gt}, {">=", CmpOp::Ge}};
    const auto op = ops.find(body[1].get_ref<const std::string&>());
    if (op == ops.end()) Fail(at + "[1]", "unknown comparison " + Show(body[1]));
    n.op = op->second;
    if (IsReference(body[0]) || !IsReference(body[2])) {
      n.lhs = CompileValue(body[0], nullptr, at + "[0]", depth + 1);
      n.rhs = CompileValue(body[2], &n.lhs.type, at + "[2]", depth + 1);
    } else {
      n.rhs = CompileValue(body[2], nullptr, at + "[2]", depth + 1);
      n.lhs = CompileValue(body[0], &n.rhs.type, at + "[0]", depth + 1);
    }
    if (!Assignable(n.rhs.type, n.lhs.type))
      Fail(at, "cannot compare " + n.lhs.type.Describe() + " with " + n.rhs.type.Describe());
    const Kind k = n.lhs.type.kind;
    // Enums have kind Int, so they may be ordered too.
    if (n.op != CmpOp::Eq && n.op != CmpOp::Ne && k != Kind::Int && k != Kind::Float)
      Fail(at + "[1]", std::string(KindName(k)) + " values compare only with == and !=");
  }

  // Compiles the target first, because its type is what the value gets checked against. The target
  // may be a variable, a list element, a whole list or a plain property, and a property may be
  // written with or without the leading $.
  void CompileSet(Node& n, const Json& body, const std::string& at, int depth) {
    n.kind = Node::Kind::Set;
    if (!body.is_array() || body.size() != 2 || !body[0].is_string()) Fail(at, "set takes [\"property\" or \"@var\", value]");
    std::string target = body[0].get<std::string>();
    if (!target.empty() && target[0] == '@') {
      n.lhs = CompileVar(target, at + "[0]");
    } else {
      if (!target.empty() && target[0] == '$') target.erase(0, 1);
      if (target.find('[') != std::string::npos) {
        // One element of a writable list.
        n.lhs = CompileProperty(target, at + "[0]");
        if (n.lhs.op != Expr::Op::Elem || !n.lhs.member->setList)
          Fail(at + "[0]", Quote(target) + " is not an element of a writable list");
        n.rhs = CompileValue(body[1], &n.lhs.type, at + "[1]", depth + 1);
        return;
      }
      const Member* m = type_->Find(target);
      if (!m) Fail(at + "[0]", "unknown member " + Quote(target) + " of " + type_->name());
      const bool list = m->type.kind == Kind::AgentList;
      // Lists are written through setList and other properties through set, so which one must be
      // present depends on the member's type.
      if (m->role != Member::Role::Property || !(list ? static_cast<bool>(m->setList) : static_cast<bool>(m->set)))
        Fail(at + "[0]", Quote(target) + " is not a writable property");
      n.lhs.op = Expr::Op::Prop;
      n.lhs.member = m;
      n.lhs.type = m->type;
      if (list) {
        // A whole list takes another list property, "$other".
        const Json& value = body[1];
        const bool ref = value.is_string() && value.get_ref<const std::string&>().size() > 1 &&
                         value.get_ref<const std::string&>()[0] == '$';
        const Member* from = ref ? type_->Find(value.get_ref<const std::string&>().substr(1)) : nullptr;
        if (!from || from->role != Member::Role::Property || from->type.kind != Kind::AgentList)
          Fail(at + "[1]", "a list takes another list property, \"$name\", not " + Show(value));
        // This path bypasses CompileValue, which refuses whole lists, so the operand has to be
        // counted here.
        Count(at + "[1]", depth + 1);
        n.rhs.op = Expr::Op::Prop;
        n.rhs.member = from;
        n.rhs.type = from->type;
        return;
      }
    }
    n.rhs = CompileValue(body[1], &n.lhs.type, at + "[1]", depth + 1);
  }

  Expr CompileVar(const std::string& ref, const std::string& path) {
    const std::string name = ref.substr(1);
    auto it = vars_.find(name);
    if (it == vars_.end()) Fail(path, "variable @" + name + " is not declared in \"vars\"");
    Expr e;
    e.op = Expr::Op::Var;
    e.var = name;
    e.type = it->second.type;
    // The declared initial value travels with each use, so the finished tree does not need vars_.
    e.constant = it->second.init;
    return e;
  }

  // `{"call": name, "args": [...]}`; as a value the method must return something.
  Expr CompileCall(const Json& j, const std::string& path, int depth, bool asValue) {
    const std::string at = path + ".call";
    const Json& name = j.at("call");
    if (!name.is_string()) Fail(at, "call names a method");
    const std::string& member = name.get_ref<const std::string&>();
    const Member* m = type_->Find(member);
    if (!m) Fail(at, "unknown member " + Quote(member) + " of " + type_->name());
    if (m->role != Member::Role::Method) Fail(at, Quote(member) + " is a property; read it as \"$" + member + "\"");
    if (asValue && m->type.kind == Kind::Void) Fail(at, Quote(member) + " returns nothing");
    for (const auto& [key, value] : j.items())
      if (key != "call" && key != "args" && key != "comment") Fail(path, "unknown key " + Quote(key) + " in a call");
    static const Json kNoArgs = Json::array();
    const auto found = j.find("args");
    const Json& args = found == j.end() ? kNoArgs : *found;
    if (!args.is_array()) Fail(path + ".args", "args is an array");
    // Requiring the exact count also keeps the params[i] lookups below in range.
    if (args.size() != m->params.size())
      Fail(path + ".args", member + " takes " + std::to_string(m->params.size()) + " arguments, not " + std::to_string(args.size()));
    Expr e;
    e.op = Expr::Op::Call;
    e.member = m;
    e.type = m->type;
    // Each argument is checked against its parameter's type, so literals are converted and
    // range-checked during compilation.
    for (size_t i = 0; i < args.size(); ++i)
      e.args.push_back(CompileValue(args[i], &m->params[i], path + ".args[" + std::to_string(i) + "]", depth + 1));
    return e;
  }

  // A constant, "$property", "$list[i]", "@var", {"call": ...} or {"const": literal}; checked
  // against `expected` when given, else typed by itself.
  Expr CompileValue(const Json& j, const ValueType* expected, const std::string& path, int depth) {
    // Counted once for any operand; nested call arguments come back through here one level deeper.
    Count(path, depth);
    Expr e;
    if (j.is_object() && j.contains("call")) {
      e = CompileCall(j, path, depth, true);
    } else if (j.is_object()) {
      if (j.size() != 1 || !j.contains("const")) Fail(path, "a value object is {\"call\": ...} or {\"const\": ...}");
      return Constant(j.at("const"), expected, path + ".const");
    } else if (IsReference(j)) {
      const std::string& ref = j.get_ref<const std::string&>();
      e = ref[0] == '@' ? CompileVar(ref, path) : CompileProperty(ref.substr(1), path);
    } else {
      // Literals return early because Constant does its own check against the expected type; the
      // test below is for references and calls.
      return Constant(j, expected, path);
    }
    if (expected && !Assignable(e.type, *expected)) Fail(path, "expected " + expected->Describe() + ", got " + e.type.Describe());
    return e;
  }

  // Resolves a name without its $, with an optional element index. For "units[12]" the digits view
  // holds "12]", parsing gives 12 and stops on the bracket, and the name is then cut to "units".
  // The upper bound of the index is not checked, as a list's length is unknown at compile time.
  Expr CompileProperty(std::string name, const std::string& path) {
    Expr e;
    e.op = Expr::Op::Prop;
    const size_t open = name.find('[');
    if (open != std::string::npos) {
      const std::string_view digits(name.data() + open + 1, name.size() - open - 1);
      int64_t index = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      // The bracket must be the last character: "units[1]x" fails the end comparison. That
      // comparison comes before *end is read, so "units[1" does not read past the text.
      if (ec != std::errc() || index < 0 || end + 1 != digits.data() + digits.size() || *end != ']')
        Fail(path, "an element is \"$list[index]\" with a whole index, not " + Quote("$" + name));
      e.op = Expr::Op::Elem;
      e.index = index;
      name.resize(open);
    }
    const Member* m = type_->Find(name);
    // Tried only after the member lookup, so a registered member called self takes precedence, and
    // "$self[0]" is not accepted.
    if (!m && name == "self" && e.op == Expr::Op::Prop) {
      e.op = Expr::Op::Self;
      e.type = {Kind::Agent};
      return e;
    }
    if (!m) Fail(path, "unknown member " + Quote(name) + " of " + type_->name());
    if (m->role != Member::Role::Property) Fail(path, Quote(name) + " is a method; call it with {\"call\": ...}");
    const bool list = m->type.kind == Kind::AgentList;
    if (list && e.op != Expr::Op::Elem) Fail(path, "list property " + Quote(name) + " is read by element, \"$" + name + "[i]\"");
    if (!list && e.op == Expr::Op::Elem) Fail(path, Quote(name) + " is not a list");
    e.member = m;
    e.type = list ? ValueType{Kind::Agent} : m->type;
    return e;
  }

  // Without an expected type the literal picks its own; with one it must fit. The type attached to
  // the constant is then the expected one, including its enum and range.
  Expr Constant(const Json& j, const ValueType* expected, const std::string& path) {
    Expr e;
    e.op = Expr::Op::Const;
    if (!expected) {
      if (j.is_boolean()) return Const(e, {Kind::Bool}, j.get<bool>());
      if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX))
        return Const(e, {Kind::Int}, j.get<int64_t>());
      // Also takes integers above INT64_MAX, which become floats here.
      if (j.is_number()) return Const(e, {Kind::Float}, j.get<double>());
      if (j.is_string()) return Const(e, {Kind::String}, j.get<std::string>());
      if (j.is_null()) return Const(e, {Kind::Agent}, static_cast<Agent*>(nullptr));
      Fail(path, "not a value: " + Show(j));
    }
    const ValueType& t = *expected;
    switch (t.kind) {
      case Kind::Bool:
        if (!j.is_boolean()) Wrong(path, t, j);
        return Const(e, t, j.get<bool>());
      case Kind::Int: {
        int64_t v = 0;
        // Item names are accepted only where the expected type carries an enum; a plain integer is
        // accepted there as well.
        if (j.is_string() && t.enumInfo) {
          const int64_t* item = t.enumInfo->Find(j.get_ref<const std::string&>());
          if (!item) Fail(path, Show(j) + " is not an item of " + t.enumInfo->name);
          v = *item;
        } else if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX)) {
          v = j.get<int64_t>();
        } else {
          Wrong(path, t, j);
        }
        // Applies to enum items and numbers alike: with a range of 0..255, 256 fails here instead
        // of at run time.
        if (v < t.min || v > t.max) Wrong(path, t, j);
        return Const(e, t, v);
      }
      case Kind::Float:
        // Integers are accepted as well, so 3 is stored as 3.0.
        if (!j.is_number()) Wrong(path, t, j);
        return Const(e, t, j.get<double>());
      case Kind::String:
        if (!j.is_string()) Wrong(path, t, j);
        return Const(e, t, j.get<std::string>());
      case Kind::Agent:
        if (!j.is_null()) Wrong(path, t, j);
        return Const(e, t, static_cast<Agent*>(nullptr));
      case Kind::Status: {
        static const std::pair<const char*, Status> names[] = {
            {"invalid", Status::Invalid}, {"success", Status::Success}, {"failure", Status::Failure}, {"running", Status::Running}};
        if (j.is_string()) {
          std::string s = j.get<std::string>();
          // Makes status names case-insensitive. The unsigned char parameter matters, because
          // tolower is undefined for negative values other than EOF.
          std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          for (const auto& [name, status] : names)
            if (s == name) return Const(e, t, static_cast<int64_t>(status));
        } else if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 3 && !j.is_number_unsigned()) {
          return Const(e, t, j.get<int64_t>());
        } else if (j.is_number_unsigned() && j.get<uint64_t>() <= 3) {
          return Const(e, t, static_cast<int64_t>(j.get<uint64_t>()));
        }
        Wrong(path, t, j);
      }
      case Kind::Void:
      case Kind::AgentList:
        break;
    }
    Wrong(path, t, j);
  }

  [[noreturn]] void Wrong(const std::string& path, const ValueType& t, const Json& j) const {
    Fail(path, "expected " + t.Describe() + ", got " + Show(j));
  }

  static Expr Const(Expr& e, ValueType t, Value v) {
    e.type = t;
    e.constant = std::move(v);
    return e;
  }

  // Kinds must match exactly, so an int property does not pass for a float. Two different enums do
  // not mix, but an enum and a plain int do. Ranges are not compared.
  static bool Assignable(const ValueType& from, const ValueType& to) {
    if (from.kind != to.kind) return false;
    return from.kind != Kind::Int || !from.enumInfo || !to.enumInfo || from.enumInfo == to.enumInfo;
  }

  // `{"tree": name}`: the named tree's root in place of this node, checked for this agent type.
  Node Inline(const Json& body, const std::string& at, int depth) {
    if (!body.is_string()) Fail(at, "tree names a tree file");
    const std::string name = body.get<std::string>();
    // The stack holds only the trees still being compiled, so one tree may be referenced twice
    // side by side; each use gets its own nodes and slots.
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
      std::string chain;
      for (const auto& s : stack_) chain += s + " -> ";
      Fail(at, "tree cycle " + chain + name);
    }
    const std::string outerFile = file_;
    const Json* doc = nullptr;
    try {
      doc = &Read(name);
    } catch (CompileError& e) {
      // The exception is caught by reference, so throw passes on the extended message. With nested
      // references, only the tree that names the unreadable file adds to it.
      e.cause += " (referenced from " + outerFile + " at " + at + ")";
      throw;
    }
    file_ = name + kExt;
    const AgentType* outer = type_;
    const AgentType* inner = Header(*doc);
    // type_ keeps the outer type, so the inlined nodes resolve their members on it. IsA ensures
    // that members of the inner type can be found there through the base chain.
    if (!outer->IsA(*inner)) Fail("agent", "written for " + inner->name() + ", referenced from a " + outer->name() + " tree");
    stack_.push_back(name);
    // Keeps the depth of the referring node, so inlining adds no nesting level, though the
    // reference and the root it brings in are both counted as nodes.
    Node n = CompileNode(doc->at("root"), "root", depth);
    stack_.pop_back();
    file_ = outerFile;
    return n;
  }

  const Registry& registry_;
  FileManager& files_;
  const AgentType* type_ = nullptr;
  std::string file_;
  std::vector<std::string> stack_;
  std::map<std::string, Json, std::less<>> docs_;
  // One scope shared by all files of the compile, which is why an inlined tree can use variables
  // the outer file declared.
  std::map<std::string, VarDecl, std::less<>> vars_;
  size_t nodes_ = 0;
  int32_t slots_ = 0;
};

}  // namespace

// Writes error only on failure. Exceptions other than these two kinds pass through to the caller.
std::shared_ptr<const Tree> CompileTree(std::string_view name, const Registry& registry, FileManager& files,
                                        std::string& error) {
  try {
    return Compiler(registry, files).Compile(name);
  } catch (const CompileError& e) {
    error = e.file + ": " + (e.path.empty() ? "" : e.path + ": ") + e.cause;
  } catch (const Json::exception& e) {
    error = std::string(name) + kExt + ": " + e.what();
  }
  return nullptr;
}

}  // namespace bt
