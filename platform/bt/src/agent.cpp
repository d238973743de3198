/*
 * Runs an agent's behaviour tree one pass at a time. SetCurrentTree picks a tree, loading it
 * through the workspace's shared cache if this agent has not loaded it yet, and gives the agent
 * fresh node memory; Exec then has a short-lived Runner walk the nodes from the root. Trees are
 * shared and hold no run state: resume positions live in memory_ and variables in vars_, both on
 * the agent. generation_ ties the two halves together, since replacing or clearing the memory
 * raises it and a Runner already under way sees the change.
 */
#include "platform_bt/agent.h"

#include <array>
#include <span>

#include "platform_bt/workspace.h"
#include "tree.h"

namespace bt {

namespace {
// Lets currentTreeName return a reference even when no tree is set.
const std::string kNoTree;

// Turns a method's return value into a node status. Kinds other than Status and Bool count as
// Success whatever they hold, so a void method succeeds and so does one returning the integer 0.
Status FromResult(const ValueType& type, const Value& v) {
  if (type.kind == Kind::Status) {
    const int64_t code = std::get<int64_t>(v);
    if (code == static_cast<int64_t>(Status::Success)) return Status::Success;
    if (code == static_cast<int64_t>(Status::Running)) return Status::Running;
    return Status::Failure;  // invalid, or a code that is no status
  }
  if (type.kind == Kind::Bool) return std::get<bool>(v) ? Status::Success : Status::Failure;
  return Status::Success;
}

template <class T>
bool Ordered(const T& a, const T& b, CmpOp op) {
  switch (op) {
    case CmpOp::Eq: return a == b;
    // Written as the negation of ==, so a NaN operand makes Ne true while the other five operators
    // give false.
    case CmpOp::Ne: return !(a == b);
    case CmpOp::Lt: return a < b;
    case CmpOp::Le: return a <= b;
    case CmpOp::Gt: return a > b;
    case CmpOp::Ge: return a >= b;
  }
  return false;
}

bool Compare(const Value& a, const Value& b, CmpOp op) {
  // Operands of different alternatives fail under every operator, Ne included: integer 1 against
  // double 1.0 is false both for Eq and for Ne.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return op == CmpOp::Eq;
        } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
          return Ordered(x, y, op);
        } else {
          // Booleans, strings and agents support equality alone, and ordering operators give
          // false. Agents compare by pointer, so two nulls are equal.
          return op == CmpOp::Eq ? x == y : op == CmpOp::Ne ? !(x == y) : false;
        }
      },
      a);
}
}  // namespace

// One run of an agent's current tree. A composite writes its memory only while the agent's
// running state is the one this run started with: an action that resets the tree, switches
// it or drops the workspace ends the run with that action's status.
class Runner {
 public:
  // Reads the observer through workspace_ without a check, so the agent must have a workspace
  // here; Exec tests that first. The observer is fixed for the whole run.
  explicit Runner(Agent& agent)
      : agent_(agent), generation_(agent.generation_), observer_(agent.workspace_->callObserver()) {}

  Status Run(const Node& n) {
    switch (n.kind) {
      case Node::Kind::Seq: return Composite(n, Status::Success);
      case Node::Kind::Sel: return Composite(n, Status::Failure);
      case Node::Kind::RSel: return Random(n);
      case Node::Kind::Call: return FromResult(n.lhs.type, Eval(n.lhs));
      case Node::Kind::Cmp: {
        // Both sides are evaluated before comparing, left first, so method calls on either side
        // take place whatever the result.
        const Value a = Eval(n.lhs);
        const Value b = Eval(n.rhs);
        return Compare(a, b, n.op) ? Status::Success : Status::Failure;
      }
      case Node::Kind::Set: {
        if (n.lhs.type.kind == Kind::AgentList) {
          n.lhs.member->setList(agent_, n.rhs.member->items(agent_));
          return Status::Success;
        }
        Value v = Eval(n.rhs);
        if (n.lhs.op == Expr::Op::Var) {
          agent_.vars_[n.lhs.var] = std::move(v);
        } else if (n.lhs.op == Expr::Op::Elem) {
          // Outside the list nothing changes, as a read there gives null.
          std::vector<Agent*> list = n.lhs.member->items(agent_);
          if (n.lhs.index >= 0 && static_cast<uint64_t>(n.lhs.index) < list.size()) {
            list[static_cast<size_t>(n.lhs.index)] = std::get<Agent*>(v);
            n.lhs.member->setList(agent_, std::move(list));
          }
        } else {
          n.lhs.member->set(agent_, v);
        }
        return Status::Success;
      }
      case Node::Kind::Not: {
        const Status s = Run(n.children[0]);
        return s == Status::Running ? s : s == Status::Success ? Status::Failure : Status::Success;
      }
      case Node::Kind::Succeed: return Run(n.children[0]) == Status::Running ? Status::Running : Status::Success;
      case Node::Kind::Fail: return Run(n.children[0]) == Status::Running ? Status::Running : Status::Failure;
    }
    return Status::Failure;
  }

 private:
  bool Stale() const { return agent_.generation_ != generation_; }
  // Fetch this reference again after running a child, as the code below does: an action may switch
  // trees and move or resize the slots.
  int32_t& Memory(const Node& n) { return agent_.memory_[static_cast<size_t>(n.slot)]; }

  // seq (stops on failure) and sel (stops on success), resuming a running child.
  Status Composite(const Node& n, Status keepGoing) {
    // Starts at the remembered child. If child 1 of three returned Running, slot n holds 1 and the
    // next run begins there without repeating child 0. With no children the loop is skipped and
    // keepGoing is returned.
    for (size_t i = static_cast<size_t>(Memory(n)); i < n.children.size(); ++i) {
      const Status s = Run(n.children[i]);
      // Must come before any write to Memory: after a tree switch n.slot belongs to the old tree
      // and could index another node's slot or lie past the end.
      if (Stale()) return s;
      if (s == Status::Running) {
        Memory(n) = static_cast<int32_t>(i);
        return s;
      }
      if (s != keepGoing) {
        Memory(n) = 0;
        return s;
      }
    }
    Memory(n) = 0;
    return keepGoing;
  }

  // Weighted random choice that sticks with its child while that child is Running. The slot holds
  // the child's index plus one, because 0 means that nothing is picked yet; child 0 running is
  // stored as 1.
  Status Random(const Node& n) {
    size_t pick = 0;
    if (Memory(n) > 0) {
      pick = static_cast<size_t>(Memory(n) - 1);
    } else {
      IRandom* random = agent_.workspace_ ? agent_.workspace_->random() : nullptr;
      if (!random) {
        agent_.Log("bt: tree \"" + agent_.currentTreeName() + "\": rsel without a random generator fails");
        return Status::Failure;
      }
      // The draw as a fraction n/100 in 1/4096 units; the first child whose share of the
      // running weight total exceeds it.
      const int64_t q = (static_cast<int64_t>(random->Next(0, 100)) * 4096) / 100;
      pick = n.children.size() - 1;
      int64_t sum = 0;
      for (size_t i = 0; i < n.children.size(); ++i) {
        sum += n.weights[i];
        if ((sum * 4096) / n.weightSum > q) {
          pick = i;
          break;
        }
      }
    }
    const Status s = Run(n.children[pick]);
    if (Stale()) return s;
    Memory(n) = s == Status::Running ? static_cast<int32_t>(pick + 1) : 0;
    return s;
  }

  Value Eval(const Expr& e) {
    switch (e.op) {
      case Expr::Op::Const: return e.constant;
      case Expr::Op::Prop: return e.member->get(agent_);
      case Expr::Op::Elem: return e.member->element(agent_, e.index);
      case Expr::Op::Var: {
        const Value* v = agent_.GetVar(e.var);
        // A value of another kind (set by code, or by a tree declaring it otherwise) reads as the
        // declared start value.
        return v && KindOf(*v) == e.type.kind ? *v : e.constant;
      }
      case Expr::Op::Self: return &agent_;
      case Expr::Op::Call: {
        // Reported before the arguments are evaluated, so for f(g()) the observer hears of f
        // first, although g runs first.
        if (observer_) observer_->Called(*e.member);
        if (e.args.empty()) return e.member->call(agent_, {});
        // Trees run every few ticks: the usual few arguments stay off the heap.
        constexpr size_t kInlineArgs = 6;
        if (e.args.size() <= kInlineArgs) {
          std::array<Value, kInlineArgs> args;
          for (size_t i = 0; i < e.args.size(); ++i) args[i] = Eval(e.args[i]);
          return e.member->call(agent_, std::span<const Value>(args.data(), e.args.size()));
        }
        std::vector<Value> args;
        args.reserve(e.args.size());
        for (const Expr& a : e.args) args.push_back(Eval(a));
        return e.member->call(agent_, args);
      }
    }
    return {};
  }

  Agent& agent_;
  const uint64_t generation_;
  CallObserver* const observer_;
};

// Trees with up to kInline slots use the inline array and release any earlier heap block; larger
// ones get a block of their own. Pointers into the old memory must not be kept across this call.
void Agent::SlotMemory::Assign(size_t slots) {
  if (slots > kInline) {
    heap_ = std::make_unique<int32_t[]>(slots);  // zeroed
    data_ = heap_.get();
  } else {
    heap_.reset();
    data_ = inline_;
  }
  size_ = slots;
  Reset();
}

Agent::Agent(Workspace* workspace) : workspace_(workspace) {}

Agent::~Agent() = default;

// Loads a tree for later use without making it current. It fails without a workspace, when the
// cache cannot load the tree, or when the tree is written for another agent type.
bool Agent::LoadTree(std::string_view name) {
  if (!workspace_) return false;
  std::shared_ptr<const Tree> tree = workspace_->cache().Load(name, workspace_->logSink());
  if (!tree) return false;
  if (!Fits(*tree)) {
    Log("bt: tree \"" + tree->name + "\" is written for " + tree->agentType->name() + ", which this agent is not");
    return false;
  }
  loaded_.insert_or_assign(tree->name, std::move(tree));
  return true;
}

// On failure the current tree, its memory and any run in progress stay as they were. Choosing the
// tree that is already current restarts it from its root.
bool Agent::SetCurrentTree(std::string_view name) {
  auto it = loaded_.find(name);
  if (it == loaded_.end()) {
    if (!LoadTree(name)) return false;
    // LoadTree files the tree under its own name, so this lookup relies on that name being equal
    // to the requested one.
    it = loaded_.find(name);
  }
  current_ = it->second;
  // Adds an empty entry for variables not present yet and leaves existing values alone, so they
  // carry over from one tree to the next. An empty entry reads as unset in GetVar.
  for (const std::string& var : current_->varsSet) vars_.try_emplace(var);
  memory_.Assign(static_cast<size_t>(current_->slots));
  ++generation_;
  return true;
}

Status Agent::Exec() {
  if (!active_ || !workspace_ || !current_) return Status::Invalid;
  if (executing_) {
    Log("bt: tree \"" + current_->name + "\" executed again from inside its own run; ignored");
    return Status::Invalid;
  }
  // Clears the flag on every way out, including an exception thrown by an action; otherwise the
  // agent would refuse all later runs.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{executing_};
  executing_ = true;
  const std::shared_ptr<const Tree> tree = current_;  // kept alive if an action switches trees
  return Runner(*this).Run(tree->root);
}

// The next Exec starts at the root again. Variables keep their values.
void Agent::ResetTree() {
  memory_.Reset();
  ++generation_;
}

void Agent::OnDestroy() { DropWorkspace(); }

// May be called by an action in mid-run, as Exec holds its own reference to the tree. Variables
// survive, but Exec then returns Invalid and LoadTree fails.
void Agent::DropWorkspace() {
  workspace_ = nullptr;
  current_.reset();
  loaded_.clear();
  memory_.Clear();
  ++generation_;
}

const std::string& Agent::currentTreeName() const { return current_ ? current_->name : kNoTree; }

// Null both for an unknown name and for an entry that was never given a value. The pointer refers
// to the agent's own storage, so copy the value before the variable can change.
const Value* Agent::GetVar(std::string_view name) const {
  auto it = vars_.find(name);
  return it == vars_.end() || !it->second ? nullptr : &*it->second;
}

bool Agent::Fits(const Tree& tree) const { return tree.agentType->Matches(*this); }

void Agent::Log(std::string_view line) const {
  if (workspace_)
    workspace_->Log(line);
  else
    LogToStderr(line);
}

}  // namespace bt
