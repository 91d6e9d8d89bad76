#pragma once
// Edit → Make Common: the machine-dependent characters of the selection, or of the whole mail
// when nothing is selected, in the forms every reader can read (① → (1), ｶﾞ → ガ); optionally
// full-width ASCII letters and digits in half width too. One Undo step; the mail counts as
// changed. Panel 1 says what was done, names the kanji that have no common form, and says when
// a line now passes the line width (a half-width katakana becomes two columns).
#include "widgets/menu_item.h"

namespace qv {

class frame_services;

void make_common_command(frame_services& frame, bool ascii_width);

// The Edit menu's Make Common rows, for the frame's menu bar.
menu_rows make_common_rows();

}  // namespace qv
