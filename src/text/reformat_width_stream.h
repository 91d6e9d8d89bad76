#pragma once
// reformat_width over a code page 932 file that arrives in parts, without ever holding the whole
// text. The result is byte for byte that of decoding the whole file, reformatting it and
// encoding it again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// NOTE: this rests on the line-by-line nature of the rule: for any line end e (CR LF, CR or LF),
// reformat_width(A + e + B) is reformat_width(A) + reformat_width(B), the final CR LF rule
// included. So every run of complete lines is reformatted on its own, and the rest later.
class reformat_width_stream {
public:
    // With `line_rules` the breaks follow the line-break rules, as reformat_width's do.
    explicit reformat_width_stream(int width, bool line_rules = false) : width_(width), line_rules_(line_rules) {}

    // Appends to `out` the result for the complete lines at the start of `bytes` and gives how
    // many bytes they took. The rest (an unfinished line, or a CR that an LF may follow) must
    // be given again, with the bytes that come after it.
    std::size_t take_lines(std::string_view bytes, std::string& out);

    // The end of the input: `rest` is all that take_lines left, maybe nothing.
    void finish(std::string_view rest, std::string& out);

    // The whole input, as a tool reads a file: `read` puts up to `size` bytes at `buffer` and
    // gives how many, 0 at the end; `write` takes each run of output and gives false to stop
    // there. The buffer holds `part` bytes, more only while a line does not fit. False when a
    // write stopped it.
    bool run(std::size_t part, const std::function<std::size_t(char* buffer, std::size_t size)>& read,
             const std::function<bool(std::string_view bytes)>& write);

    // The bytes are read thirty-two at a time where the processor has AVX2, else sixteen; false
    // keeps to sixteen, so that a test covers both ways alike.
    static void allow_avx2(bool on);

    // Bytes so far that were not code page 932; each is written back unchanged.
    std::size_t bad_bytes() const { return bad_bytes_; }

private:
    void reformat(std::string_view bytes, std::string& out);

    int width_;
    bool line_rules_;
    std::size_t bad_bytes_ = 0;
    std::vector<std::size_t> starts_;  // with the rules: where the characters of a piece begin
    std::vector<std::uint64_t> trails_;  // a bit for each byte of a line that is a pair's second
    std::vector<std::uint64_t> ends_;    // a bit for each CR and LF
    std::vector<std::size_t> suspects_;  // where the bytes need a closer look
};

}  // namespace qv
