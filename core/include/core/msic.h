#pragma once
// Tolvane::Msic: small list and component utilities shared with the scripts.
#include <algorithm>
#include <filesystem>
#include <string>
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

  // Makes the path absolute, turns backslashes into "/", and creates the folder with its
  // missing parents; false when it cannot be created.
  static bool CreateDir(std::string_view path) {
    std::string p(path);
    for (char& c : p)
      if (c == '\\') c = '/';
    std::error_code ec;
    const auto abs = std::filesystem::absolute(p, ec);
    if (ec) return false;
    if (std::filesystem::is_directory(abs, ec)) return true;
    return std::filesystem::create_directories(abs, ec) || std::filesystem::is_directory(abs, ec);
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
