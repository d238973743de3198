// Clock and time-zone side of TimeUtil.
#include "core/time_util.h"

#include "engine/clock.h"
#include "engine/world.h"

namespace Tolvane {
namespace {

const engine::Clock& CurrentClock() {
  if (auto* w = engine::World::TryCurrent()) return w->clock();
  static const engine::SystemClock system;
  return system;
}

const engine::TimeZone& CurrentZone() {
  if (auto* w = engine::World::TryCurrent()) return w->timeZone();
  static const engine::SystemZone system;
  return system;
}

// UTC milliseconds of a local wall-clock reading: the offset is the one in force at the
// resulting instant (the second pass settles readings near a change of offset).
int64_t LocalToUtc(int64_t localMs) {
  const auto& zone = CurrentZone();
  int64_t guess = localMs - int64_t{zone.OffsetSecondsAt(localMs)} * 1000;
  return localMs - int64_t{zone.OffsetSecondsAt(guess)} * 1000;
}

// Ticks to milliseconds, halves to even.
int64_t TicksToMs(int64_t ticksSinceEpoch) {
  int64_t q = ticksSinceEpoch / DateTime::kTicksPerMillisecond;
  int64_t r = ticksSinceEpoch % DateTime::kTicksPerMillisecond;
  if (r < 0) {
    r += DateTime::kTicksPerMillisecond;
    --q;
  }
  const int64_t half = DateTime::kTicksPerMillisecond / 2;
  if (r > half || (r == half && (q & 1))) ++q;
  return q;
}

}  // namespace

int64_t TimeUtil::ToUnixTime(const DateTime& date) {
  const int64_t ms = TicksToMs(date.ticks - DateTime::kUnixEpochTicks);
  return date.kind == DateTimeKind::Utc ? ms : LocalToUtc(ms);
}

int64_t TimeUtil::GetCurUnixTime() { return CurrentClock().UtcMillis(); }

DateTime TimeUtil::ToLocal(int64_t unixTime) {
  // Kept inside the calendar first, so adding the offset cannot overflow.
  unixTime = ToUnixTime(FromUnixTime(unixTime));
  DateTime d = FromUnixTime(CurrentZone().ToLocalMillis(unixTime));
  d.kind = DateTimeKind::Local;
  return d;
}

DateTime TimeUtil::Now() { return ToLocal(GetCurUnixTime()); }

int64_t TimeUtil::GetTodayUnixTime() {
  DateTime now = Now();
  DateTime midnight{now.ticks - now.ticks % DateTime::kTicksPerDay, DateTimeKind::Local};
  return ToUnixTime(midnight);
}

}  // namespace Tolvane
