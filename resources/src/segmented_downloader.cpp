#include "resources/segmented_downloader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>

#include "core/logger.h"
#include "download_faults.h"
#include "resources/web_request.h"

namespace fs = std::filesystem;

namespace Tolvane {

struct SegmentedDownloader::Task {
  enum class Phase { FirstFrame, Open, Check, Requesting, RetryWait, Ended };

  uint64_t id = 0;
  int32_t seg = 0;
  Phase phase = Phase::FirstFrame;
  Buffer buffer;
  uint32_t expectedCrc = 0;
  uint32_t mirror = 0;  // next mirror in turn

  CRC32 crc;
  int64_t rangeStart = 0, rangeEnd = 0;

  std::unique_ptr<WebRequest> request;
  std::string url;
  uint32_t requestMirror = 0;
  std::string expectedRange;
  bool rangeSeen = false;
  int64_t received = 0;  // bytes of the current request
  int64_t noteTime = 0, noteSize = 0;
  uint32_t slowCount = 0;
  bool slow = false;
  std::string noRoom;  // a write found the disk full
  int64_t retryAt = 0;
  int32_t failuresInARow = 0;  // requests that ended in error without a byte
  int32_t crcFailures = 0;

  // Which mirrors the bytes of this segment came from; bytes from before this start are of
  // unknown origin. Only a segment from a single known mirror can put the blame on it.
  std::vector<bool> sources;
  bool unknownSource = false;
  // After a checksum failure the segment comes whole from one mirror.
  bool pinned = false;
};

// Causes of failure, logged once each when they start (see download_faults.h).
class SegmentedDownloader::Faults : public FaultLog {
 public:
  Faults() : FaultLog("SegmentedDownloader") {}
};

const char* SegmentedDownloader::ErrorTypeName(ErrorType type) {
  switch (type) {
    case ErrorType::ContentRangeError: return "ContentRangeError";
    case ErrorType::WriteFileError: return "WriteFileError";
    case ErrorType::LowSpeedError: return "LowSpeedError";
    case ErrorType::WebRequestError: return "WebRequestError";
    case ErrorType::SegmentCRCError: return "SegmentCRCError";
    case ErrorType::FileCRCError: return "FileCRCError";
    case ErrorType::ArgumentsError: return "ArgumentsError";
  }
  return "Unknown";
}

std::shared_ptr<SegmentedDownloader> SegmentedDownloader::Create(Environment env) {
  return std::shared_ptr<SegmentedDownloader>(new SegmentedDownloader(std::move(env)));
}

SegmentedDownloader::SegmentedDownloader(Environment env) : env_(std::move(env)), faults_(std::make_unique<Faults>()) {
  if (!env_.client) env_.client = HttpClient::Default();
  if (!env_.random) {
    auto gen = std::make_shared<std::mt19937>(std::random_device{}());
    env_.random = [gen] { return static_cast<uint32_t>((*gen)()); };
  }
}

SegmentedDownloader::~SegmentedDownloader() { StopDownload(); }

int64_t SegmentedDownloader::Now() const { return env_.nowMillis ? env_.nowMillis() : env_.client->NowMillis(); }

size_t SegmentedDownloader::RequestsInFlight() const {
  size_t n = 0;
  for (const auto& t : tasks_)
    if (t && t->request && !t->request->IsDone()) ++n;
  return n;
}

std::vector<size_t> SegmentedDownloader::SetAsideMirrors() const {
  std::vector<size_t> out;
  for (size_t k = 0; k < setAside_.size(); ++k)
    if (setAside_[k]) out.push_back(k);
  return out;
}

// ---- the progress record ----
//
// "segments <file size> <count>\n", one line "<bytes, 7 digits> <v|p>\n" per segment, and
// "crc <8 hex digits>\n" over everything before it.

std::string SegmentedDownloader::FormatProgress(const ProgressRecord& record) {
  std::string text = "segments " + std::to_string(record.fileSize) + " " + std::to_string(record.segments.size()) + "\n";
  char line[32];
  for (const auto& seg : record.segments) {
    std::snprintf(line, sizeof line, "%07lld %c\n", static_cast<long long>(seg.bytes), seg.verified ? 'v' : 'p');
    text += line;
  }
  std::snprintf(line, sizeof line, "crc %08x\n",
                CRC32::GetCRC32(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return text + line;
}

std::optional<SegmentedDownloader::ProgressRecord> SegmentedDownloader::ParseProgress(std::string_view text) {
  const size_t crcAt = text.rfind("crc ");
  if (crcAt == std::string_view::npos || text.size() != crcAt + 13 || text.back() != '\n') return std::nullopt;
  uint32_t stored = 0;
  const char* hex = text.data() + crcAt + 4;
  if (std::from_chars(hex, hex + 8, stored, 16).ptr != hex + 8) return std::nullopt;
  if (stored != CRC32::GetCRC32(reinterpret_cast<const uint8_t*>(text.data()), crcAt)) return std::nullopt;
  auto number = [&](size_t& pos, int64_t& out) {
    const char* b = text.data() + pos;
    const char* e = text.data() + crcAt;
    const auto r = std::from_chars(b, e, out);
    if (r.ec != std::errc() || out < 0) return false;
    pos += static_cast<size_t>(r.ptr - b);
    return true;
  };
  if (text.substr(0, 9) != "segments ") return std::nullopt;
  size_t pos = 9;
  int64_t size = 0, count = 0;
  if (!number(pos, size) || text[pos++] != ' ' || !number(pos, count) || text[pos++] != '\n') return std::nullopt;
  if (size > int64_t{UINT32_MAX} || count != (size + SEGMENT_SIZE - 1) / SEGMENT_SIZE) return std::nullopt;
  ProgressRecord record;
  record.fileSize = static_cast<uint32_t>(size);
  for (int64_t i = 0; i < count; ++i) {
    SegmentRecord seg;
    const int64_t total = std::min<int64_t>(SEGMENT_SIZE, size - i * SEGMENT_SIZE);
    if (!number(pos, seg.bytes) || seg.bytes > total || pos + 3 > crcAt || text[pos] != ' ') return std::nullopt;
    const char flag = text[pos + 1];
    if ((flag != 'v' && flag != 'p') || text[pos + 2] != '\n') return std::nullopt;
    seg.verified = flag == 'v';
    if (seg.verified && seg.bytes != total) return std::nullopt;
    pos += 3;
    record.segments.push_back(seg);
  }
  // Only the form this downloader writes counts: anything else is not a record of ours.
  if (pos != crcAt || FormatProgress(record) != text) return std::nullopt;
  return record;
}

int64_t SegmentedDownloader::GetDownloadedSize(const std::string& outputPath, const FileSandbox& sandbox) {
  const int64_t len = sandbox.FileLength(outputPath);
  if (len >= 0) return len;
  const auto text = sandbox.ReadText(ProgressPath(outputPath), 1 << 20);
  const auto record = text ? ParseProgress(*text) : std::nullopt;
  if (!record || sandbox.FileLength(DataPath(outputPath)) != int64_t{record->fileSize}) return 0;
  int64_t sum = 0;
  for (const auto& seg : record->segments) sum += seg.bytes;
  return sum;
}

// ---- start and stop ----

bool SegmentedDownloader::StartDownload(std::vector<std::string> urls, std::vector<uint32_t> crcs, uint32_t fileSize,
                                        std::string outputPath, IListener* listener, uint32_t concurrencyTaskCount) {
  isDone_ = false;
  StopDownload();
  Urls_ = std::move(urls);
  Crcs_ = std::move(crcs);
  FileSize_ = fileSize;
  OutputPath_ = std::move(outputPath);
  Listener_ = listener;
  ConcurrencyTaskCount_ = concurrencyTaskCount;
  writeFailure_.clear();
  setAside_.assign(Urls_.size(), false);
  faults_->ClearAll();
  FileName_.clear();
  if (!Urls_.empty()) {
    const size_t cut = Urls_.front().rfind('/');
    FileName_ = cut == std::string::npos ? Urls_.front() : Urls_.front().substr(cut + 1);
  }
  if (!CheckArgs()) {
    isDone_ = true;
    return false;
  }
  DoStart();
  return true;
}

bool SegmentedDownloader::CheckArgs() {
  const uint64_t segments = (uint64_t{FileSize_} + SEGMENT_SIZE - 1) / SEGMENT_SIZE;
  if (Urls_.empty() || Crcs_.empty() || Crcs_.size() != segments || Listener_ == nullptr || OutputPath_.empty() ||
      ConcurrencyTaskCount_ == 0)
    return false;
  const fs::path out(OutputPath_);
  sandbox_ = FileSandbox(env_.sandboxRoot.empty() ? out.parent_path() : env_.sandboxRoot);
  if (!sandbox_.Contains(out)) {
    Logger::LogError("[SegmentedDownloader] Output path outside the data directory: " + EscapeControl(OutputPath_));
    return false;
  }
  return sandbox_.CreateDirectories(out.parent_path());
}

void SegmentedDownloader::StopDownload() {
  if (running_) SaveProgress(true);
  ++runId_;
  running_ = false;
  downloadSegmentIndex_ = 0;
  downloadSegments_.clear();
  for (auto& t : tasks_) {
    if (!t) continue;
    if (t->request) t->request->Dispose();
    graveyard_.push_back(std::move(t));
  }
  tasks_.clear();
  dataFile_.Close();
  progressFile_.Close();
  freeBuffers_.clear();
}

void SegmentedDownloader::DoStart() {
  running_ = true;
  const uint64_t run = runId_;
  const bool ready = CheckExistingFilesAndCreateTasks();
  Listener_->OnDownloadStart(FileName_);
  if (run != runId_) return;
  if (!ready) {
    const std::string why = writeFailure_;
    if (!ReportError(ErrorType::WriteFileError, 0, "[SegmentedDownloader] url:" + Urls_.front() + "\nException:" + why))
      return;
    EndForWriteFailure(why);
    return;
  }
  if (Segments_.empty()) {
    Finish();
    return;
  }
  speedLast_ = Now();
  speed_.Clear();
  incSizeForSpeed_ = 0;
  progressSavedAt_ = Now();
  tasks_.resize(std::min<size_t>(ConcurrencyTaskCount_, downloadSegments_.size()));
  FillSchedulers();
  FinishIfComplete();
}

void SegmentedDownloader::Finish() {
  StopDownload();
  isDone_ = true;
  Listener_->OnDownloadFinish(FileName_, FileSize_);
}

void SegmentedDownloader::EndForWriteFailure(const std::string& why) {
  writeFailure_ = why.empty() ? "cannot write " + OutputPath_ : why;
  Logger::LogWarning("[SegmentedDownloader] download of " + EscapeControl(FileName_) +
                     " stopped: " + EscapeControl(writeFailure_));
  StopDownload();
  isDone_ = true;
}

// ---- taking stock of the disk ----

bool SegmentedDownloader::CheckExistingFilesAndCreateTasks() {
  Segments_.clear();
  currentSize_ = 0;
  const int64_t outLen = sandbox_.FileLength(OutputPath_);
  if (outLen == int64_t{FileSize_}) return true;
  if (outLen >= 0) sandbox_.RemoveFile(OutputPath_);
  const std::string dir = OutputPath_ + ".seg";
  const std::string data = DataPath(OutputPath_);
  const std::string progress = ProgressPath(OutputPath_);
  const int32_t count = static_cast<int32_t>((int64_t{FileSize_} + SEGMENT_SIZE - 1) / SEGMENT_SIZE);

  // What an earlier start left, when its record is whole and fits this file; else a fresh start.
  std::optional<ProgressRecord> record;
  if (sandbox_.FileLength(data) == int64_t{FileSize_}) {
    if (auto text = sandbox_.ReadText(progress, 1 << 20)) record = ParseProgress(*text);
    if (record && record->fileSize != FileSize_) record.reset();
  }
  if (!record) {
    if (sandbox_.IsDirectory(dir)) sandbox_.RemoveAll(dir);
    record = ProgressRecord{FileSize_, std::vector<SegmentRecord>(static_cast<size_t>(count))};
  }
  auto fail = [&](const std::string& why) {
    writeFailure_ = why;  // reported once the listener has heard the start
    return false;
  };
  if (!sandbox_.CreateDirectories(dir)) return fail("cannot create " + dir);
  dataFile_ = sandbox_.OpenReadWrite(data);
  if (!dataFile_.IsOpen()) return fail("cannot open " + data);
  std::string error;
  if (dataFile_.Length() != int64_t{FileSize_} && !dataFile_.Allocate(FileSize_, &error)) return fail(error);
  progressFile_ = sandbox_.OpenReadWrite(progress);
  if (!progressFile_.IsOpen()) return fail("cannot open " + progress);

  Segments_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const SegmentRecord& rec = record->segments[static_cast<size_t>(i)];
    Segment seg;
    seg.index = i;
    seg.totalSize = std::min<int64_t>(SEGMENT_SIZE, int64_t{FileSize_} - int64_t{i} * SEGMENT_SIZE);
    seg.currSize = rec.bytes;
    seg.state = rec.verified ? State::Finished : State::Wait;
    if (!rec.verified) downloadSegments_.push_back(i);
    currentSize_ += seg.currSize;
    Segments_.push_back(seg);
  }
  progressDirty_ = true;
  SaveProgress(true);
  return true;
}

void SegmentedDownloader::SaveProgress(bool force) {
  if (!progressFile_.IsOpen() || (!progressDirty_ && !force)) return;
  if (!force && Now() - progressSavedAt_ < kProgressSaveMillis) return;
  ProgressRecord record{FileSize_, {}};
  record.segments.reserve(Segments_.size());
  for (const auto& seg : Segments_) record.segments.push_back({seg.currSize, seg.state == State::Finished});
  const std::string text = FormatProgress(record);
  // One write of a record of fixed length: a process killed around it leaves the old record or
  // the new one. The counts never run ahead of the data, which is written first.
  std::string error;
  if (!progressFile_.WriteAt(0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &error))
    faults_->Note("progress", "", "cannot write the progress record of " + FileName_ + ": " + error);
  progressDirty_ = false;
  progressSavedAt_ = Now();
}

// ---- buffers ----

SegmentedDownloader::Buffer SegmentedDownloader::TakeBuffer() {
  if (!freeBuffers_.empty()) {
    Buffer b = std::move(freeBuffers_.back());
    freeBuffers_.pop_back();
    return b;
  }
  return std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(BUFFER_SIZE));
}

void SegmentedDownloader::GiveBuffer(Buffer buffer) {
  if (buffer) freeBuffers_.push_back(std::move(buffer));
}

// ---- frame ----

void SegmentedDownloader::Step() {
  graveyard_.clear();
  if (!running_) return;
  auto self = shared_from_this();
  const uint64_t run = runId_;
  SpeedWatcher();
  if (run != runId_) return;
  for (auto& slot : tasks_) {
    if (!slot) continue;
    if (!StepTask(*slot)) return;
  }
  FillSchedulers();
  SaveProgress(false);
  FinishIfComplete();
}

void SegmentedDownloader::FinishIfComplete() {
  if (!running_) return;
  for (const auto& seg : Segments_)
    if (seg.state != State::Finished) return;
  SaveProgress(true);
  dataFile_.Close();
  progressFile_.Close();
  const std::string data = DataPath(OutputPath_);
  if (!sandbox_.Rename(data, OutputPath_)) {
    EndForWriteFailure("cannot move " + data + " to " + OutputPath_);
    return;
  }
  sandbox_.RemoveAll(OutputPath_ + ".seg");
  Finish();
}

void SegmentedDownloader::FillSchedulers() {
  for (auto& slot : tasks_) {
    if (slot && slot->phase == Task::Phase::Ended) {
      GiveBuffer(std::move(slot->buffer));
      slot.reset();
    }
    if (slot || downloadSegmentIndex_ >= downloadSegments_.size()) continue;
    slot = std::make_unique<Task>();
    slot->id = nextTaskId_++;
    slot->seg = downloadSegments_[downloadSegmentIndex_++];
    slot->buffer = TakeBuffer();
  }
}

bool SegmentedDownloader::ReportError(ErrorType type, int64_t code, const std::string& text) {
  const uint64_t run = runId_;
  Listener_->OnDownloadError(FileName_, type, code, text);
  return run == runId_;
}

std::string SegmentedDownloader::SegmentPrefix(const std::string& url, int32_t seg) const {
  return "[SegmentedDownloader] url:" + url + "\nsegment:" + std::to_string(seg);
}

uint32_t SegmentedDownloader::NextMirror(Task& task) {
  const auto n = static_cast<uint32_t>(Urls_.size());
  const bool anyLeft = std::find(setAside_.begin(), setAside_.end(), false) != setAside_.end();
  for (uint32_t tries = 0; tries < n; ++tries) {
    const uint32_t k = task.mirror % n;
    task.mirror = (k + 1) % n;
    if (!anyLeft || !setAside_[k]) return k;
  }
  return task.mirror % n;
}

bool SegmentedDownloader::StepTask(Task& task) {
  using Phase = Task::Phase;
  for (;;) {
    switch (task.phase) {
      case Phase::FirstFrame:
        task.expectedCrc = Crcs_[static_cast<size_t>(task.seg)];
        task.mirror = env_.random() % static_cast<uint32_t>(Urls_.size());
        task.sources.assign(Urls_.size(), false);
        task.unknownSource = Segments_[static_cast<size_t>(task.seg)].currSize > 0;
        task.phase = Phase::Open;
        break;

      case Phase::Open:
        if (!OpenSegment(task)) return true;
        task.phase = Phase::Check;
        break;

      case Phase::Check:
        if (task.rangeStart > task.rangeEnd) {
          if (!SegmentComplete(task)) return false;
          if (task.phase == Phase::Ended || task.phase == Phase::RetryWait) return true;
          break;
        }
        SendSegmentRequest(task);
        return true;

      case Phase::Requesting: {
        Segment& seg = Segments_[static_cast<size_t>(task.seg)];
        if (!task.request->IsDone()) {
          const int64_t now = Now();
          if (now - task.noteTime > kSlowCheckMillis) {
            const double secs = static_cast<double>(now - task.noteTime) / 1000.0;
            const double speed = static_cast<double>(seg.currSize - task.noteSize) / secs;
            task.noteTime = now;
            task.noteSize = seg.currSize;
            if (speed < LOW_SPEED_LIMIT && ++task.slowCount >= LOW_SPEED_COUNT) {
              task.request->Abort();
              task.slow = true;
            }
          }
          if (!task.request->IsDone()) return true;
        }
        if (!RequestEnded(task)) return false;
        if (!running_) return false;
        if (task.phase == Phase::RetryWait) return true;
        break;
      }

      case Phase::RetryWait:
        if (Now() < task.retryAt) return true;
        task.phase = Phase::Check;
        break;

      case Phase::Ended:
        return true;
    }
  }
}

// The bytes of the segment already in the working file count towards its checksum.
bool SegmentedDownloader::OpenSegment(Task& task) {
  Segment& seg = Segments_[static_cast<size_t>(task.seg)];
  seg.state = State::Download;
  task.crc.Reset();
  const int64_t base = int64_t{task.seg} * SEGMENT_SIZE;
  int64_t have = 0;
  while (have < seg.currSize) {
    const auto n = static_cast<size_t>(std::min<int64_t>(seg.currSize - have, BUFFER_SIZE));
    if (!dataFile_.ReadAt(base + have, task.buffer->data(), n)) break;
    task.crc.Update(task.buffer->data(), n);
    have += static_cast<int64_t>(n);
  }
  currentSize_ += have - seg.currSize;
  seg.currSize = have;
  task.rangeStart = base + seg.currSize;
  task.rangeEnd = base + seg.totalSize - 1;
  return true;
}

void SegmentedDownloader::RestartSegment(Task& task) {
  Segment& seg = Segments_[static_cast<size_t>(task.seg)];
  currentSize_ -= seg.currSize;
  seg.currSize = 0;
  task.crc.Reset();
  task.rangeStart = int64_t{task.seg} * SEGMENT_SIZE;
  task.sources.assign(Urls_.size(), false);
  task.unknownSource = false;
  progressDirty_ = true;
  SaveProgress(true);
}

bool SegmentedDownloader::SegmentComplete(Task& task) {
  Segment& seg = Segments_[static_cast<size_t>(task.seg)];
  const uint32_t got = task.crc.Final();
  if (got == task.expectedCrc) {
    for (size_t k = 0; k < task.sources.size(); ++k)
      if (task.sources[k]) faults_->Clear(Urls_[k]);
    seg.state = State::Finished;
    task.phase = Task::Phase::Ended;
    progressDirty_ = true;
    SaveProgress(true);
    return true;
  }
  // Whom to blame: a segment that came from one mirror alone shows that mirror bad; it is set
  // aside while another is left. Either way the segment comes again whole from one mirror.
  int32_t only = -1;
  int32_t count = 0;
  for (size_t k = 0; k < task.sources.size(); ++k)
    if (task.sources[k]) {
      only = static_cast<int32_t>(k);
      ++count;
    }
  std::string source = "several mirrors";
  if (count == 1 && !task.unknownSource) {
    source = Urls_[static_cast<size_t>(only)];
    size_t others = 0;
    for (size_t k = 0; k < setAside_.size(); ++k) others += (!setAside_[k] && k != static_cast<size_t>(only)) ? 1 : 0;
    if (others > 0 && !setAside_[static_cast<size_t>(only)]) {
      setAside_[static_cast<size_t>(only)] = true;
      Logger::LogWarning("[SegmentedDownloader] mirror " + EscapeControl(source) + " set aside for " +
                         EscapeControl(FileName_) + ": it served a corrupt segment " + std::to_string(task.seg));
    }
  } else if (task.unknownSource && count <= 1) {
    source = "bytes from an earlier start";
  }
  faults_->Report("SegmentCRCError", FileName_, source,
                  "segment " + std::to_string(task.seg) + " crc " + std::to_string(got) + " where " +
                      std::to_string(task.expectedCrc) + " was expected");
  if (!ReportError(ErrorType::SegmentCRCError, 0, "segment:" + std::to_string(task.seg) + " crc:" + std::to_string(got)))
    return false;
  RestartSegment(task);
  task.pinned = true;
  task.requestMirror = NextMirror(task);
  // The first failure is answered at once (most likely from another mirror); a fault that stays
  // waits longer each time.
  const int32_t failures = task.crcFailures++;
  if (failures == 0) {
    task.phase = Task::Phase::Check;
  } else {
    task.retryAt = Now() + RetryDelayMillis(failures);
    task.phase = Task::Phase::RetryWait;
  }
  return true;
}

bool SegmentedDownloader::RequestEnded(Task& task) {
  WebRequest& r = *task.request;
  std::string error = r.Error();
  if (error.empty() && task.received == 0) error = "Empty response";
  const std::string mirror = Urls_[task.requestMirror];
  if (!task.noRoom.empty()) {
    const std::string why = task.noRoom;
    task.request.reset();
    EndForWriteFailure(why);
    return false;
  }
  if (task.received > 0) task.failuresInARow = 0;
  if (!task.slow && error.empty()) {
    // The mirror answers again: its next fault is news (bad bytes show only at the checksum).
    faults_->Clear(mirror, "SegmentCRCError");
    task.request.reset();
    task.phase = Task::Phase::Check;
    return true;
  }
  const std::string segText = "\nsegment:" + std::to_string(task.seg);
  const int64_t code = r.ResponseCode();
  bool ok;
  if (task.slow) {
    faults_->Report("LowSpeedError", FileName_, mirror, "segment " + std::to_string(task.seg) + " too slow");
    ok = ReportError(ErrorType::LowSpeedError, 0, "url:" + task.url + segText);
  } else {
    faults_->Report("WebRequestError", FileName_, mirror,
                    "segment " + std::to_string(task.seg) + " code " + std::to_string(code) + " " + error);
    ok = ReportError(ErrorType::WebRequestError, code,
                     "url:" + task.url + segText + "\ncode:" + std::to_string(code) + "\nerror:" + error);
  }
  if (!ok) return false;
  const bool progressed = task.received > 0;
  task.request.reset();
  if (!progressed) ++task.failuresInARow;
  if (task.pinned && !progressed) {
    // The one mirror of this segment gives nothing: another one takes it over, from the start.
    const uint32_t before = task.requestMirror;
    task.requestMirror = NextMirror(task);
    if (task.requestMirror != before && Segments_[static_cast<size_t>(task.seg)].currSize > 0) RestartSegment(task);
  }
  task.retryAt = Now() + RetryDelayMillis(progressed ? 1 : task.failuresInARow);
  task.phase = Task::Phase::RetryWait;
  return true;
}

void SegmentedDownloader::SendSegmentRequest(Task& task) {
  if (!task.pinned) task.requestMirror = NextMirror(task);
  task.url = Urls_[task.requestMirror];
  const std::string range = std::to_string(task.rangeStart) + "-" + std::to_string(task.rangeEnd);
  task.expectedRange = "bytes " + range + "/" + std::to_string(FileSize_);
  task.rangeSeen = false;
  task.received = 0;
  task.noRoom.clear();
  task.request = WebRequest::Get(task.url, env_.client);
  auto handler = std::make_unique<StreamingDownloadHandler>(std::span<uint8_t>(*task.buffer));
  handler->ReceiveDataAction = [weak = weak_from_this(), id = task.id](const uint8_t* data, int32_t length) {
    auto self = weak.lock();
    return self && self->OnReceive(id, data, length);
  };
  task.request->SetDownloadHandler(std::move(handler));
  WebRequestUtil::BasicSetup(*task.request);
  task.request->SetRequestHeader("Range", "bytes=" + range);
  task.request->SetRequestHeader("Accept-Encoding", "");
  task.request->Send();
  task.noteTime = Now();
  task.noteSize = Segments_[static_cast<size_t>(task.seg)].currSize;
  task.slowCount = 0;
  task.slow = false;
  task.phase = Task::Phase::Requesting;
}

bool SegmentedDownloader::OnReceive(uint64_t taskId, const uint8_t* data, int32_t length) {
  Task* task = nullptr;
  for (auto& t : tasks_)
    if (t && t->id == taskId) task = t.get();
  if (task == nullptr || !task->request || length < 0) return false;
  const std::string& mirror = Urls_[task->requestMirror];
  if (!task->rangeSeen) {
    const std::string header = task->request->GetResponseHeader("Content-Range").value_or("");
    if (header != task->expectedRange) {
      faults_->Report("ContentRangeError", FileName_, mirror,
                      "answered Content-Range \"" + header + "\" where \"" + task->expectedRange + "\" was asked");
      ReportError(ErrorType::ContentRangeError, 0,
                  SegmentPrefix(task->url, task->seg) + "\nContent-Range:" + header +
                      "\nExpectedRange:" + task->expectedRange);
      return false;
    }
    task->rangeSeen = true;
  }
  int64_t n = length;
  const int64_t room = task->rangeEnd + 1 - task->rangeStart;
  const bool overlong = n > room;
  if (overlong) n = std::max<int64_t>(0, room);
  std::string error;
  if (!dataFile_.WriteAt(task->rangeStart, data, static_cast<size_t>(n), &error)) {
    if (dataFile_.LastFailureWasNoRoom()) task->noRoom = error;
    else faults_->Report("WriteFileError", FileName_, mirror, error);
    ReportError(ErrorType::WriteFileError, 0, SegmentPrefix(task->url, task->seg) + "\nException:" + error);
    return false;
  }
  task->crc.Update(data, static_cast<size_t>(n));
  task->rangeStart += n;
  task->received += n;
  if (n > 0) task->sources[task->requestMirror] = true;
  Segments_[static_cast<size_t>(task->seg)].currSize += n;
  incSizeForSpeed_ += n;
  currentSize_ += n;
  progressDirty_ = true;
  if (overlong) {
    faults_->Report("ContentRangeError", FileName_, mirror, "body longer than the range asked");
    ReportError(ErrorType::ContentRangeError, 0,
                SegmentPrefix(task->url, task->seg) + "\nContent-Range:" + task->expectedRange +
                    "\nExpectedRange:body longer than the range");
    return false;
  }
  return true;
}

// ---- progress ----

void SegmentedDownloader::SpeedWatcher() {
  const float fraction =
      FileSize_ == 0 ? 1.0f : static_cast<float>(static_cast<double>(currentSize_) / static_cast<double>(FileSize_));
  const int64_t now = Now();
  const int64_t elapsed = now - speedLast_;
  if (TransferSpeed::Due(elapsed, fraction >= 1.0f)) {
    speed_.Add(incSizeForSpeed_, elapsed);
    incSizeForSpeed_ = 0;
    speedLast_ = now;
    Listener_->OnDownloadProgress(FileName_, fraction, currentSize_, FileSize_, speed_.BytesPerSecond());
  }
  progress_ = fraction;
}

}  // namespace Tolvane
