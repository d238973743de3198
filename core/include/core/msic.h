#pragma once
// Tolvane::Msic: small list and component utilities shared with the scripts.
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/scene_object.h"

namespace Tolvane {

class Msic {
 public:
  Msic() = delete;

  // The object's component of T, else a new one; never a second.
  template <class T>
  static T& SafeAddComponent(engine::SceneObject& go) {
    if (T* c = go.GetComponent<T>()) return *c;
    return go.AddComponent<T>();
  }
  // Adds a component of the system's class of that full name; an unknown name logs an error
  // and gives null.
  static engine::Component* AddComponentByName(engine::SceneObject& obj, std::string_view className) {
    return obj.AddComponentByName(className);
  }

  // Removes every element the test holds for: the matches are collected first, then the first
  // occurrence of each is removed.
  template <class T, class Pred>
  static void DeleteNode(std::vector<T>& source, Pred&& func) {
    if (source.empty()) return;
    std::vector<T> matches;
    for (const T& e : source)
      if (func(e)) matches.push_back(e);
    for (const T& m : matches) {
      auto it = std::find(source.begin(), source.end(), m);
      if (it != source.end()) source.erase(it);
    }
  }
};

}  // namespace Tolvane
