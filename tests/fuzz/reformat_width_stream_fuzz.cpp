// Width on the bytes of a file gives exactly what reading the file, reformatting the text and
// writing it again gives, with and without the line-break rules, however the bytes arrive and
// whether they are read sixteen or thirty-two at a time; and it counts the bytes that decoding
// keeps.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "encoding/cp932.h"
#include "formats/plain_text.h"
#include "fuzz_check.h"
#include "text/reformat_width.h"
#include "text/reformat_width_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int W = data[0] >= 240 ? 32767 : 1 + data[0] % 200;
    const bool line_rules = data[1] & 1;
    const size_t part = 1 + data[1] / 2;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    std::u16string text;
    const size_t kept = qv::append_decoded_cp932(text, bytes);
    const std::string expected = qv::encode_cp932(qv::reformat_width(qv::plain_text(text), W, line_rules));

    // Both markers of the fast reading: the wider one alone would run where the processor has it.
    for (const bool avx2 : {true, false}) {
        qv::reformat_width_stream::allow_avx2(avx2);
        qv::reformat_width_stream whole(W, line_rules);
        std::string out;
        const size_t used = whole.take_lines(bytes, out);
        whole.finish(bytes.substr(used), out);
        FUZZ_CHECK(out == expected);
        FUZZ_CHECK(whole.bad_bytes() == kept);
    }
    qv::reformat_width_stream::allow_avx2(true);

    qv::reformat_width_stream parts(W, line_rules);
    std::string streamed;
    size_t pos = 0;
    const bool complete = parts.run(
        part,
        [&](char* buffer, size_t room) {
            const size_t n = std::min({room, part, bytes.size() - pos});
            std::memcpy(buffer, bytes.data() + pos, n);
            pos += n;
            return n;
        },
        [&](std::string_view written) {
            streamed += written;
            return true;
        });
    FUZZ_CHECK(complete);
    FUZZ_CHECK(streamed == expected);
    return 0;
}
