/*
 * Resets, searches, toggles and clears nodes of the engine's transform tree, and attaches scene
 * objects to parents. The functions keep no state of their own and work on the objects passed in.
 * Search and SetLayer recurse below the given node, while SetChildActive and RemoveAllChildren
 * handle direct children only.
 */
#include "core/transform_util.h"

#include <algorithm>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

void TransformUtil::ResetPRS(engine::Transform& trans) {
  trans.SetLocalPosition(engine::Vector3::zero);
  trans.SetLocalRotation(engine::Quaternion::identity);
  trans.SetLocalScale(engine::Vector3::one);
}

// Depth first, starting with the node itself, so a match deep under the first child wins over a
// second child of the same name.
engine::Transform* TransformUtil::Search(engine::Transform& trans, std::string_view name) {
  if (trans.owner().name() == name) return &trans;
  for (engine::Transform* c : trans.children())
    if (engine::Transform* hit = Search(*c, name)) return hit;
  return nullptr;
}

void TransformUtil::SetChildActive(engine::Transform& trans, int32_t startIndex, int32_t length) {
  const int64_t n = trans.childCount();
  // The sum is made in 64 bits so that a large length cannot overflow. With 4 children, start 2
  // and length 3, end is 4: children 2 and 3 go on, 0 and 1 go off.
  const int64_t end = std::min<int64_t>(n, int64_t{startIndex} + length);
  // A copy: activation hooks may re-parent.
  std::vector<engine::Transform*> children(trans.children());
  for (int64_t i = 0; i < static_cast<int64_t>(children.size()); ++i)
    children[static_cast<size_t>(i)]->owner().SetActive(startIndex <= i && i < end);
}

void TransformUtil::SetChildActive(engine::Transform& trans, int32_t startIndex) {
  std::vector<engine::Transform*> children(trans.children());
  for (size_t i = 0; i < children.size(); ++i) children[i]->owner().SetActive(static_cast<int64_t>(i) >= startIndex);
}

std::string TransformUtil::GetTransformPath(const engine::Transform* root, const engine::Transform& node) {
  std::vector<const std::string*> names;
  // Stops at root or at a node without a parent, and neither is part of the path. With a null
  // root, C under B under A gives "B/C"; node equal to root gives an empty text.
  for (const engine::Transform* t = &node; t != root && t->parent(); t = t->parent()) names.push_back(&t->owner().name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

void TransformUtil::RemoveAllChildren(engine::Transform& root, bool immediate) {
  // Counting down keeps the indexes still to visit right, whether or not a destroyed child leaves
  // the list at once.
  for (int i = root.childCount() - 1; i >= 0; --i) {
    engine::SceneObject& child = root.child(i)->owner();
    if (immediate) engine::DestroyNow(child);
    else engine::Destroy(child);
  }
}

void SceneObjectUtil::SetParentNormalized(engine::SceneObject& go, engine::Transform* parent) {
  go.transform().SetParent(parent, false);
  go.transform().SetLocalPosition(engine::Vector3::zero);
  go.transform().SetLocalScale(engine::Vector3::one);
  go.SetActive(true);
}

// Unlike SetParentNormalized, this leaves the local position as it was.
void SceneObjectUtil::SetParentAndActive(engine::SceneObject& go, engine::Transform* parent) {
  go.transform().SetParent(parent, false);
  go.transform().SetLocalScale(engine::Vector3::one);
  go.SetActive(true);
}

namespace utils {

void SceneObjectUtils::addChild(engine::SceneObject& parent, engine::SceneObject& child) {
  child.transform().SetParent(&parent.transform(), false);
  child.transform().MoveToLast();
  // The parent's layer goes to the child's whole subtree, not just to the child.
  SetLayer(child, parent.layer());
}

void SceneObjectUtils::SetLayer(engine::SceneObject& _go, int32_t _layer) {
  _go.SetLayer(_layer);
  for (engine::Transform* c : _go.transform().children()) SetLayer(c->owner(), _layer);
}

void SceneObjectUtils::removeChild(engine::SceneObject& child) { child.transform().SetParent(nullptr, false); }

void SceneObjectUtils::Scale(engine::SceneObject& go, float scaleX, float scaleY, float scaleZ) {
  go.transform().SetLocalScale({scaleX, scaleY, scaleZ});
}

void SceneObjectUtils::Scale(engine::SceneObject& go, float scaleX, float scaleY) {
  go.transform().SetLocalScale({scaleX, scaleY, 0});
}

}  // namespace utils
