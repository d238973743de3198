#include "battle_sim/rvo/simulator.h"

#include <algorithm>

#include "rvo/agent.h"
#include "rvo/kd_tree.h"
#include "battle_sim/prefetch.h"

namespace RVO {

namespace {

using M = RVOMath;

}  // namespace

Simulator::Simulator() { Clear(); }

Simulator::~Simulator() = default;

void Simulator::Clear() {
  slots_.clear();
  vacated_.clear();
  dense_.clear();
  sparse_.clear();
  agentCount_ = 0;
  order_.clear();
  obstacles_.clear();
  // Emptied in place: a battle's teardown tick allocates nothing.
  if (kdTree_) {
    kdTree_->buildAgentTree({});
  } else {
    kdTree_ = std::make_unique<KdTree>();
  }
  removed_.clear();  // after the tree that pointed at them
  defaultAgent_.reset();
  timeStep_ = Fix::Zero;
  globalTime_ = Fix::Zero;
}

Agent* Simulator::find(int32_t agentNo) const {
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    const size_t slot = dense_[static_cast<size_t>(agentNo)];
    return slot == 0 ? nullptr : slots_[slot - 1].get();
  }
  return findSparse(agentNo);
}

template <class T>
T Simulator::get(int32_t agentNo, T Agent::*field, T missing) const {
  const Agent* a = find(agentNo);
  return a ? a->*field : missing;
}

template <class T>
void Simulator::set(int32_t agentNo, T Agent::*field, T value) {
  if (Agent* a = find(agentNo)) a->*field = value;
}

void Simulator::prefetchAgent(int32_t agentNo) const {
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    const size_t slot = dense_[static_cast<size_t>(agentNo)];
    if (slot != 0) Quarrin::Prefetch(slots_[slot - 1].get());
  }
}

Agent* Simulator::findSparse(int32_t agentNo) const {
  const auto it = sparse_.find(agentNo);
  return it == sparse_.end() ? nullptr : slots_[it->second].get();
}

bool Simulator::known(int32_t agentNo) const {
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) return dense_[static_cast<size_t>(agentNo)] != 0;
  return sparse_.count(agentNo) != 0;
}

int32_t Simulator::addAgent(int32_t agentNo, Vector2 position, Fix neighborDist, int32_t maxNeighbors,
                            Fix timeHorizon, Fix timeHorizonObst, Fix radius, Fix maxSpeed, Vector2 velocity) {
  if (known(agentNo)) return -1;
  std::unique_ptr<Agent> agent(new Agent(this));
  agent->id_ = agentNo;
  agent->position_ = position;
  agent->neighborDist_ = neighborDist;
  agent->maxNeighbors_ = maxNeighbors;
  agent->timeHorizon_ = timeHorizon;
  agent->timeHorizonObst_ = timeHorizonObst;
  agent->radius_ = radius;
  agent->maxSpeed_ = maxSpeed;
  agent->velocity_ = velocity;
  // Room for a full neighbourhood up front, so that steps do not grow the lists.
  const size_t neighbours = static_cast<size_t>(std::max(maxNeighbors, 0));
  agent->agentNeighbors_.reserve(neighbours);
  agent->obstacleNeighbors_.reserve(obstacles_.size());
  agent->orcaLines_.reserve(neighbours + obstacles_.size());
  if (projLines_.size() < neighbours + obstacles_.size()) projLines_.resize(neighbours + obstacles_.size());
  size_t slot;
  if (!vacated_.empty()) {
    slot = vacated_.back();  // the most recently vacated slot first
    vacated_.pop_back();
    slots_[slot] = std::move(agent);
  } else {
    slot = slots_.size();
    slots_.push_back(std::move(agent));
  }
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < kDenseNumbers) {
    const size_t at = static_cast<size_t>(agentNo);
    if (at >= dense_.size()) dense_.resize(std::max(at + 1, dense_.size() * 2), 0);
    dense_[at] = slot + 1;
  } else {
    sparse_.emplace(agentNo, slot);
  }
  ++agentCount_;
  // Room to remove every agent without allocating in a step.
  if (vacated_.capacity() < slots_.size()) vacated_.reserve(std::max(slots_.size(), 2 * vacated_.capacity()));
  const size_t everyAgent = agentCount_ + removed_.size();
  if (removed_.capacity() < everyAgent) removed_.reserve(std::max(everyAgent, 2 * removed_.capacity()));
  return agentNo;
}

int32_t Simulator::addAgent(int32_t agentNo, Vector2 position) {
  if (!defaultAgent_) return -1;
  const Agent& d = *defaultAgent_;
  return addAgent(agentNo, position, d.neighborDist_, d.maxNeighbors_, d.timeHorizon_, d.timeHorizonObst_,
                  d.radius_, d.maxSpeed_, d.velocity_);
}

void Simulator::setAgentDefaults(Fix neighborDist, int32_t maxNeighbors, Fix timeHorizon, Fix timeHorizonObst,
                                 Fix radius, Fix maxSpeed, Vector2 velocity) {
  if (!defaultAgent_) defaultAgent_.reset(new Agent(this));
  Agent& d = *defaultAgent_;
  d.maxNeighbors_ = maxNeighbors;
  d.maxSpeed_ = maxSpeed;
  d.neighborDist_ = neighborDist;
  d.radius_ = radius;
  d.timeHorizon_ = timeHorizon;
  d.timeHorizonObst_ = timeHorizonObst;
  d.velocity_ = velocity;
}

void Simulator::removeAgent(int32_t agentNo) {
  size_t slot = 0;
  if (agentNo >= 0 && static_cast<size_t>(agentNo) < dense_.size()) {
    size_t& entry = dense_[static_cast<size_t>(agentNo)];
    if (entry == 0) return;
    slot = entry - 1;
    entry = 0;
  } else {
    const auto it = sparse_.find(agentNo);
    if (it == sparse_.end()) return;
    slot = it->second;
    sparse_.erase(it);
  }
  removed_.push_back(std::move(slots_[slot]));
  vacated_.push_back(slot);
  --agentCount_;
}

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
  for (size_t i = 0; i < count; ++i) {
    Obstacle& o = *obstacles_[first + i];
    const size_t prev = i == 0 ? count - 1 : i - 1;
    const size_t next = i + 1 == count ? 0 : i + 1;
    o.previous_ = obstacles_[first + prev].get();
    o.next_ = obstacles_[first + next].get();
    o.direction_ = M::normalize(vertices[next] - vertices[i]);
    o.convex_ = count == 2 || M::leftOf(vertices[prev], vertices[i], vertices[next]) >= Fix::Zero;
  }
  return static_cast<int32_t>(first);
}

Fix Simulator::doStep() {
  order_.clear();
  for (const auto& slot : slots_) {
    if (slot) order_.push_back(slot.get());
  }
  kdTree_->buildAgentTree(order_);
  // Every agent reads only positions and velocities, which change in the second loop, and
  // writes only its own lists and new velocity: the order of this loop cannot change a result.
  // Tree order keeps consecutive agents near each other, so their walks and neighbours share
  // the cache.
  for (size_t i = 0, n = kdTree_->agentCount(); i < n; ++i) {
    // Hints only: the agent a few places on, then the lists it is about to fill.
    if (i + 4 < n) Quarrin::Prefetch(&kdTree_->agentAt(i + 4)->blocked);
    if (i + 2 < n) {
      const Agent* soon = kdTree_->agentAt(i + 2);
      Quarrin::Prefetch(soon->agentNeighbors_.data());
      Quarrin::Prefetch(soon->orcaLines_.data());
    }
    Agent* agent = kdTree_->agentAt(i);
    if (agent->blocked) continue;
    agent->computeNeighbors();
    agent->computeNewVelocity();
  }
  constexpr size_t kAhead = 8;
  for (size_t i = 0, n = order_.size(); i < n; ++i) {
    if (i + kAhead < n) Quarrin::Prefetch(order_[i + kAhead]);
    Agent* agent = order_[i];
    if (!agent->blocked) agent->update();
  }
  globalTime_ += timeStep_;
  return globalTime_;
}

std::vector<int32_t> Simulator::getAgentOrder() const {
  std::vector<int32_t> numbers;
  for (const auto& slot : slots_) {
    if (slot) numbers.push_back(slot->id_);
  }
  return numbers;
}

Vector2 Simulator::getAgentPosition(int32_t agentNo) const { return get(agentNo, &Agent::position_, Vector2()); }
Vector2 Simulator::getAgentVelocity(int32_t agentNo) const { return get(agentNo, &Agent::velocity_, Vector2()); }
Vector2 Simulator::getAgentPrefVelocity(int32_t agentNo) const { return get(agentNo, &Agent::prefVelocity_, Vector2()); }
int32_t Simulator::getAgentMaxNeighbors(int32_t agentNo) const { return get(agentNo, &Agent::maxNeighbors_, -1); }
int32_t Simulator::getAgentNumAgentNeighbors(int32_t agentNo) const {
  const Agent* a = find(agentNo);
  return a ? static_cast<int32_t>(a->agentNeighbors_.size()) : -1;
}
int32_t Simulator::getAgentNumObstacleNeighbors(int32_t agentNo) const {
  const Agent* a = find(agentNo);
  return a ? static_cast<int32_t>(a->obstacleNeighbors_.size()) : -1;
}
int32_t Simulator::getAgentAgentNeighbor(int32_t agentNo, size_t i) const {
  const Agent* a = find(agentNo);
  return a && i < a->agentNeighbors_.size() ? a->agentNeighbors_[i].agent->id_ : -1;
}
int32_t Simulator::getAgentObstacleNeighbor(int32_t agentNo, size_t i) const {
  const Agent* a = find(agentNo);
  return a && i < a->obstacleNeighbors_.size() ? a->obstacleNeighbors_[i].second->id_ : -1;
}
Fix Simulator::getAgentMaxSpeed(int32_t agentNo) const { return get(agentNo, &Agent::maxSpeed_, Fix::Zero); }
Fix Simulator::getAgentNeighborDist(int32_t agentNo) const { return get(agentNo, &Agent::neighborDist_, Fix::Zero); }
Fix Simulator::getAgentRadius(int32_t agentNo) const { return get(agentNo, &Agent::radius_, Fix::Zero); }
Fix Simulator::getAgentTimeHorizon(int32_t agentNo) const { return get(agentNo, &Agent::timeHorizon_, Fix::Zero); }
Fix Simulator::getAgentTimeHorizonObst(int32_t agentNo) const { return get(agentNo, &Agent::timeHorizonObst_, Fix::Zero); }
bool Simulator::getAgentBlocked(int32_t agentNo) const { return get(agentNo, &Agent::blocked, false); }
const std::vector<Line>* Simulator::getAgentOrcaLines(int32_t agentNo) const {
  const Agent* a = find(agentNo);
  return a ? &a->orcaLines_ : nullptr;
}

void Simulator::setAgentPosition(int32_t agentNo, Vector2 position) { set(agentNo, &Agent::position_, position); }
void Simulator::setAgentPrefVelocity(int32_t agentNo, Vector2 prefVelocity) { set(agentNo, &Agent::prefVelocity_, prefVelocity); }
void Simulator::setAgentVelocity(int32_t agentNo, Vector2 velocity) { set(agentNo, &Agent::velocity_, velocity); }
void Simulator::setAgentBlocked(int32_t agentNo, bool blocked) { set(agentNo, &Agent::blocked, blocked); }
void Simulator::setAgentMaxNeighbors(int32_t agentNo, int32_t maxNeighbors) { set(agentNo, &Agent::maxNeighbors_, maxNeighbors); }
void Simulator::setAgentMaxSpeed(int32_t agentNo, Fix maxSpeed) { set(agentNo, &Agent::maxSpeed_, maxSpeed); }
void Simulator::setAgentNeighborDist(int32_t agentNo, Fix neighborDist) { set(agentNo, &Agent::neighborDist_, neighborDist); }
void Simulator::setAgentRadius(int32_t agentNo, Fix radius) { set(agentNo, &Agent::radius_, radius); }
void Simulator::setAgentTimeHorizon(int32_t agentNo, Fix timeHorizon) { set(agentNo, &Agent::timeHorizon_, timeHorizon); }
void Simulator::setAgentTimeHorizonObst(int32_t agentNo, Fix timeHorizonObst) { set(agentNo, &Agent::timeHorizonObst_, timeHorizonObst); }

Vector2 Simulator::getObstacleVertex(size_t vertexNo) const {
  return vertexNo < obstacles_.size() ? obstacles_[vertexNo]->point_ : Vector2();
}
int32_t Simulator::getNextObstacleVertexNo(size_t vertexNo) const {
  return vertexNo < obstacles_.size() ? obstacles_[vertexNo]->next_->id_ : -1;
}
int32_t Simulator::getPrevObstacleVertexNo(size_t vertexNo) const {
  return vertexNo < obstacles_.size() ? obstacles_[vertexNo]->previous_->id_ : -1;
}

bool Simulator::computeAgentNeighbors(int32_t agentNo, std::vector<Agent::Neighbor>& /*neighbors*/, Fix rangeSq,
                                      const std::function<bool(const Agent&)>& queryCallback) const {
  const Agent* a = find(agentNo);
  return a != nullptr && kdTree_->computeAgentNeighbors(a, rangeSq, queryCallback);
}

}  // namespace RVO
