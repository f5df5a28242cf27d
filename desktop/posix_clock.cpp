/*
 * Gives a 32-bit millisecond tick from the monotonic clock, sleeps for a span or until such a
 * tick, and splits the wall clock into local calendar fields. PosixTick and PosixSleepUntil reduce
 * the same clock the same way, so a tick from the first, plus an offset, can be handed to the
 * second.
 */
#include "desktop/posix_clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace desktop {

void PosixSleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, ms)));
}

void PosixSleepUntil(std::uint32_t tick) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::int64_t nowMs = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // Read as signed, the wrapped difference holds across 2^32: tick 5 against a clock at 4294967290
  // gives 11.
  const auto left = static_cast<std::int32_t>(tick - static_cast<std::uint32_t>(nowMs));
  if (left <= 0) return;
  // To the start of that millisecond on the same clock as the tick, not left ms from now.
  const std::int64_t until = nowMs + left;
  const timespec at{static_cast<time_t>(until / 1000), static_cast<long>(until % 1000) * 1000000};
  // The deadline is absolute, so starting again after a signal does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

std::uint32_t PosixTick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

LocalTime PosixNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace desktop
