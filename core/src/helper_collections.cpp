/*
 * Reads typed arguments by position from boxed value lists and string lists, copies list tails,
 * and takes call-like texts such as "Open(1, 2)" apart. The argument readers go through At, so an
 * index outside the list gives 0, false or empty text instead of a failure. String lists are
 * parsed on reading, while boxed lists are asked for the wanted type.
 */
#include "core/helper_collections.h"

#include "core/helper_parse.h"
#include "core/logger.h"
#include "engine/world.h"

namespace Helper {
namespace {

template <class L>
const typename L::value_type* At(const L& args, int32_t index) {
  // The sign is tested before the cast, because -1 cast to size_t would become a huge index. The
  // returned pointer refers into the list and lasts only as long as the list stays unchanged.
  if (index < 0 || static_cast<size_t>(index) >= args.size()) return nullptr;
  return &args[static_cast<size_t>(index)];
}

template <class L>
L Tail(const L& args, int32_t start) {
  if (start < 0 || static_cast<size_t>(start) >= args.size()) return {};
  return L(args.begin() + start, args.end());
}

}  // namespace

int32_t QueryIntArgs(const engine::ValueList& args, int32_t index) {
  auto* v = At(args, index);
  if (!v) return 0;
  if (auto* i = v->TryGet<int32_t>()) return *i;
  // A text cell is parsed as well, so both 12 and "12" read as 12. The boxed bool and float
  // readers have no such second try.
  if (auto* s = v->TryGet<std::string>()) return String2Int(*s);
  return 0;
}

int32_t QueryIntArgs(const std::vector<std::string>& args, int32_t index) {
  auto* s = At(args, index);
  return s ? String2Int(*s) : 0;
}

bool QueryBoolArgs(const engine::ValueList& args, int32_t index) {
  auto* v = At(args, index);
  auto* b = v ? v->TryGet<bool>() : nullptr;
  return b && *b;
}

bool QueryBoolArgs(const std::vector<std::string>& args, int32_t index) {
  auto* s = At(args, index);
  return s && String2Bool(*s);
}

float QueryFloatArgs(const engine::ValueList& args, int32_t index) {
  auto* v = At(args, index);
  auto* f = v ? v->TryGet<float>() : nullptr;
  return f ? *f : 0.0f;
}

float QueryFloatArgs(const std::vector<std::string>& args, int32_t index) {
  auto* s = At(args, index);
  return s ? String2Float(*s) : 0.0f;
}

std::string QueryStringArgs(const engine::ValueList& args, int32_t index) {
  auto* v = At(args, index);
  auto* s = v ? v->TryGet<std::string>() : nullptr;
  return s ? *s : std::string();
}

std::string QueryStringArgs(const std::vector<std::string>& args, int32_t index) {
  auto* s = At(args, index);
  return s ? *s : std::string();
}

engine::ValueList NewArgList(const engine::ValueList& args, int32_t start) { return Tail(args, start); }

std::vector<std::string> NewStringList(const std::vector<std::string>& args, int32_t start) {
  return Tail(args, start);
}

std::string GetFuncName(std::string_view func) {
  std::string out;
  for (char c : func) {
    if (c == '(' || c == ')') break;
    // Blanks are dropped inside the name too: "Open Bag(1)" gives "OpenBag".
    if (!IsBlank(c)) out += c;
  }
  return out;
}

std::vector<std::string> GetFuncParams(std::string_view func) {
  size_t open = func.find('(');
  if (open == std::string_view::npos) return {};
  std::string collected;
  for (size_t i = open + 1; i < func.size(); ++i) {
    char c = func[i];
    // The first ")" ends the parameters; without one, the rest of the text is taken.
    if (c == ')') break;
    if (c != '(') collected += c;
  }
  std::vector<std::string> out = String2ListString(collected, ",");
  // TrimBlanks returns a view into p itself, so a new string is built before p is overwritten.
  for (auto& p : out) p = std::string(TrimBlanks(p));
  return out;
}

std::string GetClassName(std::string_view name) {
  size_t mark = name.find("_#");
  if (mark == std::string_view::npos) return {};
  std::string out(name.substr(0, mark));
  // The part from the first dot is put back after the cut: "Bag_#12.Open" gives "Bag.Open".
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) out += name.substr(dot);
  return out;
}

namespace detail {
int32_t SharedRandomInt(int32_t lo, int32_t hi) { return engine::World::Current().random().Int(lo, hi); }
}  // namespace detail

}  // namespace Helper

int32_t ArrayUtil::Index(int32_t gx, int32_t gy, int32_t cols) {
  // Computed in 64 bits, since 50000 columns times row 50000 is 2500000000, past the int32 range.
  const int64_t i = static_cast<int64_t>(gx) + static_cast<int64_t>(gy) * cols;
  if (i < INT32_MIN || i > INT32_MAX) {
    Tolvane::Logger::LogError("[ArrayUtil] Index: cell (" + std::to_string(gx) + ", " + std::to_string(gy) +
                              ") with " + std::to_string(cols) + " columns is out of range");
    return -1;
  }
  return static_cast<int32_t>(i);
}

void ArrayUtil::LogSetOutside(int32_t index, int32_t length, size_t size) {
  // Only the warning is written here; nothing is cut by this method.
  Tolvane::Logger::LogWarning("[ArrayUtil] Set: range " + std::to_string(index) + ".." + std::to_string(length) +
                              " exceeds the array of " + std::to_string(size) + ", cut to it");
}
