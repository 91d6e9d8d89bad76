#pragma once
// reformat_width over a code page 932 file that arrives in parts, without ever holding the whole
// text, nor a whole line. The result is byte for byte that of decoding the whole file,
// reformatting it and encoding it again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct cp932_byte_map;

// NOTE: this rests on the line-by-line nature of the rule: for any line end e (CR LF, CR or LF),
// reformat_width(A + e + B) is reformat_width(A) + reformat_width(B), the final CR LF rule
// included; and inside a line each piece depends only on the line from where the piece before
// ended. So every run of complete lines is reformatted on its own, a line that goes on past the
// bytes at hand as far as its pieces are certain, and the rest later.
class reformat_width_stream {
public:
    // With `line_rules` the breaks follow the line-break rules, as reformat_width's do.
    explicit reformat_width_stream(int width, bool line_rules = false);

    // Appends to `out` the result for the complete lines at the start of `bytes`, and for the
    // pieces of the unfinished line after them that no later byte can change, and gives how
    // many bytes they took. The rest (part of a line, or a CR that an LF may follow) must be
    // given again, with the bytes that come after it.
    std::size_t take_lines(std::string_view bytes, std::string& out);

    // The end of the input: `rest` is all that take_lines left, maybe nothing.
    void finish(std::string_view rest, std::string& out);

    // The whole input, as a tool reads a file: `read` puts up to `size` bytes at `buffer` and
    // gives how many, 0 at the end; `write` takes each run of output and gives false to stop
    // there. The buffer holds `part` bytes (or a few pieces of the width, when that is more),
    // however long a line is, and the output leaves in runs of about four parts. The bytes of a
    // run stay as they are until the next call of `write` returns, so that a writer may write
    // them meanwhile; the last call has no bytes. False when a write stopped it.
    bool run(std::size_t part, const std::function<std::size_t(char* buffer, std::size_t size)>& read,
             const std::function<bool(std::string_view bytes)>& write);

    // The bytes are read thirty-two at a time where the processor has AVX2, else sixteen; false
    // keeps to sixteen, so that a test covers both ways alike.
    static void allow_avx2(bool on);

    // Bytes so far that were not code page 932; each is written back unchanged.
    std::size_t bad_bytes() const { return bad_bytes_; }

private:
    std::size_t reformat(const unsigned char* p, std::size_t n, const unsigned char* readable_end, bool at_end,
                         char*& out);
    std::size_t put_line(const unsigned char* p, std::size_t s, std::size_t e, bool complete, std::size_t suspect,
                         const unsigned char* readable_end, char*& out);
    std::size_t put_decoded(const unsigned char* p, std::size_t from, std::size_t e, bool complete, char*& out);

    const cp932_byte_map& map_;
    int width_;
    bool line_rules_;
    std::size_t bad_bytes_ = 0;
    // Where the bytes given next stand: at the start of a line, or inside one that began
    // earlier, after a piece (or a quote line's part) that is out already.
    bool at_line_start_ = true;
    bool in_quote_line_ = false;
    std::vector<std::uint64_t> trails_;  // a bit for each byte of a line that is a pair's second
    std::vector<std::uint64_t> ends_;    // a bit for each CR and LF
    std::vector<std::size_t> suspects_;  // where the bytes need a closer look
    std::u16string units_;               // a line's rest as text, where the bytes need it
    std::vector<std::uint8_t> unit_bytes_;  // the bytes of each of those units
    std::string encoded_;
};

}  // namespace qv
