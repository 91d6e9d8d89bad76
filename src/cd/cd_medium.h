#pragma once
// What the CD device asks of a disc, whether it sits in a drive or in an image file. Calls
// on one medium are made one at a time; a drive's may take seconds, so only the device's
// own threads make them once it is open.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cd/cd_toc.h"

namespace qv {

enum class cd_drive_state { disc_ready, no_disc, door_open, not_ready };

class cd_medium {
public:
    virtual ~cd_medium() = default;
    // Quick: asks the drive, does not wait for it.
    virtual cd_drive_state state() = 0;
    // Nothing when no disc is ready or its contents cannot be read.
    virtual std::optional<cd_toc> read_toc() = 0;
    // count sectors of cd_sector_bytes from sector first.
    virtual bool read_audio(std::int32_t first, std::uint32_t count, unsigned char* into) = 0;
    virtual bool open_door() = 0;
    virtual bool close_door() = 0;
};

// Null when the path holds no CUE sheet libcdio can read.
std::unique_ptr<cd_medium> open_cd_image(const std::filesystem::path& cue_sheet);
// Null when no CD drive answers at the path.
std::unique_ptr<cd_medium> open_cd_drive(const std::string& device);
// The system's first CD drive, or an empty text.
std::string default_cd_drive();

}  // namespace qv
