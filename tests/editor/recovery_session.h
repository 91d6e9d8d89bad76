#pragma once
// One session of typing, gone through by the program that is killed and by the one that is
// not, so that their saved mails can be compared byte for byte: the mail on the command line
// gets a postscript, a new mail gets header values and two lines.
#include <QTextCursor>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "formats/mail_file.h"
#include "frame/mdi_main.h"
#include "support/typing.h"

namespace qv::recovery_session {

// The mail on the command line, code page 932 with CR LF.
inline const std::string file_mail =
    "TO:ID0009\r\nSUB:\x8C\x8F\x96\xBC\r\nFROM:Hanako\r\nThe body\r\n/POST\r\n";  // "件名"

inline const std::u16string file_mail_text = u"The body\r\nP.S. \u8FFD\u4F38";
inline const MailHeader new_mail_header{u"ID0001", u"\u3054\u6328\u62F6", u"Taro"};
inline const std::u16string new_mail_text = u"Hello\r\n\u3053\u3093\u306B\u3061\u306F";

// Some 5 MB of lines for the command-line mail, to be written while a signal comes.
inline std::u16string large_text() {
    std::u16string text;
    while (text.size() < (5u << 20)) text += u"0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghij\r\n";
    return text;
}

// Starts with the command-line mail open and current.
inline void run(MDImain& frame) {
    text_control* opened = frame.current_editor()->text1();
    opened->moveCursor(QTextCursor::End);
    type_keys(opened, QStringLiteral("\nP.S. 追伸"));

    frame.commands().new_mail();
    DocTable& docs = frame.state().doc_table;
    const int k = frame.current_doc();
    docs.doc[k].doc_to = new_mail_header.to;
    docs.doc[k].doc_sub = new_mail_header.sub;
    docs.doc[k].doc_from = new_mail_header.from;
    frame.header_changed();
    type_keys(frame.current_editor()->text1(), QStringLiteral("Hello\nこんにちは"));
}

}  // namespace qv::recovery_session
