#pragma once
// One iconv(3) conversion descriptor, opened by whoever converts that way.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace qv {

// NOTE: iconv(3) is not reentrant on a descriptor, which also carries a shift state from one call
// to the next: a converter belongs to one thread (thread_local where it is kept for reuse).
class iconv_converter {
public:
    iconv_converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~iconv_converter() { iconv_close(cd_); }
    iconv_converter(const iconv_converter&) = delete;
    iconv_converter& operator=(const iconv_converter&) = delete;

    // Converts as much as it can, from the initial shift state; returns the errno that stopped
    // it (0 when all was taken).
    int run(const char*& in, size_t& in_left, char*& out, size_t& out_left) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return resume(in, in_left, out, out_left);
    }

    // The same from the shift state the last call left, for input converted part by part
    // (E2BIG: the output is full).
    int resume(const char*& in, size_t& in_left, char*& out, size_t& out_left) {
        size_t r = iconv(cd_, const_cast<char**>(&in), &in_left, &out, &out_left);
        return r == static_cast<size_t>(-1) ? errno : 0;
    }

private:
    iconv_t cd_;
};

}  // namespace qv
