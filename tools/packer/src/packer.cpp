/*
 * Runs the packer's command line and builds its zip outputs: plain archives and application
 * packages. Run picks a handler by the first argument; the handler sorts the rest into paths and
 * options, and most of them call a builder and leave the result to Done. Both zip builders take
 * folder files from CollectFiles in sorted order, feed them to a ZipWriter and read the closed
 * file back. Failure travels as false with the reason in an error string. The exit code is 0 for
 * success, 1 for failed work and 2 for a wrong command line.
 */
#include "packer_lib/packer.h"

#include <fnmatch.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <ostream>
#include <system_error>

#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "platform_archivedrive/zip_index.h"

namespace fs = std::filesystem;
using archivedrive::Method;

namespace packer {

namespace {

// Pairs the name an entry gets in the archive with the file its bytes come from.
struct Input {
  std::string name;
  fs::path path;
};

// Walks dir with its sub-folders and keeps regular files only, so an empty folder leaves no trace
// in the archive. An empty tree gives an empty list and still succeeds.
bool CollectFiles(const fs::path& dir, std::vector<Input>* files, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    *error = dir.string() + " is not a directory";
    return false;
  }
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The name is relative to dir with forward slashes on any platform: dir/a/b.txt becomes
    // "a/b.txt".
    std::string name = fs::relative(it->path(), dir, ec).generic_string();
    if (ec) break;
    std::string why;
    // A single name that breaks the entry rules ends the whole run; the file is not left out
    // silently.
    if (!archivedrive::ValidateEntryName(name, false, &why)) {
      *error = why;
      return false;
    }
    files->push_back({std::move(name), it->path()});
  }
  // The loop also stops when the walk sets ec, so this test tells a failed walk from a finished
  // one.
  if (ec) {
    *error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  // The walk's order is unspecified, and entries are written in list order; without the sort the
  // same folder could give different archive bytes.
  std::sort(files->begin(), files->end(), [](const Input& a, const Input& b) { return a.name < b.name; });
  return true;
}

// With flags 0, fnmatch lets "*" match slashes too, so "*.ogg" covers audio/ui/click.ogg as well
// as click.ogg. An empty list matches nothing.
bool Matches(const std::vector<std::string>& globs, const std::string& name) {
  return std::any_of(globs.begin(), globs.end(),
                     [&](const std::string& g) { return fnmatch(g.c_str(), name.c_str(), 0) == 0; });
}

// Reads the archive back as the package file system will.
bool Verify(const fs::path& out, std::string* error) {
  std::string why;
  auto source = archivedrive::FileSource::Open(out, 0, 0, &why);
  // If opening fails, the index is not tried and the reason from Open stays in why. The index
  // itself is dropped; it only has to be buildable.
  if (!source || !archivedrive::ZipIndex::Build(source, &why)) {
    *error = "written archive " + out.string() + " does not read back: " + why;
    return false;
  }
  return true;
}

}  // namespace

// Packs the files under dir into one archive and reads it back before reporting success. The
// summary pointer may be null; error may not.
bool BuildArchive(const fs::path& dir, const fs::path& out, const ArchiveOptions& options, std::string* error,
                  std::string* summary) {
  std::vector<Input> files;
  if (!CollectFiles(dir, &files, error)) return false;
  // The returns on failure below leave the unfinished archive to this object's destructor.
  ZipWriter zip;
  if (!zip.Open(out, error)) return false;
  size_t stored = 0;
  for (const auto& f : files) {
    // Without deflate everything is stored and the globs are not consulted. With deflate and the
    // glob "*.ogg", a.ogg is stored and a.json compressed.
    const bool store = !options.deflate || Matches(options.storeGlobs, f.name);
    stored += store ? 1 : 0;
    if (!zip.AddFile(f.name, f.path, store ? Method::Stored : Method::Deflated, error)) {
      *error = f.name + ": " + *error;
      return false;
    }
  }
  // Verify has to come after Close, because the file appears under its final name only then.
  if (!zip.Close(error) || !Verify(out, error)) return false;
  if (summary)
    *summary = "wrote " + out.string() + ": " + std::to_string(files.size()) + " entries, " +
               std::to_string(stored) + " stored, " + std::to_string(files.size() - stored) + " deflated";
  return true;
}

// Wraps a finished package archive, with the files of withDir if one is given, in an outer zip.
// The inner archive must be readable in place, which the query at the end proves.
bool BuildAppPackage(const fs::path& mainPkg, const fs::path& out, const fs::path& withDir, std::string* error,
                     std::string* summary) {
  // Testing the input first catches a wrong file before the output is opened.
  if (!Verify(mainPkg, error)) {
    *error = mainPkg.string() + " is not a package archive (" + *error + ")";
    return false;
  }
  std::vector<Input> files;
  // An empty withDir means no extra files; the list then stays empty and only main.pkg goes in.
  if (!withDir.empty() && !CollectFiles(withDir, &files, error)) return false;
  // The lookup below goes by name, so a second entry called main.pkg would make it ambiguous.
  // Whole names are compared: assets/main.pkg is allowed.
  if (std::any_of(files.begin(), files.end(), [](const Input& f) { return f.name == "main.pkg"; })) {
    *error = withDir.string() + " already holds a main.pkg";
    return false;
  }
  ZipWriter zip;
  if (!zip.Open(out, error)) return false;
  // Must be stored: the offset query below reaches only stored entries, and a compressed main.pkg
  // could not be read as an archive at an offset in the outer file.
  if (!zip.AddFile("main.pkg", mainPkg, Method::Stored, error)) return false;
  for (const auto& f : files) {
    if (!zip.AddFile(f.name, f.path, Method::Deflated, error)) {
      *error = f.name + ": " + *error;
      return false;
    }
  }
  if (!zip.Close(error)) return false;
  uint32_t offset = 0, length = 0;
  // Does the job Verify does for plain archives, but asks for what a reader of the package needs:
  // where main.pkg starts and how long it is, both as 32-bit numbers.
  if (!ZIP_get_file_offset_length(out.c_str(), "main.pkg", &offset, &length)) {
    *error = std::string("written application package does not read back: ") + ARCHIVEDRIVE_getLastError();
    return false;
  }
  if (summary)
    *summary = "wrote " + out.string() + ": main.pkg at offset " + std::to_string(offset) + ", " +
               std::to_string(length) + " bytes, and " + std::to_string(files.size()) + " other entries";
  return true;
}

namespace {

// One string made of adjacent literals, printed both for help and after a usage error. It is not
// derived from the handlers, so an option added or changed there has to be changed here too.
constexpr const char* kUsage =
    "usage: packer <command> ...\n"
    "  builds what the client reads: archives, application packages, bundles, patch lists and\n"
    "  the local peers' site\n"
    "  packer archive <dir> <out.pkg> [--deflate] [--store <glob>]...\n"
    "      pack the files under <dir>; entries are stored unless --deflate, and with --deflate\n"
    "      entries matching a --store glob stay stored (the direct-file query reaches only those)\n"
    "  packer apppkg <main.pkg> <out.apk> [--with <dir>]\n"
    "      an application package holding <main.pkg> stored as \"main.pkg\" (and <dir>'s files)\n"
    "  packer list <archive>\n"
    "      entries with method, size, compressed size and data offset\n"
    "  packer patchlist <dir> [--max-version N] [--package <name>]... [--on-demand <name>]...\n"
    "                   [--sign <private.pem>]\n"
    "      write <dir>/Patches.json for the .pkg archives in <dir>: the named ones (\"base\" or\n"
    "      \"base.pkg\") as packages (\"Auto\" 1, or 0 with --on-demand), the others as patches;\n"
    "      MaxVersion defaults to the highest patch version; --sign also writes Patches.json.sig\n"
    "      (Ed25519)\n"
    "  packer keygen <private.pem> <public.pem>\n"
    "      a fresh Ed25519 key pair for signing patch lists\n"
    "  packer site <peers dir> <out dir> [--cdn-node label$host:port] [--config-host host:port]\n"
    "              [--game-server host:port] [--filler-mib N]\n"
    "      the local peers' tree: <out dir>/config/ for config-server, <out dir>/cdn/ for cdn-server;\n"
    "      the options fill in where the peers listen (the CDN node, the configuration server, the\n"
    "      game server of the server list)\n"
    "  packer bundle <dir> <out.bundle> --name <bundle name>\n"
    "      one bundle of the files under <dir> (*.tmpl.json templates, *.data.json data assets,\n"
    "      *.shadervariants.json shader variants, *.scene.json scenes, *.controller.json animator\n"
    "      controllers, *.clip.json animation clips, *.png textures, *.pixels.txt textures written\n"
    "      as text, *.sprite.json sprites, *.atlas.json sprite lists, *.font.json bitmap fonts,\n"
    "      *.ogg and *.wav audio clips, *.mixer.json audio mixers, other files text assets)\n"
    "  packer package <content dir> <out dir> [--deflate] [--apppkg <out.apk> [--with <dir>]]\n"
    "      every folder with a bundle.json becomes a bundle; writes <out dir>/vfs/ (the bundles and\n"
    "      the manifest bundle \"main\"), <out dir>/main.pkg, and the application package\n";

// For mistakes in the command line, as opposed to work that failed: returns 2 where Done returns
// 1. An empty why prints the usage text alone.
int Usage(std::ostream& err, const std::string& why) {
  if (!why.empty()) err << "packer: " << why << "\n";
  err << kUsage;
  return 2;
}

// Turns a builder's result into output and exit code. Only one of the two strings is read: the
// summary on success, the error on failure.
int Done(bool ok, const std::string& error, const std::string& summary, std::ostream& out, std::ostream& err) {
  if (!ok) {
    err << "packer: " << error << "\n";
    return 1;
  }
  out << "packer: " << summary << "\n";
  return 0;
}

// The argument list still holds the command at index 0, so parsing starts at 1. Options may stand
// before, between or after the two paths.
int RunArchive(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::vector<std::string> pos;
  ArchiveOptions o;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--deflate") {
      o.deflate = true;
    } else if (a[i] == "--store") {
      // Steps onto the option's value; reaching the end means it is missing. The value is taken as
      // it is, even if it begins with dashes.
      if (++i == a.size()) return Usage(err, "--store needs a glob");
      o.storeGlobs.push_back(a[i]);
    } else if (a[i].rfind("--", 0) == 0) {
      // Searching backwards from position 0 can match only at the start, so a path such as a--b is
      // not mistaken for an option.
      return Usage(err, "unknown option " + a[i]);
    } else {
      pos.push_back(a[i]);
    }
  }
  if (pos.size() != 2) return Usage(err, "archive needs <dir> and <out.pkg>");
  std::string error, summary;
  const bool ok = BuildArchive(pos[0], pos[1], o, &error, &summary);
  return Done(ok, error, summary, out, err);
}

int RunAppPkg(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::vector<std::string> pos;
  // Left empty when --with is absent, which BuildAppPackage reads as no extra files.
  std::string with;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--with") {
      if (++i == a.size()) return Usage(err, "--with needs a directory");
      with = a[i];
    } else if (a[i].rfind("--", 0) == 0) {
      return Usage(err, "unknown option " + a[i]);
    } else {
      pos.push_back(a[i]);
    }
  }
  if (pos.size() != 2) return Usage(err, "apppkg needs <main.pkg> and <out.apk>");
  std::string error, summary;
  const bool ok = BuildAppPackage(pos[0], pos[1], with, &error, &summary);
  return Done(ok, error, summary, out, err);
}

// Prints a line for each entry instead of a summary, so it writes its own output and exit codes
// and does not use Done.
int RunList(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  if (a.size() != 2) return Usage(err, "list needs <archive>");
  std::string why;
  auto source = archivedrive::FileSource::Open(a[1], 0, 0, &why);
  auto index = source ? archivedrive::ZipIndex::Build(source, &why) : nullptr;
  // Null after a failed open as well as a failed index; in both cases why holds the reason.
  if (!index) {
    err << "packer: " << a[1] << ": " << why << "\n";
    return 1;
  }
  for (const auto& e : index->entries())
    out << (e.method == Method::Stored ? "stored   " : "deflated ") << e.size << " " << e.compressedSize << " "
        << e.dataOffset << " " << e.name << "\n";
  return 0;
}

int RunPatchList(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::vector<std::string> pos;
  PatchListOptions o;
  for (size_t i = 1; i < a.size(); ++i) {
    // Moves i onto the option's value through the reference capture and returns a pointer into the
    // argument list. With nothing left it returns null and leaves i alone, so the message can
    // still name the option.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 == a.size()) return nullptr;
      (void)what;
      return &a[++i];
    };
    if (a[i] == "--max-version") {
      const std::string* v = value("a number");
      if (!v) return Usage(err, "--max-version needs a number");
      try {
        size_t used = 0;
        o.maxVersion = std::stoll(*v, &used);
        // std::stoll stops at the first character that is no digit: "12x" gives 12 with used at 2
        // of 3 characters, and is refused. Throwing here joins the path that "abc" takes when
        // stoll itself throws.
        if (used != v->size() || o.maxVersion < 0 || o.maxVersion > INT32_MAX) throw std::out_of_range(*v);
      } catch (const std::exception&) {
        return Usage(err, "--max-version needs a number from 0 to 2147483647");
      }
    } else if (a[i] == "--package" || a[i] == "--on-demand") {
      // Has to be noted before value() is called, since afterwards a[i] is the archive name and no
      // longer the option.
      const bool demand = a[i] == "--on-demand";
      const std::string* v = value("a name");
      if (!v) return Usage(err, a[i] + " needs an archive name");
      // "base" and "base.pkg" name the same archive.
      const bool hasSuffix = v->size() > 4 && v->compare(v->size() - 4, 4, ".pkg") == 0;
      (demand ? o.onDemand : o.packages).push_back(hasSuffix ? *v : *v + ".pkg");
    } else if (a[i] == "--sign") {
      const std::string* v = value("a key");
      if (!v) return Usage(err, "--sign needs a private key file");
      o.signingKey = *v;
    } else if (a[i].rfind("--", 0) == 0) {
      return Usage(err, "unknown option " + a[i]);
    } else {
      pos.push_back(a[i]);
    }
  }
  if (pos.size() != 1) return Usage(err, "patchlist needs <dir>");
  std::string error, summary;
  const bool ok = BuildPatchList(pos[0], o, &error, &summary);
  return Done(ok, error, summary, out, err);
}

int RunKeygen(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  if (a.size() != 3) return Usage(err, "keygen needs <private.pem> and <public.pem>");
  std::string error;
  const bool ok = GenerateSigningKey(a[1], a[2], &error);
  // The success text is put together before the outcome is known, which does no harm because Done
  // prints it only when ok is true.
  return Done(ok, error, "wrote " + a[1] + " and " + a[2], out, err);
}

int RunSite(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::vector<std::string> pos;
  SiteOptions o;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--cdn-node" || a[i] == "--config-host" || a[i] == "--game-server" || a[i] == "--filler-mib") {
      if (i + 1 == a.size()) return Usage(err, a[i] + " needs a value");
      // After this step a[i - 1] is the option and v its value, which the chain below relies on.
      // Options not given keep the defaults of SiteOptions.
      const std::string& v = a[++i];
      if (a[i - 1] == "--cdn-node") o.cdnNode = v;
      else if (a[i - 1] == "--config-host") o.configHost = v;
      else if (a[i - 1] == "--game-server") o.gameServer = v;
      else {
        try {
          size_t used = 0;
          const long long mib = std::stoll(v, &used);
          if (used != v.size() || mib < 0 || mib > 4096) throw std::out_of_range(v);
          // Shifting by 20 turns MiB into bytes: 64 gives 67108864. The upper limit of 4096 gives
          // 4294967296, which no longer fits 32 bits, so the shift is done in long long.
          o.fillerBytes = mib << 20;
        } catch (const std::exception&) {
          return Usage(err, "--filler-mib needs a number from 0 to 4096");
        }
      }
    } else if (a[i].rfind("--", 0) == 0) {
      return Usage(err, "unknown option " + a[i]);
    } else {
      pos.push_back(a[i]);
    }
  }
  if (pos.size() != 2) return Usage(err, "site needs <peers dir> and <out dir>");
  std::string error, summary;
  const bool ok = BuildSite(pos[0], pos[1], o, &error, &summary);
  return Done(ok, error, summary, out, err);
}

int RunBundle(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::vector<std::string> pos;
  std::string name;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--name") {
      if (++i == a.size()) return Usage(err, "--name needs a bundle name");
      name = a[i];
    } else if (a[i].rfind("--", 0) == 0) {
      return Usage(err, "unknown option " + a[i]);
    } else {
      pos.push_back(a[i]);
    }
  }
  // The name has no default here, and an empty one counts as missing.
  if (pos.size() != 2 || name.empty()) return Usage(err, "bundle needs <dir>, <out.bundle> and --name");
  std::string error, summary;
  const bool ok = BuildBundle(pos[0], pos[1], name, &error, &summary);
  return Done(ok, error, summary, out, err);
}

int RunPackage(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  std::vector<std::string> pos;
  PackageOptions o;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--deflate") {
      o.deflate = true;
    } else if (a[i] == "--apppkg" || a[i] == "--with") {
      // Looks ahead without moving i, so the message can name the option and the next line can
      // still choose its target by it.
      if (i + 1 == a.size()) return Usage(err, a[i] + " needs a path");
      (a[i] == "--apppkg" ? o.appPackage : o.appWith) = a[i + 1];
      ++i;
    } else if (a[i].rfind("--", 0) == 0) {
      return Usage(err, "unknown option " + a[i]);
    } else {
      pos.push_back(a[i]);
    }
  }
  if (pos.size() != 2) return Usage(err, "package needs <content dir> and <out dir>");
  // BuildPackage looks at appWith only when it makes an application package, so --with alone would
  // be ignored without a word.
  if (!o.appWith.empty() && o.appPackage.empty()) return Usage(err, "--with needs --apppkg");
  std::string error, summary;
  const bool ok = BuildPackage(pos[0], pos[1], o, &error, &summary);
  return Done(ok, error, summary, out, err);
}

}  // namespace

// Expects the arguments without the program name. Each handler gets the full list, command
// included.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "");
  const std::string& cmd = args[0];
  if (cmd == "archive") return RunArchive(args, out, err);
  if (cmd == "apppkg") return RunAppPkg(args, out, err);
  if (cmd == "list") return RunList(args, out, err);
  if (cmd == "patchlist") return RunPatchList(args, out, err);
  if (cmd == "keygen") return RunKeygen(args, out, err);
  if (cmd == "site") return RunSite(args, out, err);
  if (cmd == "bundle") return RunBundle(args, out, err);
  if (cmd == "package") return RunPackage(args, out, err);
  if (cmd == "help" || cmd == "--help" || cmd == "-h") {
    // Help that was asked for is a success and goes to the normal output; the same text after a
    // mistake goes to the error stream with code 2.
    out << kUsage;
    return 0;
  }
  return Usage(err, (cmd.rfind("-", 0) == 0 ? "unknown option " : "unknown command ") + cmd);
}

}  // namespace packer
