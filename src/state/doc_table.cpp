#include "state/doc_table.h"

#include <cassert>

#include "text/text_primitives.h"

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
        if (doc_caption(docs.doc_name[i]) == active_caption) result = i;
    return result;
}

void compact_docs(DocTable& docs) {
    DocTable kept;
    int j = 0;
    for (int i = 1; i <= docs.doc_count; ++i) {
        if (docs.doc_name[i].empty()) continue;
        ++j;
        kept.doc_name[j] = docs.doc_name[i];
        kept.doc_sub[j] = docs.doc_sub[i];
        kept.doc_from[j] = docs.doc_from[i];
        kept.doc_to[j] = docs.doc_to[i];
        kept.doc_dirty[j] = docs.doc_dirty[i];
        kept.doc_encoding[j] = docs.doc_encoding[i];
        kept.doc_stamp[j] = docs.doc_stamp[i];
        kept.doc_kept_bytes[j] = docs.doc_kept_bytes[i];
    }
    for (int i = 1; i <= j; ++i) {
        docs.doc_name[i] = std::move(kept.doc_name[i]);
        docs.doc_sub[i] = std::move(kept.doc_sub[i]);
        docs.doc_from[i] = std::move(kept.doc_from[i]);
        docs.doc_to[i] = std::move(kept.doc_to[i]);
        docs.doc_dirty[i] = kept.doc_dirty[i];
        docs.doc_encoding[i] = kept.doc_encoding[i];
        docs.doc_stamp[i] = kept.doc_stamp[i];
        docs.doc_kept_bytes[i] = kept.doc_kept_bytes[i];
    }
}

std::u16string new_mail_name(int n) { return u"NewMail" + number_text(n); }

std::u16string next_new_mail_name(const DocTable& docs) {
    // The slot's own number where no open mail carries it, as new mails have always been
    // numbered; after a close it may be taken, and then the lowest free number serves.
    if (std::u16string name = new_mail_name(docs.doc_count + 1); slot_named(docs, name) == 0) return name;
    for (int n = 1;; ++n) {
        std::u16string name = new_mail_name(n);
        if (slot_named(docs, name) == 0) return name;
    }
}

int slot_named(const DocTable& docs, std::u16string_view name, int except) {
    for (int i = 1; i <= docs.doc_count; ++i)
        if (i != except && docs.doc_name[i] == name) return i;
    return 0;
}

bool is_new_mail_name(std::u16string_view name) { return name.substr(0, 7) == u"NewMail"; }

bool doc_table_full(const DocTable& docs) { return docs.doc_count >= max_docs; }

int take_slot(DocTable& docs, std::u16string_view name) {
    assert(!doc_table_full(docs));
    int n = ++docs.doc_count;
    docs.doc_name[n] = name;
    docs.doc_to[n].clear();
    docs.doc_sub[n].clear();
    docs.doc_from[n].clear();
    docs.doc_dirty[n] = 0;
    docs.doc_encoding[n] = text_encoding::cp932;
    docs.doc_stamp[n].reset();
    docs.doc_kept_bytes[n] = kept_bytes::as_bytes;
    return n;
}

void note_read_encoding(DocTable& docs, int k, text_encoding encoding) {
    docs.doc_encoding[k] = encoding;
    docs.doc_kept_bytes[k] = encoding == text_encoding::cp932 ? kept_bytes::as_bytes : kept_bytes::as_question_marks;
}

void free_slot(DocTable& docs, int k) {
    docs.doc_name[k].clear();
    compact_docs(docs);
    --docs.doc_count;
}

}  // namespace qv
