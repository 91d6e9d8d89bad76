/*
 * Reads the time from a replaceable source, or from the system when none is set, and formats it as
 * ASCII text widened to UTF-16.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace qv {
namespace {

std::function<clock_reading()>& source() {
    static std::function<clock_reading()> s;
    return s;
}

clock_reading now() {
    if (source()) return source()();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::u16string ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

}  // namespace

std::u16string clock_date_text() {
    clock_reading r = now();
    char buf[32];
    // Remainders hold a non-negative reading to its fixed width: year 12026 prints as 2026.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", r.year % 10000, r.month % 100, r.day % 100);
    return ascii(buf);
}

std::u16string clock_time_text() {
    clock_reading r = now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", r.hour % 100, r.minute % 100, r.second % 100);
    return ascii(buf);
}

void set_clock(std::function<clock_reading()> s) { source() = std::move(s); }

}  // namespace qv
