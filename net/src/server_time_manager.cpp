/*
 * Estimates the server's clock by pairing the last server timestamp with the client time at which
 * it was recorded, then adding the client time that has passed since. OnStep sends a query when
 * the check period has run out, and OnServerTime re-bases the pair from the answer. Each re-base
 * also restarts a countdown to the next server-local midnight, which OnStep turns into a single
 * event. All of this state sits in the ServerClock that Clock() returns, and the date conversions
 * at the end share its UTC offset.
 */
#include "net/server_time_manager.h"

#include <cmath>
#include <limits>

#include "core/game_event_manager.h"
#include "core/world_owned.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/world.h"

using Tolvane::DateTime;
using Tolvane::DateTimeKind;
using Tolvane::TimeUtil;

namespace {

constexpr int64_t kTicksPerMs = DateTime::kTicksPerMillisecond;
// 1899-12-30 00:00:00, the day-number epoch.
constexpr int64_t kStartTimeTicks = 599264352000000000;
constexpr int64_t kMsPerDay = 86400000;

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  // Addition overflows only when both operands have the same sign, so the sign of b alone tells
  // which end was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

// later - earlier for later > earlier, without wrapping past the 64-bit range.
int64_t PositiveDifference(int64_t later, int64_t earlier) {
  int64_t r = 0;
  if (__builtin_sub_overflow(later, earlier, &r)) return std::numeric_limits<int64_t>::max();
  return r;
}

// A server-local reading of the timestamp (kept inside the calendar).
DateTime ServerReading(int64_t ts, int64_t offset) {
  // Saturating first keeps an extreme timestamp from wrapping to the opposite end of time. With ts
  // 0 and offset 28800000 the reading is 1970-01-01 08:00.
  DateTime d = TimeUtil::FromUnixTime(SaturatingAdd(ts, offset));
  // The ticks already include the server offset, so tagging them as UTC or device-local would be
  // wrong.
  d.kind = DateTimeKind::Unspecified;
  return d;
}

}  // namespace

ServerClock& ServerTimeManager::Clock() { return Tolvane::CurrentOrWorld<ServerClock>(); }


void ServerTimeManager::InitManager() {
  ServerClock& c = Clock();
  // Both halves start equal, so GetServerTime returns plain client time until the first server
  // timestamp is stored.
  c.lastReceiveClientTime = GetClientTime();
  c.lastReceiveServerTime = c.lastReceiveClientTime;
  // A restart empties the custom-message registry: the answer handler comes back with it.
  GameEventManager::RegisterEvent(GameEventTypes::GameRestart, &ServerTimeManager::OnGameRestart);
  NetworkManager::RegisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_SEND_SERVER_TIME,
                                       &ServerTimeManager::OnServerTime);
}

void ServerTimeManager::OnGameRestart(GameEventTypes, const engine::ValueList&) {
  NetworkManager::RegisterServerCustom(SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_SEND_SERVER_TIME,
                                       &ServerTimeManager::OnServerTime);
}

double ServerTimeManager::GameTime() { return engine::World::Current().time().gameTime(); }

// Works without a current world by falling back to the system clock; GameTime has no such
// fallback.
int64_t ServerTimeManager::GetClientTime() {
  if (auto* w = engine::World::TryCurrent()) return w->clock().UtcMillis();
  return engine::SystemClock().UtcMillis();
}

int64_t ServerTimeManager::GetServerTime() {
  ServerClock& c = Clock();
  // If server time 5000 was stored at client time 2000, a call at client time 2600 gives 5600.
  return SaturatingAdd(c.lastReceiveServerTime, GetClientTime() - c.lastReceiveClientTime);
}

void ServerTimeManager::SetServerTime(int64_t serverTime, int32_t timeZone) {
  ServerClock& c = Clock();
  // A zero or negative time is ignored whole: the offset, the time pair and the countdown stay as
  // they were.
  if (serverTime < 1) return;
  // timeZone is in seconds, the stored offset in milliseconds; widening before the multiplication
  // avoids 32-bit overflow. It must be set before RearmMidnight, which reads it to find the local
  // day.
  c.serverUtcOffset = int64_t{timeZone} * 1000;
  c.lastReceiveClientTime = GetClientTime();
  c.lastReceiveServerTime = serverTime;
  RearmMidnight();
}

void ServerTimeManager::OnServerTime(SERVER_CUSTOM_MESSAGE_ENUM, const BoxedList& args) {
  ServerClock& c = Clock();
  QuickListReader reader(&args);
  const int64_t client = reader.ReadNextInt64();
  const int64_t server = reader.ReadNextInt64();
  const int64_t now = GetClientTime();
  // The device clock went back since the query: the answer says nothing about now.
  if (client > now) return;
  c.lastReceiveClientTime = now;
  c.lastReceiveServerTime = server;
  RearmMidnight();
}

// Uses lastReceiveServerTime as "now", so call it right after storing that value. A server reading
// of 23:59:30 arms 30 seconds; one exactly at midnight arms a whole day.
void ServerTimeManager::RearmMidnight() {
  ServerClock& c = Clock();
  DateTime last = ServerDateTime(c.lastReceiveServerTime);
  const int64_t dayStart = last.ticks - last.ticks % DateTime::kTicksPerDay;
  // The cap matters on the calendar's last day, where the next midnight would lie beyond the
  // largest date.
  c.baseTime = DateTime{std::min(dayStart + DateTime::kTicksPerDay, DateTime::kMaxTicks), DateTimeKind::Unspecified};
  c.interval = static_cast<double>(c.baseTime.ticks - last.ticks) / 1e7;
  // The countdown runs on game time, so OnStep compares the interval with game time elapsed from
  // here.
  c.hitCheckTime = GameTime();
}

void ServerTimeManager::Query() {
  ServerClock& c = Clock();
  // Not before the client is ready on this connection.
  if (!NetworkManager::IsRead()) return;
  // Stamped only when a query really goes out; if the connection is not ready, OnStep tries again
  // on its next call.
  c.checkTime = GameTime();
  NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_QUERY_SERVER_TIME,
                             engine::ValueList{engine::Value(GetClientTime())});
}

void ServerTimeManager::OnStep() {
  ServerClock& c = Clock();
  const double now = GameTime();
  if (NetworkManager::Connected() && now - c.checkTime > CHECK_TIME) Query();
  if (c.interval < now - c.hitCheckTime) {
    // Disarmed before the event is raised, so it fires once per arming, and a handler that
    // re-bases the clock keeps its new countdown.
    c.interval = std::numeric_limits<double>::max();
    GameEventManager::RaiseEvent(GameEventTypes::OnTimeHitZeroOClock, {});
  }
}

// ---- Conversions ----

int64_t ServerTimeManager::GetLastTime(int64_t endTime) {
  const int64_t now = GetServerTime();
  return now >= endTime ? 0 : PositiveDifference(endTime, now) / 1000;
}

int64_t ServerTimeManager::GetCD(int64_t endTime) {
  const int64_t now = GetServerTime();
  return now >= endTime ? 0 : PositiveDifference(endTime, now);
}

int64_t ServerTimeManager::GetBeforeTime(int64_t startTime) {
  const int64_t now = GetServerTime();
  // The comparison guarantees the ordering PositiveDifference relies on.
  return now <= startTime ? 0 : PositiveDifference(now, startTime);
}

DateTime ServerTimeManager::UtcDateTime() { return UtcDateTime(GetServerTime()); }
DateTime ServerTimeManager::UtcDateTime(int64_t ts) { return TimeUtil::FromUnixTime(ts); }
DateTime ServerTimeManager::ServerDateTime() { return ServerDateTime(GetServerTime()); }
DateTime ServerTimeManager::ServerDateTime(int64_t ts) { ServerClock& c = Clock(); return ServerReading(ts, c.serverUtcOffset); }
DateTime ServerTimeManager::LocalDateTime() { return LocalDateTime(GetServerTime()); }
DateTime ServerTimeManager::LocalDateTime(int64_t ts) { return TimeUtil::ToLocal(ts); }

DateTime ServerTimeManager::UtcToServerDateTime(const DateTime& date) {
  ServerClock& c = Clock();
  // Clamped at tick 0 so a date near the start of the calendar does not go negative.
  DateTime moved{std::max<int64_t>(0, date.ticks - c.serverUtcOffset * kTicksPerMs), date.kind};
  // A UTC reading is taken as such; a local or unspecified one goes through the device's zone.
  return ServerDateTime(TimeUtil::ToUnixTime(moved));
}

// Takes server-local ticks and ignores the date's kind. With offset 28800000, 1970-01-01 08:00
// gives 0; fractions of a millisecond are dropped.
int64_t ServerTimeManager::ConvertDateTimeToLong(const DateTime& serverDate) {
  ServerClock& c = Clock();
  return (serverDate.ticks - DateTime::kUnixEpochTicks) / kTicksPerMs - c.serverUtcOffset;
}

// Whole days count from the epoch and the fraction is the time of day: 1.5 gives 1899-12-31 12:00,
// and 25569 gives 1970-01-01.
DateTime ServerTimeManager::ConvertDoubleTimeToDate(double t) {
  constexpr double kMinDays = -static_cast<double>(kStartTimeTicks) / (kTicksPerMs * kMsPerDay);
  constexpr double kMaxDays = static_cast<double>(DateTime::kMaxTicks - kStartTimeTicks) / (kTicksPerMs * kMsPerDay);
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too and
  // yields tick 0. Testing in days also keeps the integer arithmetic below from overflowing.
  if (!(t >= kMinDays && t <= kMaxDays)) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "[ServerTimeManager] Day number " + std::to_string(t) + " outside the calendar");
    return DateTime{t > 0 ? DateTime::kMaxTicks : 0, DateTimeKind::Unspecified};
  }
  const auto ms = static_cast<int64_t>(std::llround(t * kMsPerDay));
  int64_t ticks = kStartTimeTicks + ms * kTicksPerMs;
  // Rounding to the nearest millisecond can step just past a calendar end, even for an accepted
  // day number.
  ticks = std::clamp<int64_t>(ticks, 0, DateTime::kMaxTicks);
  return DateTime{ticks, DateTimeKind::Unspecified};
}

// Treats the day number as server-local time and returns Unix milliseconds. With offset 28800000,
// 25569.5 is noon on 1970-01-01 local, giving 14400000. A day number outside the calendar is first
// replaced by the nearest end.
int64_t ServerTimeManager::ConvertDoubleTime(double t) {
  ServerClock& c = Clock();
  const DateTime d = ConvertDoubleTimeToDate(t);
  // The epoch as a server-local reading.
  const int64_t epochTicks = DateTime::kUnixEpochTicks + c.serverUtcOffset * kTicksPerMs;
  return (d.ticks - epochTicks) / kTicksPerMs;
}
