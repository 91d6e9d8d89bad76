#pragma once
// Endings the program did not choose: SIGTERM, SIGHUP and SIGINT, and the display going away.
// Each mail that differs from its file gets its recovery copy before the program ends, so the
// next start offers it as after a crash.
namespace qv {

class MDImain;

// Once per process, for the frame that lives until the program ends.
void watch_unchosen_endings(MDImain& frame);

}  // namespace qv
