#include "resources/segmented_downloader.h"

#include <algorithm>
#include <limits>
#include <random>

#include "core/logger.h"
#include "resources/web_request.h"

namespace fs = std::filesystem;

namespace Tolvane {

struct SegmentedDownloader::Task {
  enum class Phase { FirstFrame, Open, Check, Requesting, RetryWait, Ended };

  uint64_t id = 0;
  int32_t seg = 0;
  Phase phase = Phase::FirstFrame;
  Buffer buffer;
  std::string verifiedPath, partialPath;
  uint32_t expectedCrc = 0;
  uint32_t mirror = 0;

  SandboxFile file;
  CRC32 crc;
  int64_t rangeStart = 0, rangeEnd = 0;

  std::unique_ptr<WebRequest> request;
  std::string url;
  std::string expectedRange;
  bool rangeSeen = false;
  int64_t received = 0;  // bytes of the current request
  int64_t noteTime = 0, noteSize = 0;
  uint32_t slowCount = 0;
  bool slow = false;
  int64_t retryAt = 0;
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

SegmentedDownloader::SegmentedDownloader(Environment env) : env_(std::move(env)) {
  if (!env_.client) env_.client = HttpClient::Default();
  if (!env_.random) {
    auto gen = std::make_shared<std::mt19937>(std::random_device{}());
    env_.random = [gen] { return static_cast<uint32_t>((*gen)()); };
  }
}

SegmentedDownloader::~SegmentedDownloader() { StopDownload(); }

int64_t SegmentedDownloader::Now() const { return env_.nowMillis ? env_.nowMillis() : env_.client->NowMillis(); }

std::string SegmentedDownloader::SegmentPath(int32_t i) const { return OutputPath_ + ".seg/" + std::to_string(i); }

size_t SegmentedDownloader::RequestsInFlight() const {
  size_t n = 0;
  for (const auto& t : tasks_)
    if (t && t->request && !t->request->IsDone()) ++n;
  return n;
}

int64_t SegmentedDownloader::GetDownloadedSize(const std::string& outputPath, const FileSandbox& sandbox) {
  const int64_t len = sandbox.FileLength(outputPath);
  if (len >= 0) return len;
  return sandbox.DirectoryFilesLength(outputPath + ".seg");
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
    Logger::LogError("[SegmentedDownloader] Output path outside the data directory: " + OutputPath_);
    return false;
  }
  return sandbox_.CreateDirectories(out.parent_path());
}

void SegmentedDownloader::StopDownload() {
  ++runId_;
  running_ = false;
  downloadSegmentIndex_ = 0;
  downloadSegments_.clear();
  for (auto& t : tasks_) {
    if (!t) continue;
    if (t->request) t->request->Dispose();
    t->file.Close();
    graveyard_.push_back(std::move(t));
  }
  tasks_.clear();
  outFileStream_.Close();
  joinPhase_ = JoinPhase::Idle;
  joinBuffer_.reset();
  freeBuffers_.clear();
}

void SegmentedDownloader::DoStart() {
  running_ = true;
  const uint64_t run = runId_;
  CheckExistingFilesAndCreateTasks();
  Listener_->OnDownloadStart(FileName_);
  if (run != runId_) return;
  if (Segments_.empty()) {
    Finish();
    return;
  }
  speedLast_ = Now();
  std::fill(std::begin(speedSamples_), std::end(speedSamples_), 0);
  speedIndex_ = 0;
  incSizeForSpeed_ = 0;
  tasks_.resize(std::min<size_t>(ConcurrencyTaskCount_, Segments_.size()));
  FillSchedulers();
  joinBuffer_ = TakeBuffer();
  joinPhase_ = JoinPhase::Running;
  CombineStep();
}

void SegmentedDownloader::Finish() {
  if (joinBuffer_) GiveBuffer(std::move(joinBuffer_));
  StopDownload();
  isDone_ = true;
  Listener_->OnDownloadFinish(FileName_, FileSize_);
}

// ---- taking stock of the disk ----

void SegmentedDownloader::CheckExistingFilesAndCreateTasks() {
  Segments_.clear();
  currentSize_ = 0;
  const int64_t outLen = sandbox_.FileLength(OutputPath_);
  if (outLen == int64_t{FileSize_}) return;
  if (outLen >= 0) sandbox_.RemoveFile(OutputPath_);
  sandbox_.CreateDirectories(OutputPath_ + ".seg");
  const std::string combine = OutputPath_ + ".seg/combine";
  const int64_t joined = sandbox_.FileLength(combine);
  if (joined >= 0 && joined <= int64_t{FileSize_}) {
    joinedSize_ = joined;
  } else {
    if (sandbox_.Exists(combine)) sandbox_.RemoveFile(combine);
    joinedSize_ = 0;
  }
  const int32_t count = static_cast<int32_t>((int64_t{FileSize_} + SEGMENT_SIZE - 1) / SEGMENT_SIZE);
  Segments_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    CreateSegment(i);
    currentSize_ += Segments_.back().currSize;
  }
}

void SegmentedDownloader::CreateSegment(int32_t i) {
  const int64_t start = int64_t{i} * SEGMENT_SIZE;
  const int64_t end = std::min<int64_t>(start + SEGMENT_SIZE, FileSize_);
  Segment seg;
  seg.index = i;
  seg.totalSize = end - start;
  const std::string verified = SegmentPath(i);
  if (joinedSize_ >= end) {
    seg.state = State::Finished;
    seg.currSize = seg.totalSize;
  } else if (sandbox_.FileLength(verified) == seg.totalSize) {
    seg.state = State::Combine;
    seg.currSize = seg.totalSize;
  } else {
    if (sandbox_.FileLength(verified) >= 0) sandbox_.RemoveFile(verified);
    const std::string partial = verified + ".tmp";
    const int64_t len = sandbox_.FileLength(partial);
    if (len > seg.totalSize) {
      sandbox_.RemoveFile(partial);
      seg.currSize = 0;
    } else {
      seg.currSize = std::max<int64_t>(0, len);
    }
    seg.state = State::Wait;
    downloadSegments_.push_back(i);
  }
  Segments_.push_back(seg);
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
  CombineStep();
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

bool SegmentedDownloader::StepTask(Task& task) {
  using Phase = Task::Phase;
  Segment& seg = Segments_[static_cast<size_t>(task.seg)];
  for (;;) {
    switch (task.phase) {
      case Phase::FirstFrame:
        task.verifiedPath = SegmentPath(task.seg);
        task.partialPath = task.verifiedPath + ".tmp";
        task.expectedCrc = Crcs_[static_cast<size_t>(task.seg)];
        task.mirror = env_.random() % static_cast<uint32_t>(Urls_.size());
        task.phase = Phase::Open;
        break;

      case Phase::Open: {
        seg.state = State::Download;
        task.crc.Reset();
        task.file = sandbox_.OpenReadWrite(task.partialPath);
        if (!task.file.IsOpen()) {
          if (!ReportError(ErrorType::WriteFileError, 0,
                           "[SegmentedDownloader] url:" + Urls_.front() + "\nsegment:" + std::to_string(task.seg) +
                               "\nException:cannot open " + task.partialPath))
            return false;
          task.retryAt = Now() + 1000;
          task.phase = Phase::RetryWait;
          return true;
        }
        // What is already there counts towards the checksum; the position ends at its end.
        int64_t have = 0;
        for (;;) {
          const int64_t n = task.file.Read(task.buffer->data(), task.buffer->size());
          if (n <= 0) break;
          task.crc.Update(task.buffer->data(), static_cast<size_t>(n));
          have += n;
        }
        if (have > seg.totalSize) {
          task.file.Truncate(0);
          task.file.Seek(0);
          task.crc.Reset();
          have = 0;
        }
        currentSize_ += have - seg.currSize;
        seg.currSize = have;
        const int64_t base = int64_t{task.seg} * SEGMENT_SIZE;
        task.rangeStart = base + seg.currSize;
        task.rangeEnd = base + seg.totalSize - 1;
        task.phase = Phase::Check;
        break;
      }

      case Phase::Check:
        if (task.rangeStart > task.rangeEnd) {
          task.file.Close();
          const uint32_t got = task.crc.Final();
          if (got == task.expectedCrc) {
            if (sandbox_.Rename(task.partialPath, task.verifiedPath)) {
              seg.state = State::Combine;
              task.phase = Phase::Ended;
              return true;
            }
            if (!ReportError(ErrorType::WriteFileError, 0,
                             "[SegmentedDownloader] url:" + Urls_.front() + "\nsegment:" + std::to_string(task.seg) +
                                 "\nException:cannot move " + task.partialPath))
              return false;
            task.retryAt = Now() + 1000;
            task.phase = Phase::RetryWait;
            task.file = sandbox_.OpenReadWrite(task.partialPath);
            if (task.file.IsOpen()) task.file.Seek(task.file.Length());
            return true;
          }
          if (!ReportError(ErrorType::SegmentCRCError, 0,
                           "segment:" + std::to_string(task.seg) + " crc:" + std::to_string(got)))
            return false;
          sandbox_.RemoveFile(task.partialPath);
          seg.currSize = 0;
          currentSize_ -= seg.totalSize;
          task.phase = Phase::Open;
          break;
        }
        SendSegmentRequest(task);
        return true;

      case Phase::Requesting: {
        if (!task.request->IsDone()) {
          const int64_t now = Now();
          if (now - task.noteTime > 1000) {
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
        WebRequest& r = *task.request;
        std::string error = r.Error();
        if (error.empty() && task.received == 0) error = "Empty response";
        if (!task.slow && error.empty()) {
          task.request.reset();
          task.phase = Phase::Check;
          break;
        }
        const std::string segText = "\nsegment:" + std::to_string(task.seg);
        const int64_t code = r.ResponseCode();
        const bool ok = task.slow ? ReportError(ErrorType::LowSpeedError, 0, "url:" + task.url + segText)
                                  : ReportError(ErrorType::WebRequestError, code,
                                                "url:" + task.url + segText + "\ncode:" + std::to_string(code) +
                                                    "\nerror:" + error);
        if (!ok) return false;
        task.request.reset();
        task.retryAt = Now() + 1000;
        task.phase = Phase::RetryWait;
        return true;
      }

      case Phase::RetryWait:
        if (Now() < task.retryAt) return true;
        task.phase = task.file.IsOpen() ? Phase::Check : Phase::Open;
        break;

      case Phase::Ended:
        return true;
    }
  }
}

void SegmentedDownloader::SendSegmentRequest(Task& task) {
  task.url = Urls_[task.mirror % Urls_.size()];
  task.mirror = static_cast<uint32_t>((task.mirror + 1) % Urls_.size());
  const std::string range = std::to_string(task.rangeStart) + "-" + std::to_string(task.rangeEnd);
  task.expectedRange = "bytes " + range + "/" + std::to_string(FileSize_);
  task.rangeSeen = false;
  task.received = 0;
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
  auto prefix = [task] { return "[SegmentedDownloader] url:" + task->url + "\nsegment:" + std::to_string(task->seg); };
  if (!task->rangeSeen) {
    const std::string header = task->request->GetResponseHeader("Content-Range").value_or("");
    if (header != task->expectedRange) {
      ReportError(ErrorType::ContentRangeError, 0,
                  prefix() + "\nContent-Range:" + header + "\nExpectedRange:" + task->expectedRange);
      return false;
    }
    task->rangeSeen = true;
  }
  int64_t n = length;
  const int64_t room = task->rangeEnd + 1 - task->rangeStart;
  const bool overlong = n > room;
  if (overlong) n = std::max<int64_t>(0, room);
  std::string error;
  if (!task->file.Write(data, static_cast<size_t>(n), &error)) {
    ReportError(ErrorType::WriteFileError, 0, prefix() + "\nException:" + error);
    return false;
  }
  task->crc.Update(data, static_cast<size_t>(n));
  task->rangeStart += n;
  task->received += n;
  Segments_[static_cast<size_t>(task->seg)].currSize += n;
  incSizeForSpeed_ += n;
  currentSize_ += n;
  if (overlong) {
    ReportError(ErrorType::ContentRangeError, 0,
                prefix() + "\nContent-Range:" + task->expectedRange + "\nExpectedRange:body longer than the range");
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
  if (fraction >= 1.0f || elapsed > 199) {
    if (elapsed >= 1) {
      speedSamples_[speedIndex_] = incSizeForSpeed_ * 1000 / elapsed;
      speedIndex_ = (speedIndex_ + 1) % 5;
    }
    incSizeForSpeed_ = 0;
    speedLast_ = now;
    int64_t sum = 0;
    for (int64_t s : speedSamples_) sum += s;
    Listener_->OnDownloadProgress(FileName_, fraction, currentSize_, FileSize_, sum / 5);
  }
  progress_ = fraction;
}

// ---- join ----

void SegmentedDownloader::CombineStep() {
  if (joinPhase_ == JoinPhase::RetryWait) {
    if (Now() < joinRetryAt_) return;
    joinPhase_ = JoinPhase::Running;
  }
  if (joinPhase_ != JoinPhase::Running) return;
  const std::string seg = OutputPath_ + ".seg";
  auto fail = [&](const std::string& what) {
    outFileStream_.Close();
    joinPhase_ = JoinPhase::RetryWait;
    joinRetryAt_ = Now() + 1000;
    ReportError(ErrorType::WriteFileError, 0,
                "[SegmentedDownloader] url:" + Urls_.front() + "\ncombine\nException:" + what);
  };

  if (FileSize_ <= SEGMENT_SIZE) {
    if (Segments_[0].state != State::Combine) return;
    if (!sandbox_.Rename(SegmentPath(0), OutputPath_)) return fail("cannot move " + SegmentPath(0));
    Segments_[0].state = State::Finished;
    sandbox_.RemoveAll(seg);
    joinPhase_ = JoinPhase::Done;
    Finish();
    return;
  }

  const std::string combine = seg + "/combine";
  const int32_t count = static_cast<int32_t>(Segments_.size());
  if (!outFileStream_.IsOpen()) {
    outFileStream_ = sandbox_.OpenAppend(combine);
    if (!outFileStream_.IsOpen()) return fail("cannot open " + combine);
    joinedSize_ = outFileStream_.Length();
    joinNext_ = static_cast<int32_t>(joinedSize_ / SEGMENT_SIZE);
  }
  uint32_t joinedThisFrame = 0;
  // While segments still arrive on this thread, a frame joins a slice only, so that the sockets
  // are read again soon; once nothing is in flight, whole segments go.
  int64_t budget = RequestsInFlight() > 0 ? kJoinSliceBytes : std::numeric_limits<int64_t>::max();
  while (joinNext_ < count) {
    Segment& s = Segments_[static_cast<size_t>(joinNext_)];
    if (s.state == State::Finished) {  // already inside the join file
      ++joinNext_;
      continue;
    }
    if (s.state != State::Combine || budget <= 0) return;
    const std::string verified = SegmentPath(joinNext_);
    SandboxFile in = sandbox_.OpenRead(verified);
    if (!in.IsOpen()) return fail("cannot open " + verified);
    const int64_t segStart = int64_t{joinNext_} * SEGMENT_SIZE;
    // The join file may already hold the first part of this segment (a join cut short, or the
    // slice of an earlier frame): the copy goes on from there.
    const int64_t skip = std::max<int64_t>(0, joinedSize_ - segStart);
    if (in.Length() != s.totalSize) {
      // The verified file lost bytes on disk: fetch the segment again and join it from its start.
      in.Close();
      sandbox_.RemoveFile(verified);
      if (!outFileStream_.Truncate(segStart) || !outFileStream_.Seek(segStart)) return fail("cannot truncate " + combine);
      joinedSize_ = segStart;
      currentSize_ -= s.currSize;
      s.currSize = 0;
      s.state = State::Wait;
      downloadSegments_.push_back(joinNext_);
      FillSchedulers();
      return;
    }
    const int64_t n = std::min(s.totalSize - skip, budget);
    std::string error;
    if (!outFileStream_.CopyFrom(in, skip, n, *joinBuffer_, &error)) return fail(error);
    in.Close();
    joinedSize_ += n;
    budget -= n;
    if (skip + n < s.totalSize) return;  // the rest next frame
    sandbox_.RemoveFile(verified);
    s.state = State::Finished;
    ++joinNext_;
    if (++joinedThisFrame >= MAX_COMBINE_PER_FRAME && joinNext_ < count) return;
  }
  outFileStream_.Close();
  if (!sandbox_.Rename(combine, OutputPath_)) return fail("cannot move " + combine);
  sandbox_.RemoveAll(seg);
  joinPhase_ = JoinPhase::Done;
  Finish();
}

}  // namespace Tolvane
