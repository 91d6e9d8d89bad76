#pragma once
// Find, Replace and whole-mail changes on a mail's text control. Positions are the mail's (the
// control's raw text without the breaks between the pieces of a long line); every change goes in
// through the control's own insertion, so the pieces, the marks and the layout follow as they
// follow typing.
#include <span>
#include <string>
#include <string_view>

#include "text/text_change.h"
#include "text/text_search.h"

namespace qv {

class text_control;

enum class find_result { found, wrapped, not_found };

// Selects the next match after the selection (or the caret), or, backwards, the last one
// before it, and scrolls it into view; at the end of the mail the search goes on from the
// other end (wrapped). Nothing found leaves the selection as it was.
find_result find_in_mail(text_control& text1, const text_search& search, bool backwards = false);

// Whether the selection is exactly one match.
bool selection_matches(const text_control& text1, const text_search& search);

// Replaces every match: one Undo step, the caret and the top line of the view in front of the
// same text as before. Gives how many were replaced.
size_t replace_all_in_mail(text_control& text1, const text_search& search, std::u16string_view replacement);

// Makes the changes (positions in `raw`, the mail's raw text as the control holds it now; in
// order, none overlapping the next) as one edit, which one Undo takes back; the caret and the
// top line of the view stay in front of the same text.
void apply_mail_changes(text_control& text1, std::u16string_view raw, std::span<const text_change> changes);

}  // namespace qv
