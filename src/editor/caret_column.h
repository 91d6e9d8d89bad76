#pragma once
// The caret's line and column in the current mail, in the status panel after the line count.
namespace qv {

class frame_services;

// Shows the caret's line and column as "12:37", both counted from 1, the column as Width counts
// columns: a double-byte character two, any other character one (a character that code page
// 932 lacks, too). Empties the panel when no mail window is current.
void update_caret_column(frame_services& frame);

}  // namespace qv
