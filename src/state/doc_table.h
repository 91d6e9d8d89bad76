#pragma once
// The open mails: slots 1..doc_count, tied to their editor windows by caption alone.
#include <string>
#include <string_view>

#include "state/app_state.h"

namespace qv {

// "Quondelvane　～" + name + "～"
std::u16string doc_caption(std::u16string_view name);

// The slot whose caption equals the active child window's caption; the highest slot wins when
// several match; 0 when none does.
int active_doc(const DocTable& docs, std::u16string_view active_caption);

// Re-packs slots 1..doc_count after one of them had its name cleared; doc_count is left to the
// caller.
void compact_docs(DocTable& docs);

// "NewMail" and a number as the number-to-text conversion writes it: "NewMail 1".
std::u16string new_mail_name(int n);

// The new-mail name for the next slot, or when an open mail carries that one, the one with the
// lowest number that no open mail carries: no two windows may share a caption (and with it the
// header values that active_doc finds by caption).
std::u16string next_new_mail_name(const DocTable& docs);

// The open slot (1..doc_count) named exactly name, other than the slot except; 0 when none is.
int slot_named(const DocTable& docs, std::u16string_view name, int except = 0);

// A mail whose name begins with "NewMail" has no file of its own yet.
bool is_new_mail_name(std::u16string_view name);

bool doc_table_full(const DocTable& docs);

// Takes the next slot and names it, with an empty header and the changed flag 0 (a freed slot
// still holds what its last mail had); returns its number. The caller has checked
// doc_table_full.
int take_slot(DocTable& docs, std::u16string_view name);

// The mail in slot k was read in `encoding`: it asks before it becomes a code page 932 mail, and
// the bytes kept from a file in another encoding are written as "?" while it is open.
void note_read_encoding(DocTable& docs, int k, text_encoding encoding);

// Clears slot k's name, re-packs and lowers doc_count.
void free_slot(DocTable& docs, int k);

}  // namespace qv
