#pragma once
// Writes the settings after a change; when the file cannot be written the user is told why.
#include "formats/settings_file.h"

namespace qv {

class frame_services;

// Writes the lines that the command sets over the file as it is now. False when the file could
// not be written. The settings in memory hold for this run either way.
bool save_settings_or_report(frame_services& frame, settings_line_set lines);

}  // namespace qv
