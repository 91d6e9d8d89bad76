#include "state/doc_table.h"

#include <cassert>

#include "text/numbers.h"

namespace qv {

std::u16string doc_caption(std::u16string_view name) {
    std::u16string caption = u"Quondelvane\u3000\uFF5E";
    caption += name;
    caption += u'\uFF5E';
    return caption;
}

int active_doc(const DocTable& docs, std::u16string_view active_caption) {
    int result = 0;
    for (int i = 1; i <= docs.doc_count; ++i)
        if (doc_caption(docs.doc[i].doc_name) == active_caption) result = i;
    return result;
}

void compact_docs(DocTable& docs) {
    // Copied, not moved: a slot the kept ones leave behind still holds its last mail.
    int j = 0;
    for (int i = 1; i <= docs.doc_count; ++i) {
        if (docs.doc[i].doc_name.empty()) continue;
        if (++j != i) docs.doc[j] = docs.doc[i];
    }
}

std::u16string new_mail_name(int n) { return u"NewMail" + number_text(n); }

std::u16string next_new_mail_name(const DocTable& docs) {
    // The slot's own number where no open mail carries it, as new mails have always been
    // numbered; after a close it may be taken, and then the lowest free number serves.
    if (std::u16string name = new_mail_name(docs.doc_count + 1); slot_named(docs, name) == 0) return name;
    // With NewMail2 and NewMail3 open, the number tried above is 3, which is taken, so this gives
    // 1. The loop ends because at most doc_count numbers can be in use.
    for (int n = 1;; ++n) {
        std::u16string name = new_mail_name(n);
        if (slot_named(docs, name) == 0) return name;
    }
}

int slot_named(const DocTable& docs, std::u16string_view name, int except) {
    for (int i = 1; i <= docs.doc_count; ++i)
        if (i != except && docs.doc[i].doc_name == name) return i;
    return 0;
}

bool is_new_mail_name(std::u16string_view name) { return name.substr(0, 7) == u"NewMail"; }

bool doc_table_full(const DocTable& docs) { return docs.doc_count >= max_docs; }

int take_slot(DocTable& docs, std::u16string_view name) {
    assert(!doc_table_full(docs));
    int n = ++docs.doc_count;
    docs.doc[n] = Doc{};
    docs.doc[n].doc_name = name;
    return n;
}

void note_read_encoding(DocTable& docs, int k, text_encoding encoding) {
    docs.doc[k].doc_encoding = encoding;
    docs.doc[k].doc_kept_bytes = encoding == text_encoding::cp932 ? kept_bytes::as_bytes : kept_bytes::as_question_marks;
}

void free_slot(DocTable& docs, int k) {
    docs.doc[k].doc_name.clear();
    compact_docs(docs);
    --docs.doc_count;
}

}  // namespace qv
