// Any bytes read as a recovery copy give a state and fields; what was read is written and read
// back the same, and the rewritten copy cut anywhere gives a beginning of its text.
#include <cstdint>
#include <string>

#include "recovery/recovery_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::ParsedRecovery parsed = qv::parse_recovery(bytes);
    if (parsed.state == qv::recovery_state::unreadable) {
        FUZZ_CHECK(parsed.copy == qv::RecoveryCopy{});
        return 0;
    }
    const std::string again = qv::recovery_bytes(parsed.copy);
    qv::ParsedRecovery back = qv::parse_recovery(again);
    FUZZ_CHECK(back.state == qv::recovery_state::whole);
    FUZZ_CHECK(back.copy == parsed.copy);

    const size_t cut = size == 0 ? 0 : data[0] % (again.size() + 1);
    qv::ParsedRecovery part = qv::parse_recovery(std::string_view(again).substr(0, cut));
    FUZZ_CHECK(part.copy.text == parsed.copy.text.substr(0, part.copy.text.size()));
    FUZZ_CHECK(part.copy.name.empty() || part.copy.name == parsed.copy.name);
    return 0;
}
