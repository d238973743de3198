#pragma once
// Parses one table file of the committed world fixture set.
#include <fstream>
#include <sstream>
#include <string>

namespace tables_test {

inline std::string WorldFile(const std::string& name) {
  std::ifstream in(std::string(TABLES_WORLD_DIR) + "/" + name + ".txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class Table>
void LoadWorld(const std::string& name) {
  Table::ParseText(WorldFile(name));
}

}  // namespace tables_test
