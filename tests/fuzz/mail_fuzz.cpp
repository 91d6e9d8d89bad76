// A file read as a mail, written again with its header and body, reads back the same, unless
// joining lines around a dropped one made a body line that the reader drops in turn.
#include <cstdint>
#include <string>

#include "formats/file_statements.h"
#include "formats/mail_file.h"
#include "fuzz_check.h"
#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = qv::decode_cp932({reinterpret_cast<const char*>(data), size});
    qv::ParsedMail mail = qv::parse_mail(text);
    if (mail.not_mail) return 0;
    qv::line_reader lines(mail.body);
    while (!lines.at_end()) {
        std::u16string_view line = lines.next_line();
        if (line.starts_with(u"/POST") || line.starts_with(u"/EOF")) return 0;
    }
    qv::MailHeader header{mail.to.value_or(u""), mail.sub.value_or(u""), mail.from.value_or(u"")};
    qv::ParsedMail again = qv::parse_mail(qv::mail_text(header, mail.body, u"/POST"));
    FUZZ_CHECK(!again.not_mail);
    FUZZ_CHECK(again.to == header.to && again.sub == header.sub && again.from == header.from);
    FUZZ_CHECK(again.body == mail.body);
    return 0;
}
