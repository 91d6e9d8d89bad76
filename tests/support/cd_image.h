#pragma once
// A disc image made at run time: a BIN file of generated tones and the CUE sheet naming it,
// so the CD device plays a known disc. Left: a tone of its own per track; right: the low
// bits of the frame's number, so no two stretches of the disc look alike.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

struct cd_image {
    std::filesystem::path cue_sheet;
    std::string bin;                   // the BIN file's bytes
    std::vector<std::int64_t> starts;  // each track's first sector

    std::string frames(std::int64_t first_frame, std::int64_t count) const;
};

struct image_track {
    std::int64_t sectors;
    bool audio = true;
};

cd_image make_cd_image(const std::filesystem::path& folder, const std::vector<image_track>& tracks);

}  // namespace qv::test
