// Any bytes read as a recovery copy give a state and fields; what was read is written and read
// back the same, and the rewritten copy cut anywhere gives a beginning of its text. The same
// bytes taken as a mail file give a copy within the limit for a file of their size, the
// longest path as its name: scaled down, a mail at the file limit whatever it holds.
#include <cstdint>
#include <string>

#include "encoding/text_encoding.h"
#include "formats/mail_file.h"
#include "recovery/recovery_file.h"
#include "support/editor_text.h"
#include "fuzz_check.h"

namespace {

using qv_test::as_editor_holds;

void check_copy_of_mail(std::string_view bytes) {
    const qv::ParsedMail mail = qv::parse_mail(qv::decode_text_file(bytes).text);
    const qv::RecoveryCopy copy{std::u16string(4096, u'n'),
                                {mail.to.value_or(u""), mail.sub.value_or(u""), mail.from.value_or(u"")},
                                as_editor_holds(mail.body)};
    const std::string written = qv::recovery_bytes(copy);
    FUZZ_CHECK(written.size() <= qv::copy_bytes_for(bytes.size()));
    FUZZ_CHECK(qv::parse_recovery(written).copy == copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_copy_of_mail(bytes);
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
