/*
 * Turns update events into calls to Forward, passing the event's own name as a string and its
 * arguments as an ordered list of engine values. The handlers keep no state and do not depend on
 * one another. Strings go through Text and byte counts through Int, while enums are reduced to
 * plain 32-bit numbers first.
 */
#include "resources/forwarding_update_listener.h"

namespace Tolvane {

namespace {
// The parameter type widens narrower arguments to 64 bits before the Value is built, so byte
// counts and checksums arrive with one integer type.
engine::Value Int(int64_t v) { return engine::Value(v); }
engine::Value Text(const std::string& v) { return engine::Value(v); }
}  // namespace

void ForwardingUpdateListener::OnCheckPatches() { Forward("OnCheckPatches", {}); }
void ForwardingUpdateListener::OnCheckPatchesError(const std::string& error) {
  Forward("OnCheckPatchesError", {Text(error)});
}
void ForwardingUpdateListener::OnUpdateLocalResVersion(int32_t version) {
  // The version goes in as int32_t, not through Int, so the Value is built from a 32-bit argument.
  Forward("OnUpdateLocalResVersion", {engine::Value(version)});
}
void ForwardingUpdateListener::OnUpdateMaxResVersion(int32_t version) {
  Forward("OnUpdateMaxResVersion", {engine::Value(version)});
}
void ForwardingUpdateListener::OnPkgStartUpdate() { Forward("OnPkgStartUpdate", {}); }
void ForwardingUpdateListener::OnPkgCompleteUpdate() { Forward("OnPkgCompleteUpdate", {}); }
void ForwardingUpdateListener::OnNoPatch() { Forward("OnNoPatch", {}); }
void ForwardingUpdateListener::OnPatchReceiveData(const std::string& patch, int64_t size) {
  Forward("OnPatchReceiveData", {Text(patch), Int(size)});
}
void ForwardingUpdateListener::OnPatchDownloadStart(const std::string& patch, const std::string& url) {
  Forward("OnPatchDownloadStart", {Text(patch), Text(url)});
}
void ForwardingUpdateListener::OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) {
  Forward("OnPatchDownloadFromBreakPoint", {Text(patch), Int(startBytes)});
}
void ForwardingUpdateListener::OnPatchDownloadProgress(const std::string& patch, int64_t curBytes, int64_t totalBytes,
                                                       int64_t speed) {
  // The list carries no argument names, so a receiver can tell the three numbers apart only by
  // position: current, total, speed.
  Forward("OnPatchDownloadProgress", {Text(patch), Int(curBytes), Int(totalBytes), Int(speed)});
}
void ForwardingUpdateListener::OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                                                    const std::string& errorDesc) {
  // The error travels as its enumerator's number, so renumbering UpdateError changes what
  // receivers get.
  Forward("OnPatchDownloadError",
          {Text(patch), engine::Value(notifyUser), engine::Value(static_cast<int32_t>(error)), Text(errorDesc)});
}
void ForwardingUpdateListener::OnPatchDownloadFinish(const std::string& patch, int64_t size) {
  Forward("OnPatchDownloadFinish", {Text(patch), Int(size)});
}
void ForwardingUpdateListener::OnPatchCrcInvalid(const std::string& patch, uint32_t crc) {
  // Widening keeps the unsigned checksum positive: 4294967295 stays 4294967295, where a 32-bit
  // signed value would read -1.
  Forward("OnPatchCrcInvalid", {Text(patch), Int(crc)});
}
void ForwardingUpdateListener::OnPatchCrcFinish(const std::string& patch) { Forward("OnPatchCrcFinish", {Text(patch)}); }
void ForwardingUpdateListener::OnUpdateStop() { Forward("OnUpdateStop", {}); }

void ForwardingUpdateListener::OnNodePkgDownloadStart(const std::string& pkg) {
  Forward("OnNodePkgDownloadStart", {Text(pkg)});
}
void ForwardingUpdateListener::OnNodePkgDownloadProgress(const std::string& pkg, int64_t curBytes, int64_t totalBytes,
                                                         int64_t speed) {
  Forward("OnNodePkgDownloadProgress", {Text(pkg), Int(curBytes), Int(totalBytes), Int(speed)});
}
void ForwardingUpdateListener::OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType type,
                                                      int64_t code, const std::string& error) {
  // The enum number comes before the 64-bit code, and both sit between the package name and the
  // error text.
  Forward("OnNodePkgDownloadError", {Text(pkg), engine::Value(static_cast<int32_t>(type)), Int(code), Text(error)});
}
void ForwardingUpdateListener::OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) {
  Forward("OnNodePkgDownloadFinish", {Text(pkg), Int(size)});
}

}  // namespace Tolvane
