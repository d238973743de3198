#pragma once
// Helper: whole-file reads from the device and from the package file system, path pieces,
// a multipart file upload, and small application calls. XmlUtils: objects of registered types
// as XML text and back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class EngineObject;
struct TypeInfo;
}  // namespace engine

namespace Helper {

// The whole file of the device's file system; absent (with one console error line) when it
// cannot be read.
std::optional<std::vector<uint8_t>> LoadDataFromFile(const std::string& Path);
// The whole entry of the mounted package file system; absent for an empty path (the file
// system is not asked), an entry that cannot be opened (an error line) or a short read.
std::optional<std::vector<uint8_t>> LoadFileFromVFS(const std::string& filePath);

// "a/b/c.txt" -> "c"; "x/c.tar.gz" -> "c.tar"; a name without "." -> "".
std::string GetFileNameFromPath(std::string_view url);
// Backslashes become "/", then the text before the last "/". A path without "/" gives ""
// (one error line).
std::string GetDirFromPath(std::string_view url);
// `floor` folders up; 0 or less returns `dir`. Running out of "/" gives "" (one error line).
std::string BackDir(std::string_view dir, int32_t floor);

// Posts the file at `path` as a multipart form (part "file") and answers the response body.
// Waits on the calling thread, at most `timeoutSeconds`; every failure (unreadable file,
// refused connection, time-out, HTTP error status) is logged and answers nothing.
std::optional<std::string> HttpUploadFile(const std::string& url, const std::string& path,
                                          const std::string& fileName, int32_t timeoutSeconds = 60);
// The boundary and the body of such an upload (the boundary is the local time's ticks in
// upper-case hexadecimal). The file name is escaped for the part header: '"', CR and LF
// become %22, %0D and %0A.
std::string UploadBoundary();
std::vector<uint8_t> UploadBody(std::string_view boundary, std::string_view fileName,
                                const std::vector<uint8_t>& content);
// The file name an upload uses: `fileName`, or when empty the text of `path` after its last
// backslash (the whole path when it has none).
std::string UploadFileName(std::string_view path, std::string_view fileName);

void QuitApp();
// The platform code of this build.
int32_t GetOSCode();
// True unless the device reaches the network through the carrier's data network.
bool IsInWifi();
void MobileLog(std::string_view str);
// The configuration service's unscrambling.
std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& bytes, std::string_view key);

}  // namespace Helper

// Objects of registered types (their serialised fields) as XML and back. The root element is
// the type's short name; each boxable field is one child element holding its text.
class XmlUtils {
 public:
  XmlUtils() = delete;
  static std::string SerializeObject(const engine::EngineObject& obj, const engine::TypeInfo& type);
  // A new object of the type with the fields the text names; null (one error line) when the
  // text is not XML of that type or the type cannot be made.
  static std::unique_ptr<engine::EngineObject> DeserializeObject(std::string_view xml, const engine::TypeInfo& type);
};
