/*
 * Runs collision avoidance for the battle's agents and owns them. Agents live in store_, reached
 * by number through dense_ or sparse_ and in table order through slots_. dense_ and slots_ hold
 * the store index plus one, with 0 for nothing, while sparse_ holds the plain index. doStep
 * rebuilds the tree from slots_, gives the unblocked agents a neighbour list, lines and a new
 * velocity, then updates them. Lists are ranges (listBegin_, listSize_) in buffers shared by all
 * agents, and the getters read them there between steps.
 */
#include "battle_sim/rvo/simulator.h"

#include <algorithm>

#include "rvo/agent.h"
#include "rvo/kd_tree.h"
#include "battle_sim/prefetch.h"

namespace RVO {

namespace {

using M = RVOMath;

}  // namespace

// Clear creates the tree on this first call, so kdTree_ is never null afterwards and doStep uses
// it unchecked.
Simulator::Simulator() { Clear(); }

Simulator::~Simulator() = default;

// The step buffers keep their size and old content; with no agent left, no range leads into them.
// The agent defaults go too, so the short addAgent fails until setAgentDefaults is called again,
// and with timeStep_ at zero a step does not advance globalTime_.
void Simulator::Clear() {
  store_.clear();
  freeStore_.clear();
  removedStore_.clear();
  slots_.clear();
  order_.clear();
  vacated_.clear();
  dense_.clear();
  sparse_.clear();
  agentCount_ = 0;
  keptUsed_ = 0;
  obstacles_.clear();
  // Emptied in place: a battle's teardown tick allocates nothing.
  if (kdTree_) {
    kdTree_->clear();
  } else {
    kdTree_ = std::make_unique<KdTree>();
  }
  defaultAgent_.reset();
  timeStep_ = Fix::Zero;
  globalTime_ = Fix::Zero;
}

// Gives -1 for an unknown number. An entry of 3 in dense_ means store index 2, and an empty entry
// of 0 becomes -1 by the same subtraction.
inline int64_t Simulator::storeIndex(int32_t agentNo) const {
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    return static_cast<int64_t>(dense_[static_cast<size_t>(agentNo)]) - 1;
  }
  return sparseIndex(agentNo);
}

int64_t Simulator::sparseIndex(int32_t agentNo) const {
  const auto it = sparse_.find(agentNo);
  return it == sparse_.end() ? -1 : static_cast<int64_t>(it->second);
}

inline Agent* Simulator::find(int32_t agentNo) {
  return const_cast<Agent*>(static_cast<const Simulator*>(this)->find(agentNo));
}

// The pointer leads into store_ and is good only until addAgent grows that vector or the place is
// reused, so it must not be held across either.
inline const Agent* Simulator::find(int32_t agentNo) const {
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    const uint32_t at = dense_[static_cast<size_t>(agentNo)];
    return at == 0 ? nullptr : &store_[at - 1];
  }
  const int64_t at = sparseIndex(agentNo);
  return at < 0 ? nullptr : &store_[static_cast<size_t>(at)];
}

// A caller cannot tell an unknown agent from one whose field happens to equal missing.
template <class T>
T Simulator::get(int32_t agentNo, T Agent::*field, T missing) const {
  const Agent* a = find(agentNo);
  return a ? a->*field : missing;
}

// An unknown number is ignored without a sign to the caller.
template <class T>
void Simulator::set(int32_t agentNo, T Agent::*field, T value) {
  if (Agent* a = find(agentNo)) a->*field = value;
}

// Numbers beyond dense_ get no prefetch. No result depends on it.
void Simulator::prefetchAgent(int32_t agentNo) const {
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    const uint32_t at = dense_[static_cast<size_t>(agentNo)];
    if (at != 0) Quarrin::Prefetch(&store_[at - 1]);
  }
}

// Returns agentNo, or -1 when the number is in use, in which case the existing agent stays as it
// was.
int32_t Simulator::addAgent(int32_t agentNo, Vector2 position, Fix neighborDist, int32_t maxNeighbors,
                            Fix timeHorizon, Fix timeHorizonObst, Fix radius, Fix maxSpeed, Vector2 velocity) {
  if (storeIndex(agentNo) >= 0) return -1;
  uint32_t at;
  if (!freeStore_.empty()) {
    at = freeStore_.back();
    freeStore_.pop_back();
    // Fields that are not set below, such as blocked and the list range, must not carry over from
    // the removed agent.
    store_[at] = Agent();
  } else {
    at = static_cast<uint32_t>(store_.size());
    store_.emplace_back();
  }
  size_t slot;
  // The slot decides the agent's place in the table order that the tree is built from. With A, B
  // and C in slots 0 to 2, removing A and then B sends the next agent to slot 1 and the one after
  // to slot 0.
  if (!vacated_.empty()) {
    slot = vacated_.back();  // the most recently vacated slot first
    vacated_.pop_back();
    slots_[slot] = at + 1;
  } else {
    slot = slots_.size();
    slots_.push_back(at + 1);
  }
  Agent& agent = store_[at];
  agent.id_ = agentNo;
  agent.position_ = position;
  agent.neighborDist_ = neighborDist;
  agent.maxNeighbors_ = maxNeighbors;
  agent.timeHorizon_ = timeHorizon;
  agent.timeHorizonObst_ = timeHorizonObst;
  agent.radius_ = radius;
  agent.maxSpeed_ = maxSpeed;
  agent.velocity_ = velocity;
  // Lets removeAgent empty the slot without searching the table.
  agent.slot_ = static_cast<uint32_t>(slot);
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < kDenseNumbers) {
    const size_t number = static_cast<size_t>(agentNo);
    if (number >= dense_.size()) dense_.resize(std::max(number + 1, dense_.size() * 2), 0);
    dense_[number] = at + 1;
  } else {
    sparse_.emplace(agentNo, at);
  }
  ++agentCount_;
  // A line a neighbour, and never more neighbours than other agents.
  const size_t lines = std::min(static_cast<size_t>(std::max(maxNeighbors, 0)), agentCount_);
  if (projLines_.size() < lines + obstacles_.size()) projLines_.resize(lines + obstacles_.size());
  // Room to remove every agent without allocating in a step.
  const auto room = [](std::vector<uint32_t>& v, size_t n) {
    // Growing to at least twice the old capacity keeps a run of additions from reallocating on
    // each one.
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
  };
  // Each bound is the most its list can hold: a slot is vacated once before it is reused, and a
  // store place waits in removedStore_ or freeStore_, never in both.
  room(vacated_, slots_.size());
  room(removedStore_, store_.size());
  room(order_, agentCount_);
  room(freeStore_, store_.size());
  return agentNo;
}

// Also returns -1 while no defaults are set.
int32_t Simulator::addAgent(int32_t agentNo, Vector2 position) {
  if (!defaultAgent_) return -1;
  const Agent& d = *defaultAgent_;
  return addAgent(agentNo, position, d.neighborDist_, d.maxNeighbors_, d.timeHorizon_, d.timeHorizonObst_,
                  d.radius_, d.maxSpeed_, d.velocity_);
}

// The values are copied when an agent is added, so agents already in the table do not change.
void Simulator::setAgentDefaults(Fix neighborDist, int32_t maxNeighbors, Fix timeHorizon, Fix timeHorizonObst,
                                 Fix radius, Fix maxSpeed, Vector2 velocity) {
  if (!defaultAgent_) defaultAgent_ = std::make_unique<Agent>();
  Agent& d = *defaultAgent_;
  d.maxNeighbors_ = maxNeighbors;
  d.maxSpeed_ = maxSpeed;
  d.neighborDist_ = neighborDist;
  d.radius_ = radius;
  d.timeHorizon_ = timeHorizon;
  d.timeHorizonObst_ = timeHorizonObst;
  d.velocity_ = velocity;
}

// An unknown number does nothing. The slot is emptied rather than erased, because erasing would
// shift the later slots and make the other agents' slot_ wrong.
void Simulator::removeAgent(int32_t agentNo) {
  uint32_t at = 0;
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    uint32_t& entry = dense_[static_cast<size_t>(agentNo)];
    if (entry == 0) return;
    at = entry - 1;
    entry = 0;
  } else {
    const auto it = sparse_.find(agentNo);
    if (it == sparse_.end()) return;
    at = it->second;
    sparse_.erase(it);
  }
  const uint32_t slot = store_[at].slot_;
  slots_[slot] = 0;
  vacated_.push_back(slot);
  // The last tree may still name it: its place is reused after the next build.
  removedStore_.push_back(at);
  --agentCount_;
}

// Returns the index of the first vertex, or -1 with nothing added for fewer than two. A vertex's
// id is its index in obstacles_: a first square gets ids 0 to 3, and the next polygon starts at 4.
int32_t Simulator::addObstacle(const std::vector<Vector2>& vertices) {
  if (vertices.size() < 2) return -1;
  const size_t first = obstacles_.size();
  const size_t count = vertices.size();
  for (size_t i = 0; i < count; ++i) {
    auto obstacle = std::make_unique<Obstacle>();
    obstacle->point_ = vertices[i];
    obstacle->id_ = static_cast<int32_t>(obstacles_.size());
    obstacles_.push_back(std::move(obstacle));
  }
  // Linking needs a second pass, since the first vertex points back to the last. The links survive
  // growth of obstacles_, because the vector moves the owning pointers and not the vertices.
  for (size_t i = 0; i < count; ++i) {
    Obstacle& o = *obstacles_[first + i];
    const size_t prev = i == 0 ? count - 1 : i - 1;
    const size_t next = i + 1 == count ? 0 : i + 1;
    o.previous_ = obstacles_[first + prev].get();
    o.next_ = obstacles_[first + next].get();
    o.direction_ = M::normalize(vertices[next] - vertices[i]);
    // With two vertices, previous and next are the same vertex, so there is no corner to test. A
    // corner where leftOf gives exactly zero counts as convex.
    o.convex_ = count == 2 || M::leftOf(vertices[prev], vertices[i], vertices[next]) >= Fix::Zero;
  }
  return static_cast<int32_t>(first);
}

Fix Simulator::doStep() {
  // agentCount_ must equal the number of filled slots, or the loop below would leave stale entries
  // or write past the end. Blocked agents go into the tree build as well.
  order_.resize(agentCount_);
  size_t live = 0;
  for (const uint32_t at : slots_) {
    if (at != 0) order_[live++] = at - 1;
  }
  const size_t room = kdTree_->buildAgentTree(store_, order_);
  // The new tree names none of the removed agents.
  freeStore_.insert(freeStore_.end(), removedStore_.begin(), removedStore_.end());
  removedStore_.clear();
  // Sized by the agents' list capacities, so that a step grows them only after agents come or
  // their capacities rise, never because crowds get denser.
  if (nextNeighbors_.size() < room) nextNeighbors_.resize(room);
  if (nextLines_.size() < room) nextLines_.resize(room);
  // Ranges left behind by agents that computed again or were removed pile up in the kept buffers,
  // and packing reclaims them. It must come after order_ is refilled, which packKept walks.
  if (keptUsed_ > keptNeighbors_.size() / 2) packKept();
  // Room for every list to be kept at once after the packing.
  if (keptNeighbors_.size() < keptUsed_ + room) {
    // With 30 entries used and a room of 20 the size becomes 100, so packing waits until more than
    // 50 are used. All four buffers get one size because a list and its lines share the same
    // offset.
    const size_t size = 2 * (keptUsed_ + room);
    keptNeighbors_.resize(size);
    keptLines_.resize(size);
    packNeighbors_.resize(size);
    packLines_.resize(size);
  }
  // Every agent reads only positions and velocities, which change in the second loop, and
  // writes only its own list, lines and new velocity: the order of this loop cannot change a
  // result. Tree order keeps consecutive agents near each other, so their walks and neighbours
  // share the cache, and their lists and lines go one after another.
  size_t used = 0;
  const KdTree& tree = *kdTree_;
  constexpr size_t kAhead = 4;
  for (size_t i = 0, n = tree.agentCount(); i < n; ++i) {
    if (i + kAhead < n) {
      const char* soon = reinterpret_cast<const char*>(&store_[tree.agentAt(i + kAhead)]);
      Quarrin::Prefetch(soon);
      Quarrin::Prefetch(soon + 64);
    }
    Agent& agent = store_[tree.agentAt(i)];
    if (agent.blocked) {
      // It keeps the list and lines of its last choice, moved out of the step buffers once.
      if (!agent.listKept_) {
        const size_t size = agent.listSize_;
        if (keptUsed_ + size > keptNeighbors_.size()) {
          // Only a list longer than its capacity has since become can get here.
          keptNeighbors_.resize(2 * (keptUsed_ + size));
          keptLines_.resize(2 * (keptUsed_ + size));
        }
        std::copy_n(neighbors_.data() + agent.listBegin_, size, keptNeighbors_.data() + keptUsed_);
        std::copy_n(lines_.data() + agent.listBegin_, size, keptLines_.data() + keptUsed_);
        agent.listBegin_ = static_cast<uint32_t>(keptUsed_);
        agent.listKept_ = true;
        keptUsed_ += size;
      }
      continue;
    }
    // Lists are packed by the entries found, not by capacity: if the first agent may have 10
    // neighbours and finds 3, the next list begins at 3.
    const size_t begin = used;
    const size_t capacity = static_cast<size_t>(std::max(agent.maxNeighbors_, 0));
    AgentNeighbor* const list = nextNeighbors_.data() + begin;
    Line* const lines = nextLines_.data() + begin;
    size_t count = 0;
    if (capacity > 0) {
      Fix rangeSq = M::sqr(agent.neighborDist_);
      // The start node is valid only for a reach whose square is rangeSq, so both come from
      // neighborDist_. Without capacity the walk is skipped and the agent chooses its velocity
      // with an empty list.
      tree.computeAgentNeighbors(i, capacity, list, count, rangeSq, tree.startNode(i, agent.neighborDist_));
    }
    agent.listSize_ = static_cast<uint32_t>(count);
    agent.listBegin_ = static_cast<uint32_t>(begin);
    agent.listKept_ = false;
    // projLines_ and the tree's walk stack are shared by all agents, so this loop cannot be split
    // over threads as it stands.
    agent.computeNewVelocity(tree, std::span<const AgentNeighbor>(list, count), lines, timeStep_, projLines_);
    used += count;
  }
  // From here the listBegin_ values written above fit the buffers that the getters read.
  neighbors_.swap(nextNeighbors_);
  lines_.swap(nextLines_);
  constexpr size_t kUpdateAhead = 8;
  for (size_t i = 0, n = order_.size(); i < n; ++i) {
    if (i + kUpdateAhead < n) {
      const char* soon = reinterpret_cast<const char*>(&store_[order_[i + kUpdateAhead]]);
      Quarrin::Prefetch(soon);
      Quarrin::Prefetch(soon + 64);
    }
    Agent& agent = store_[order_[i]];
    // Updating waits until every agent has chosen, so that all choices rest on the same positions
    // and velocities.
    if (!agent.blocked) agent.update(timeStep_);
  }
  globalTime_ += timeStep_;
  return globalTime_;
}

// Copies into a second buffer because table order need not follow the offsets, and moving in place
// could overwrite a list not yet copied. If lists of 5, 3 and 4 entries lie in a row and the first
// is no longer kept, the others move to 0 and 3 and keptUsed_ falls from 12 to 7.
void Simulator::packKept() {
  // Only agents still in the table can be read back; a blocked agent's kept list stays its own
  // until it computes again.
  if (packNeighbors_.size() < keptNeighbors_.size()) {
    packNeighbors_.resize(keptNeighbors_.size());
    packLines_.resize(keptLines_.size());
  }
  size_t used = 0;
  for (const uint32_t at : order_) {
    Agent& agent = store_[at];
    if (!agent.listKept_) continue;
    std::copy_n(keptNeighbors_.data() + agent.listBegin_, agent.listSize_, packNeighbors_.data() + used);
    std::copy_n(keptLines_.data() + agent.listBegin_, agent.listSize_, packLines_.data() + used);
    agent.listBegin_ = static_cast<uint32_t>(used);
    used += agent.listSize_;
  }
  keptNeighbors_.swap(packNeighbors_);
  keptLines_.swap(packLines_);
  keptUsed_ = used;
}

// Reads the table as it is now, so additions and removals since the last step already show.
std::vector<int32_t> Simulator::getAgentOrder() const {
  std::vector<int32_t> numbers;
  for (const uint32_t at : slots_) {
    if (at != 0) numbers.push_back(store_[at - 1].id_);
  }
  return numbers;
}

Vector2 Simulator::getAgentPosition(int32_t agentNo) const { return get(agentNo, &Agent::position_, Vector2()); }
Vector2 Simulator::getAgentVelocity(int32_t agentNo) const { return get(agentNo, &Agent::velocity_, Vector2()); }
Vector2 Simulator::getAgentPrefVelocity(int32_t agentNo) const { return get(agentNo, &Agent::prefVelocity_, Vector2()); }
// The missing value is -1 because 0 is a valid maximum.
int32_t Simulator::getAgentMaxNeighbors(int32_t agentNo) const { return get(agentNo, &Agent::maxNeighbors_, -1); }
int32_t Simulator::getAgentNumAgentNeighbors(int32_t agentNo) const {
  const Agent* a = find(agentNo);
  return a ? static_cast<int32_t>(a->listSize_) : -1;
}
// No agent ever sees an obstacle.
int32_t Simulator::getAgentNumObstacleNeighbors(int32_t agentNo) const { return find(agentNo) ? 0 : -1; }
// Returns -1 for an unknown agent and for an i past its list. The buffer is chosen by listKept_,
// not blocked: a newly blocked agent's list stays in neighbors_ until the next step moves it. The
// number returned may belong to an agent removed since.
int32_t Simulator::getAgentAgentNeighbor(int32_t agentNo, size_t i) const {
  const Agent* a = find(agentNo);
  if (!a || i >= a->listSize_) return -1;
  return (a->listKept_ ? keptNeighbors_ : neighbors_)[a->listBegin_ + i].id;
}
int32_t Simulator::getAgentObstacleNeighbor(int32_t /*agentNo*/, size_t /*i*/) const { return -1; }
Fix Simulator::getAgentMaxSpeed(int32_t agentNo) const { return get(agentNo, &Agent::maxSpeed_, Fix::Zero); }
Fix Simulator::getAgentNeighborDist(int32_t agentNo) const { return get(agentNo, &Agent::neighborDist_, Fix::Zero); }
Fix Simulator::getAgentRadius(int32_t agentNo) const { return get(agentNo, &Agent::radius_, Fix::Zero); }
Fix Simulator::getAgentTimeHorizon(int32_t agentNo) const { return get(agentNo, &Agent::timeHorizon_, Fix::Zero); }
Fix Simulator::getAgentTimeHorizonObst(int32_t agentNo) const { return get(agentNo, &Agent::timeHorizonObst_, Fix::Zero); }
bool Simulator::getAgentBlocked(int32_t agentNo) const { return get(agentNo, &Agent::blocked, false); }
// No value means an unknown agent, while an empty span means an agent without lines. The span
// looks into the simulator's own buffers, so use it before the next doStep, which swaps, packs or
// resizes them.
std::optional<std::span<const Line>> Simulator::getAgentOrcaLines(int32_t agentNo) const {
  const Agent* a = find(agentNo);
  if (!a) return std::nullopt;
  return std::span<const Line>((a->listKept_ ? keptLines_ : lines_).data() + a->listBegin_, a->listSize_);
}

// The tree keeps the position it copied at its last build, so its queries go by the old place
// until the next doStep.
void Simulator::setAgentPosition(int32_t agentNo, Vector2 position) { set(agentNo, &Agent::position_, position); }
void Simulator::setAgentPrefVelocity(int32_t agentNo, Vector2 prefVelocity) { set(agentNo, &Agent::prefVelocity_, prefVelocity); }
void Simulator::setAgentVelocity(int32_t agentNo, Vector2 velocity) { set(agentNo, &Agent::velocity_, velocity); }
void Simulator::setAgentBlocked(int32_t agentNo, bool blocked) { set(agentNo, &Agent::blocked, blocked); }
// A negative maximum acts as zero in doStep.
void Simulator::setAgentMaxNeighbors(int32_t agentNo, int32_t maxNeighbors) { set(agentNo, &Agent::maxNeighbors_, maxNeighbors); }
void Simulator::setAgentMaxSpeed(int32_t agentNo, Fix maxSpeed) { set(agentNo, &Agent::maxSpeed_, maxSpeed); }
void Simulator::setAgentNeighborDist(int32_t agentNo, Fix neighborDist) { set(agentNo, &Agent::neighborDist_, neighborDist); }
void Simulator::setAgentRadius(int32_t agentNo, Fix radius) { set(agentNo, &Agent::radius_, radius); }
void Simulator::setAgentTimeHorizon(int32_t agentNo, Fix timeHorizon) { set(agentNo, &Agent::timeHorizon_, timeHorizon); }
void Simulator::setAgentTimeHorizonObst(int32_t agentNo, Fix timeHorizonObst) { set(agentNo, &Agent::timeHorizonObst_, timeHorizonObst); }

Vector2 Simulator::getObstacleVertex(size_t vertexNo) const {
  return vertexNo < obstacles_.size() ? obstacles_[vertexNo]->point_ : Vector2();
}
// next_ is set for every stored vertex, as addObstacle links the whole ring before it returns.
int32_t Simulator::getNextObstacleVertexNo(size_t vertexNo) const {
  return vertexNo < obstacles_.size() ? obstacles_[vertexNo]->next_->id_ : -1;
}
int32_t Simulator::getPrevObstacleVertexNo(size_t vertexNo) const {
  return vertexNo < obstacles_.size() ? obstacles_[vertexNo]->previous_->id_ : -1;
}

// Searches the tree of the last step around the agent's current position, so agents added since
// that step are not found. The neighbors argument is left untouched; results go through the
// callback. An unknown agent gives false.
bool Simulator::computeAgentNeighbors(int32_t agentNo, std::vector<Agent::Neighbor>& /*neighbors*/, Fix rangeSq,
                                      const std::function<bool(const Agent&)>& queryCallback) const {
  const int64_t at = storeIndex(agentNo);
  return at >= 0 && kdTree_->computeAgentNeighbors(store_, static_cast<size_t>(at), store_[static_cast<size_t>(at)].position_,
                                                   rangeSq, queryCallback);
}

}  // namespace RVO
