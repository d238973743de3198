#pragma once
// Downloads one large file from several mirror URLs at once. The file is cut into 8 MiB segments;
// each is fetched by its own resumable task with Range requests, checked against its own CRC-32,
// and kept as a file of its own until it is joined, in order, into the output file. Any
// interruption costs at most the bytes not yet written: the next start finds the segment files,
// the partial files and the partly joined file and goes on from there.
//
// Files for an output path P: P".seg/" holds the working files: "<i>.tmp" (segment i being
// fetched), "<i>" (segment i complete and verified) and "combine" (segments joined so far); P is
// the finished file. Every file operation goes through the sandbox.
//
// Driven by Step() once per frame on the main thread; receive callbacks run inside
// HttpClient::Pump(). Failed requests are reported and retried after 1 s from the next mirror,
// without end: the owner decides when to stop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/crc32.h"
#include "resources/file_sandbox.h"
#include "resources/http_client.h"

namespace Tolvane {

class SegmentedDownloader : public std::enable_shared_from_this<SegmentedDownloader> {
 public:
  static constexpr uint32_t SEGMENT_SIZE = 8388608;
  static constexpr uint32_t MAX_COMBINE_PER_FRAME = 4;
  static constexpr uint32_t LOW_SPEED_LIMIT = 10240;
  static constexpr uint32_t LOW_SPEED_COUNT = 5;
  static constexpr int32_t BUFFER_SIZE = 131072;
  // Most bytes joined in one frame while requests are in flight.
  static constexpr int64_t kJoinSliceBytes = 4 << 20;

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

  // Bytes of that file already on the device: the finished file's length, else the sum of the
  // files directly inside its ".seg" directory, else 0.
  static int64_t GetDownloadedSize(const std::string& outputPath, const FileSandbox& sandbox);

  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  bool running() const { return running_; }
  const std::string& FileName() const { return FileName_; }
  const std::vector<Segment>& Segments() const { return Segments_; }
  int64_t currentSize() const { return currentSize_; }
  size_t RequestsInFlight() const;

 private:
  struct Task;
  explicit SegmentedDownloader(Environment env);

  bool CheckArgs();
  void DoStart();
  void CheckExistingFilesAndCreateTasks();
  void CreateSegment(int32_t i);
  void FillSchedulers();
  // Runs a task as far as it goes this frame; false when the download was stopped meanwhile.
  bool StepTask(Task& task);
  void SendSegmentRequest(Task& task);
  bool OnReceive(uint64_t taskId, const uint8_t* data, int32_t length);
  void SpeedWatcher();
  void CombineStep();
  void Finish();
  // Listener calls; each answers false when the call stopped this download.
  bool ReportError(ErrorType type, int64_t code, const std::string& text);

  using Buffer = std::unique_ptr<std::vector<uint8_t>>;
  Buffer TakeBuffer();
  void GiveBuffer(Buffer buffer);
  std::string SegmentPath(int32_t i) const;
  int64_t Now() const;

  Environment env_;
  FileSandbox sandbox_;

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

  // join
  enum class JoinPhase { Idle, Running, RetryWait, Done };
  JoinPhase joinPhase_ = JoinPhase::Idle;
  SandboxFile outFileStream_;
  int64_t joinedSize_ = 0;
  int32_t joinNext_ = 0;
  int64_t joinRetryAt_ = 0;
  Buffer joinBuffer_;

  // speed watcher
  int64_t speedLast_ = 0;
  int64_t speedSamples_[5] = {0, 0, 0, 0, 0};
  int32_t speedIndex_ = 0;

  float progress_ = 0;
  bool isDone_ = false;
  bool running_ = false;
  uint64_t runId_ = 0;  // grows with every start and stop
};

}  // namespace Tolvane
