#pragma once
// The clock as texts: the date "yyyy-mm-dd" and the time "hh:mm:ss" (24-hour).
#include <functional>
#include <string>

namespace qv {

struct clock_reading {
    int year, month, day, hour, minute, second;
};

std::u16string clock_date_text();
std::u16string clock_time_text();

// Tests fix the clock; an empty function restores the system's local time.
void set_clock(std::function<clock_reading()> source);

}  // namespace qv
