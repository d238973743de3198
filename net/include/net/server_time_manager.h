#pragma once
// The client's estimate of the game server's clock and time zone.
//
// Timestamps are milliseconds since 1970-01-01 UTC. Server-local time is UTC plus a fixed offset
// (no daylight saving) that the server announces at login; 8 hours until then. Configuration
// dates are day numbers from 1899-12-30 00:00, the fraction being the time of day, read as
// server-local wall-clock time.
//
// The clock follows the device clock until the scripts pass the login's server time; after
// that, while connected and ready, it asks the server every 5 s of game time (client custom 4
// with the device time, answered by server custom 302 with that time and the server's) and
// takes each answer as the new base point. Every sync arms a countdown to the next server-local
// midnight, which raises OnTimeHitZeroOClock once.
//
// The state is one client's ServerClock (owned by its game context); the class-wide operations
// work on the clock installed on this thread, else on the current world's. The instance runs
// the per-frame step. Main thread only.
#include <cstdint>
#include <limits>

#include "core/singleton.h"
#include "core/time_util.h"
#include "net/network_manager.h"
#include "net/scene_domain.h"

// One client's estimate of the server clock.
struct ServerClock {
  static constexpr int64_t kDefaultUtcOffset = 28800000;
  int64_t lastReceiveClientTime = 0;
  int64_t lastReceiveServerTime = 0;
  int64_t serverUtcOffset = kDefaultUtcOffset;
  // Game time, in seconds (kept as doubles: a float drifts after hours of play).
  double checkTime = 0;
  Tolvane::DateTime baseTime;
  double interval = std::numeric_limits<double>::max();
  double hitCheckTime = 0;
};

class ServerTimeManager : public ManagerTemplate<ServerTimeManager> {
  ENGINE_COMPONENT(ServerTimeManager, "ServerTimeManager", ManagerTemplate<ServerTimeManager>)

 public:
  // Seconds of game time between server-time queries.
  static constexpr int32_t CHECK_TIME = 5;
  static constexpr int64_t kDefaultUtcOffset = ServerClock::kDefaultUtcOffset;

  // Device UTC time in ms (the world's clock).
  static int64_t GetClientTime();
  static int64_t GetServerTime();
  // A server time in ms and the server's UTC offset in seconds; a time below 1 is ignored.
  static void SetServerTime(int64_t serverTime, int32_t timeZone);
  static int64_t ServerUtcOffset() { return Clock().serverUtcOffset; }

  // Whole seconds until endTime; 0 once it has passed.
  static int64_t GetLastTime(int64_t endTime);
  // Milliseconds until endTime; 0 once it has passed.
  static int64_t GetCD(int64_t endTime);
  // Milliseconds since startTime; 0 while it is still ahead.
  static int64_t GetBeforeTime(int64_t startTime);

  // The server time now, or ts, as a UTC, server-local or device-local reading.
  static Tolvane::DateTime UtcDateTime();
  static Tolvane::DateTime UtcDateTime(int64_t ts);
  static Tolvane::DateTime ServerDateTime();
  static Tolvane::DateTime ServerDateTime(int64_t ts);
  static Tolvane::DateTime LocalDateTime();
  static Tolvane::DateTime LocalDateTime(int64_t ts);
  // The date moved back by the server offset, then converted into the server zone.
  static Tolvane::DateTime UtcToServerDateTime(const Tolvane::DateTime& date);
  // The timestamp of a server-local reading.
  static int64_t ConvertDateTimeToLong(const Tolvane::DateTime& serverDate);
  // 1899-12-30 plus t days (rounded to the millisecond); outside the calendar (or not a number)
  // clamped to its ends with an error line.
  static Tolvane::DateTime ConvertDoubleTimeToDate(double t);
  // The timestamp of the configuration date t: (t - 25569) days in ms, less the server offset.
  static int64_t ConvertDoubleTime(double t);

  // Seconds left to the armed midnight at the last sync; the largest finite double when none is
  // armed.
  static double MidnightInterval() { return Clock().interval; }
  // Game time of the last query sent.
  static double LastQueryTime() { return Clock().checkTime; }

  // The answer to a query: (echoed client time, server time).
  static void OnServerTime(SERVER_CUSTOM_MESSAGE_ENUM commandId, const BoxedList& args);

  // The clock the class-wide operations work on: this thread's, else the current world's.
  static ServerClock& Clock();

 protected:
  void InitManager() override;
  void OnStep() override;

 private:
  static void Query();
  static void RearmMidnight();
  static double GameTime();
  static void OnGameRestart(GameEventTypes eventType, const engine::ValueList& args);
};
