#pragma once
// The compiled, immutable form of a tree file: members resolved, constants converted, `tree`
// references inlined, one memory slot per composite.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform_bt/registry.h"
#include "platform_bt/value.h"
#include "platform_bt/workspace.h"

namespace bt {

enum class CmpOp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct Expr {
  enum class Op : uint8_t { Const, Prop, Elem, Var, Call, Self };
  Op op = Op::Const;
  ValueType type;
  Value constant;                  // Const; Var: the declared initial value
  const Member* member = nullptr;  // Prop, Elem, Call
  int64_t index = 0;               // Elem
  std::string var;                 // Var
  std::vector<Expr> args;          // Call
};

struct Node {
  enum class Kind : uint8_t { Seq, Sel, RSel, Call, Cmp, Set, Not, Succeed, Fail };
  Kind kind = Kind::Seq;
  int32_t slot = -1;  // composites
  std::vector<Node> children;
  std::vector<int64_t> weights;  // rsel, one per child
  int64_t weightSum = 0;
  Expr lhs;  // call: the call; cmp: left side; set: the target (Prop or Var)
  Expr rhs;  // cmp: right side; set: the value
  CmpOp op = CmpOp::Eq;
};

class Tree {
 public:
  std::string name;
  const AgentType* agentType = nullptr;
  Node root;
  int32_t slots = 0;
  // The variables its Set nodes write, once each: an agent makes room for them when it takes
  // the tree, so that a run never allocates for a first write.
  std::vector<std::string> varsSet;
};

constexpr int kMaxNesting = 64;
constexpr size_t kMaxNodes = 65536;
constexpr size_t kMaxFileBytes = 4u << 20;

// Reads, checks and compiles the tree `name` and every tree it references. On failure returns
// nullptr and sets `error` to "<file>: <node path>: <cause>".
std::shared_ptr<const Tree> CompileTree(std::string_view name, const Registry& registry, FileManager& files,
                                        std::string& error);

Kind KindOf(const Value& v);

}  // namespace bt
