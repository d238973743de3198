#pragma once
// Downloads one large file from several mirror URLs at once. The file is cut into 8 MiB segments;
// each is fetched by its own resumable task with Range requests and checked against its own
// CRC-32 as its bytes arrive. Segments are written in place into one preallocated working file,
// so every byte is written once; a small progress record beside it says how many bytes of each
// segment are there and which segments are verified. Any interruption (a stop, a killed process)
// costs at most the bytes received since the record was last written: the next start reads the
// record, checksums the partial segments once and goes on from there.
//
// Files for an output path P: P".seg/" holds the working files: "data" (the file being built,
// FileSize bytes long) and "progress" (the record); P is the finished file, moved into place when
// every segment is verified. Every file operation goes through the sandbox.
//
// Driven by Step() once per frame on the main thread; receive callbacks run inside
// HttpClient::Pump(). Failed requests are reported and retried from the next mirror, without
// end (the owner decides when to stop), after 1 s and then, while a task keeps failing without
// receiving anything, after growing delays up to 30 s. A segment that fails its checksum is
// fetched again whole from one mirror; a mirror shown to have served a bad segment is set aside
// while another mirror is left. A write that fails for want of room (a full disk) ends the
// download: waiting does not mend it. Each cause of failure is logged once when it starts.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "resources/crc32.h"
#include "resources/file_sandbox.h"
#include "resources/http_client.h"
#include "resources/transfer_speed.h"

namespace Tolvane {

class SegmentedDownloader : public std::enable_shared_from_this<SegmentedDownloader> {
 public:
  static constexpr uint32_t SEGMENT_SIZE = 8388608;
  static constexpr uint32_t LOW_SPEED_LIMIT = 10240;
  static constexpr uint32_t LOW_SPEED_COUNT = 5;
  // A running request's speed is held against LOW_SPEED_LIMIT about once per this period.
  static constexpr int64_t kSlowCheckMillis = 1000;
  static constexpr int32_t BUFFER_SIZE = 131072;
  // How often, at most, the progress record is written while bytes arrive.
  static constexpr int64_t kProgressSaveMillis = 250;

  // A verified segment already lies in place: it goes from Download straight to Finished
  // (Combine, "waiting to be joined", stays only for the numbering).
  enum class State : int32_t { Wait = 0, Download = 1, Combine = 2, Finished = 3 };
  enum class ErrorType : int32_t {
    ContentRangeError = 0,
    WriteFileError = 1,
    LowSpeedError = 2,
    WebRequestError = 3,
    SegmentCRCError = 4,
    // The whole file did not match its checksum after the join (reported by the package updater).
    FileCRCError = 5,
    // The download refused its arguments (reported by the package updater).
    ArgumentsError = 6,
  };
  static const char* ErrorTypeName(ErrorType type);

  class IListener {
   public:
    virtual ~IListener() = default;
    virtual void OnDownloadStart(const std::string& fileName) = 0;
    virtual void OnDownloadFinish(const std::string& fileName, uint32_t size) = 0;
    virtual void OnDownloadError(const std::string& fileName, ErrorType type, int64_t code,
                                 const std::string& error) = 0;
    virtual void OnDownloadProgress(const std::string& fileName, float progress, int64_t currBytes,
                                    int64_t totalBytes, int64_t speed) = 0;
  };

  struct Segment {
    int32_t index = 0;
    int64_t currSize = 0;   // bytes of this segment on the device
    int64_t totalSize = 0;
    State state = State::Wait;
  };

  // Where requests go, what time it is, how the starting mirror is drawn and where files may be.
  struct Environment {
    std::shared_ptr<HttpClient> client;     // empty: HttpClient::Default()
    std::function<int64_t()> nowMillis;     // monotonic; empty: the client's clock
    std::function<uint32_t()> random;       // empty: a seeded generator
    // Root of every file operation; empty: the output file's directory.
    std::filesystem::path sandboxRoot;
  };

  static std::shared_ptr<SegmentedDownloader> Create(Environment env = {});
  ~SegmentedDownloader();
  SegmentedDownloader(const SegmentedDownloader&) = delete;
  SegmentedDownloader& operator=(const SegmentedDownloader&) = delete;

  // False, with isDone set and no listener call, when the arguments are unusable: no URL, a
  // checksum count other than ceil(fileSize / SEGMENT_SIZE) (or none), no listener, no output
  // path, no concurrency, or an output directory that cannot be made. The listener is borrowed.
  bool StartDownload(std::vector<std::string> urls, std::vector<uint32_t> crcs, uint32_t fileSize,
                     std::string outputPath, IListener* listener, uint32_t concurrencyTaskCount = 10);
  // Stops every task and request and closes every file; files stay for a later start.
  void StopDownload();
  // Once per frame.
  void Step();

  // Bytes of that file already on the device: the finished file's length, else the bytes the
  // progress record of its ".seg" directory counts, else 0.
  static int64_t GetDownloadedSize(const std::string& outputPath, const FileSandbox& sandbox);

  // The working files and the progress record (tests build resume states with these).
  struct SegmentRecord {
    int64_t bytes = 0;      // of this segment in the working file, from its start
    bool verified = false;  // complete and matched its checksum
  };
  struct ProgressRecord {
    uint32_t fileSize = 0;
    std::vector<SegmentRecord> segments;
  };
  static std::string DataPath(const std::string& outputPath) { return outputPath + ".seg/data"; }
  static std::string ProgressPath(const std::string& outputPath) { return outputPath + ".seg/progress"; }
  // Same length for the same file, whatever the counts, so a rewrite in place replaces it whole.
  static std::string FormatProgress(const ProgressRecord& record);
  // Nothing when the text is damaged or does not describe a file of sane segments.
  static std::optional<ProgressRecord> ParseProgress(std::string_view text);

  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  bool running() const { return running_; }
  const std::string& FileName() const { return FileName_; }
  const std::vector<Segment>& Segments() const { return Segments_; }
  int64_t currentSize() const { return currentSize_; }
  size_t RequestsInFlight() const;
  // The download ended for want of room on the disk (or could not make its working file); the
  // text says why. isDone is set and no finish is reported.
  bool WriteFailed() const { return !writeFailure_.empty(); }
  const std::string& WriteFailure() const { return writeFailure_; }
  // Mirrors set aside for having served a bad segment (indexes into the URLs).
  std::vector<size_t> SetAsideMirrors() const;

 private:
  struct Task;
  class Faults;
  explicit SegmentedDownloader(Environment env);

  bool CheckArgs();
  void DoStart();
  // False when the working files cannot be made (reported; the download has ended).
  bool CheckExistingFilesAndCreateTasks();
  void FillSchedulers();
  // Runs a task as far as it goes this frame; false when the download was stopped meanwhile.
  bool StepTask(Task& task);
  bool OpenSegment(Task& task);
  bool SegmentComplete(Task& task);
  bool RequestEnded(Task& task);
  void SendSegmentRequest(Task& task);
  uint32_t NextMirror(Task& task);
  bool OnReceive(uint64_t taskId, const uint8_t* data, int32_t length);
  void RestartSegment(Task& task);
  void SpeedWatcher();
  void SaveProgress(bool force);
  void FinishIfComplete();
  void Finish();
  void EndForWriteFailure(const std::string& why);
  // Listener calls; each answers false when the call stopped this download.
  bool ReportError(ErrorType type, int64_t code, const std::string& text);
  std::string SegmentPrefix(const std::string& url, int32_t seg) const;

  using Buffer = std::unique_ptr<std::vector<uint8_t>>;
  Buffer TakeBuffer();
  void GiveBuffer(Buffer buffer);
  int64_t Now() const;

  Environment env_;
  FileSandbox sandbox_;
  std::unique_ptr<Faults> faults_;

  std::string FileName_;
  std::vector<std::string> Urls_;
  std::vector<uint32_t> Crcs_;
  uint32_t FileSize_ = 0;
  std::string OutputPath_;
  IListener* Listener_ = nullptr;
  uint32_t ConcurrencyTaskCount_ = 10;

  int64_t incSizeForSpeed_ = 0;
  int64_t currentSize_ = 0;
  std::vector<Segment> Segments_;
  std::vector<int32_t> downloadSegments_;  // indexes, in order
  size_t downloadSegmentIndex_ = 0;
  std::vector<std::unique_ptr<Task>> tasks_;     // one slot per scheduler
  std::vector<std::unique_ptr<Task>> graveyard_;  // stopped from inside a callback
  std::vector<Buffer> freeBuffers_;
  uint64_t nextTaskId_ = 1;
  std::vector<bool> setAside_;  // per mirror

  SandboxFile dataFile_;
  SandboxFile progressFile_;
  bool progressDirty_ = false;
  int64_t progressSavedAt_ = 0;
  std::string writeFailure_;

  // speed watcher
  int64_t speedLast_ = 0;
  TransferSpeed speed_;

  float progress_ = 0;
  bool isDone_ = false;
  bool running_ = false;
  uint64_t runId_ = 0;  // grows with every start and stop
};

}  // namespace Tolvane
