// Writes the seed archives of the archive reader's fuzz target into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "packer_lib/zip_writer.h"

namespace {

struct Entry {
  std::string name;
  std::string data;
  archivedrive::Method method;
};

// Writes one archive and reports whether all of it succeeded. Each step runs only if the ones
// before it did, so error still holds the first failure's text when it is printed.
bool Write(const std::filesystem::path& path, const std::vector<Entry>& entries) {
  packer::ZipWriter w;
  std::string error;
  bool ok = w.Open(path, &error);
  for (const auto& e : entries) ok = ok && w.Add(e.name, e.data, e.method, &error);
  ok = ok && w.Close(&error);
  if (!ok) std::fprintf(stderr, "seeds: %s: %s\n", path.c_str(), error.c_str());
  return ok;
}

}  // namespace

// Exits with 2 for wrong usage, 1 if an archive could not be written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: archivedrive_fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  using archivedrive::Method;
  const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
  bool ok = true;
  // &= does not short-circuit, so the remaining archives are still written after one fails.
  ok &= Write(dir / "empty.zip", {});
  ok &= Write(dir / "stored.zip", {{"a.txt", "hello", Method::Stored}, {"dir/b.bin", "\x01\x02\x03", Method::Stored}});
  ok &= Write(dir / "deflated.zip", {{"t.txt", text + text, Method::Deflated}, {"z", "", Method::Deflated}});
  ok &= Write(dir / "mixed.zip", {{"d/", "", Method::Stored},
                                  {"only/dirs/", "", Method::Stored},
                                  {"d/e/f.txt", text, Method::Deflated},
                                  {"d/g", "g", Method::Stored},
                                  {"\xC3\xA9t\xC3\xA9.txt", "utf8", Method::Stored}});
  // The signature plus 18 zero bytes make 22, a complete end record of an empty zip. Stored
  // uncompressed, it appears as such inside the outer archive.
  ok &= Write(dir / "nested.zip", {{"main.pkg", "PK\x05\x06" + std::string(18, '\0'), Method::Stored},
                                   {"x", text, Method::Deflated}});
  return ok ? 0 : 1;
}
