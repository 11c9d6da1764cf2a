// A local calendar time back to seconds since the epoch, to check a stamp against the clock.
#pragma once

#include <time.h>

#include <cstring>

inline time_t LocalCalendarSeconds(int year, int month, int day, int hour, int minute, int second) {
  tm local;
  memset(&local, 0, sizeof local);
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}
