#include "client_startup/helper_files.h"

#include <pugixml.hpp>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/logger.h"
#include "engine/console.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/http_client.h"
#include "resources/web_request.h"

namespace Helper {
namespace fs = std::filesystem;

namespace {
void ConsoleError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }
}  // namespace

std::optional<std::vector<uint8_t>> LoadDataFromFile(const std::string& Path) {
  std::error_code ec;
  const auto size = fs::file_size(Path, ec);
  if (ec) {
    ConsoleError("Could not read " + Path + ": " + ec.message());
    return std::nullopt;
  }
  std::ifstream in(Path, std::ios::binary);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))) {
    ConsoleError("Could not read " + Path);
    return std::nullopt;
  }
  return data;
}

std::optional<std::vector<uint8_t>> LoadFileFromVFS(const std::string& filePath) {
  if (filePath.empty()) return std::nullopt;
  ARCHIVEDRIVE_File* file = ARCHIVEDRIVE_openRead(filePath.c_str());
  if (!file) {
    ConsoleError("[ArchiveDrive] Cannot open " + filePath + ": " + ARCHIVEDRIVE_getLastError());
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> out;
  const int64_t length = ARCHIVEDRIVE_fileLength(file);
  if (length >= 0 && length <= int64_t{UINT32_MAX}) {
    std::vector<uint8_t> data(static_cast<size_t>(length));
    const int64_t read =
        length == 0 ? 0 : ARCHIVEDRIVE_read(file, data.data(), 1, static_cast<uint32_t>(length));
    if (read == length) out = std::move(data);
  }
  ARCHIVEDRIVE_close(file);
  return out;
}

std::string GetFileNameFromPath(std::string_view url) {
  std::string s(url);
  for (char& c : s)
    if (c == '/') c = '\\';
  const size_t slash = s.rfind('\\');
  std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

std::string GetDirFromPath(std::string_view url) {
  std::string s(url);
  for (char& c : s)
    if (c == '\\') c = '/';
  const size_t slash = s.rfind('/');
  if (slash == std::string::npos) {
    Tolvane::Logger::LogError("[Helper] GetDirFromPath: no folder in " + s);
    return {};
  }
  return s.substr(0, slash);
}

std::string BackDir(std::string_view dir, int32_t floor) {
  std::string s(dir);
  for (int32_t i = 0; i < floor; ++i) {
    const size_t slash = s.rfind('/');
    if (slash == std::string::npos) {
      Tolvane::Logger::LogError("[Helper] BackDir: " + std::string(dir) + " has fewer than " + std::to_string(floor) +
                                " levels");
      return {};
    }
    s.resize(slash);
  }
  return s;
}

std::string UploadBoundary() {
  const int64_t ticks = engine::World::Current().clock().UtcTicks() +
                        int64_t{engine::World::Current().timeZone().OffsetSecondsAt(
                            engine::World::Current().clock().UtcMillis())} *
                            10'000'000;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(ticks), 16);
  std::string out(buf, end);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string UploadFileName(std::string_view path, std::string_view fileName) {
  if (!fileName.empty()) return std::string(fileName);
  const size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<uint8_t> UploadBody(std::string_view boundary, std::string_view fileName,
                                const std::vector<uint8_t>& content) {
  std::string escaped;
  for (char c : fileName) {
    if (c == '"') escaped += "%22";
    else if (c == '\r') escaped += "%0D";
    else if (c == '\n') escaped += "%0A";
    else escaped += c;
  }
  const std::string head = "\r\n--" + std::string(boundary) + "\r\n" +
                           "Content-Disposition:form-data;name=\"file\";filename=\"" + escaped + "\"\r\n" +
                           "Content-Type:application/octet-stream\r\n\r\n";
  const std::string tail = "\r\n--" + std::string(boundary) + "--\r\n";
  std::vector<uint8_t> body;
  body.reserve(head.size() + content.size() + tail.size());
  body.insert(body.end(), head.begin(), head.end());
  body.insert(body.end(), content.begin(), content.end());
  body.insert(body.end(), tail.begin(), tail.end());
  return body;
}

std::optional<std::string> HttpUploadFile(const std::string& url, const std::string& path, const std::string& fileName,
                                          int32_t timeoutSeconds) {
  auto content = LoadDataFromFile(path);
  if (!content) {
    Tolvane::Logger::LogError("[Helper] HttpUploadFile: cannot read " + path);
    return std::nullopt;
  }
  const std::string boundary = UploadBoundary();
  Tolvane::WebRequest request(url, "POST");
  request.SetBody(UploadBody(boundary, UploadFileName(path, fileName), *content),
                  "multipart/form-data;charset=utf-8;boundary=" + boundary);
  request.SetTimeout(timeoutSeconds);
  request.SendBlocking();
  if (request.Result() != Tolvane::WebRequestResult::Success) {
    Tolvane::Logger::LogError("[Helper] HttpUploadFile failed: " + request.Error());
    return std::nullopt;
  }
  return request.Text();
}

void QuitApp() { engine::World::Current().app().Quit(); }

int32_t GetOSCode() { return 3; }

bool IsInWifi() { return engine::World::Current().app().reachability != engine::Reachability::ViaCarrierDataNetwork; }

void MobileLog(std::string_view str) { Tolvane::Debugger::LogError(str); }

}  // namespace Helper

namespace {

// The field's text in the form its kind reads back.
std::optional<std::string> FieldText(const engine::Value& v) {
  switch (v.kind()) {
    case engine::ValueKind::Bool: return v.As<bool>() ? "true" : "false";
    case engine::ValueKind::Int32:
    case engine::ValueKind::Int64:
    case engine::ValueKind::Float:
    case engine::ValueKind::Double:
    case engine::ValueKind::String: return v.ToString();
    default: return std::nullopt;
  }
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T out{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

// The text as a value of the field's current kind; none when it does not read.
std::optional<engine::Value> ParseAs(engine::ValueKind kind, std::string_view text) {
  switch (kind) {
    case engine::ValueKind::Bool:
      if (text == "true") return engine::Value(true);
      if (text == "false") return engine::Value(false);
      return std::nullopt;
    case engine::ValueKind::Int32:
      if (auto n = ParseNumber<int32_t>(text)) return engine::Value(*n);
      return std::nullopt;
    case engine::ValueKind::Int64:
      if (auto n = ParseNumber<int64_t>(text)) return engine::Value(*n);
      return std::nullopt;
    case engine::ValueKind::Float:
      if (auto n = ParseNumber<float>(text)) return engine::Value(*n);
      return std::nullopt;
    case engine::ValueKind::Double:
      if (auto n = ParseNumber<double>(text)) return engine::Value(*n);
      return std::nullopt;
    case engine::ValueKind::String: return engine::Value(std::string(text));
    default: return std::nullopt;
  }
}

}  // namespace

std::string XmlUtils::SerializeObject(const engine::EngineObject& obj, const engine::TypeInfo& type) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  auto root = doc.append_child(std::string(type.shortName()).c_str());
  for (const auto& f : type.fields) {
    if (!f.get) continue;
    auto text = FieldText(f.get(&obj));
    if (!text) continue;
    root.append_child(f.name.c_str()).text().set(text->c_str());
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

std::unique_ptr<engine::EngineObject> XmlUtils::DeserializeObject(std::string_view xml, const engine::TypeInfo& type) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  auto root = doc.document_element();
  if (!parsed || std::string_view(root.name()) != type.shortName() || !type.create) {
    Tolvane::Logger::LogError("[XmlUtils] Not an XML document of " + std::string(type.fullName) + ": " +
                              parsed.description());
    return nullptr;
  }
  auto obj = type.create();
  for (auto child : root.children()) {
    const auto* f = type.FindField(child.name());
    if (!f || !f->get || !f->set) continue;
    auto value = ParseAs(f->get(obj.get()).kind(), child.text().get());
    if (!value || !f->set(obj.get(), *value)) {
      Tolvane::Logger::LogError("[XmlUtils] Field " + f->name + " does not read: " + child.text().get());
      return nullptr;
    }
  }
  return obj;
}

#include "client_startup/app_config_manager.h"

std::vector<uint8_t> Helper::Decrypt(const std::vector<uint8_t>& bytes, std::string_view key) {
  return Tolvane::AppConfigManager::Decrypt(bytes, key);
}
