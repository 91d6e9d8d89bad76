#pragma once
// Writes the settings after a change; when the file cannot be written the user is told why.
namespace qv {

class frame_services;

// False when the file could not be written. The settings in memory hold for this run either way.
bool save_settings_or_report(frame_services& frame);

}  // namespace qv
