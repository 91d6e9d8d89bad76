#pragma once
// The one record of everything that outlives a single command. Arrays are indexed from 1, as
// every caller counts; index 0 is never a slot.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoding/cp932.h"
#include "encoding/text_encoding.h"
#include "platform/files.h"
#include "state/program_conf.h"

namespace qv {

inline constexpr int max_docs = 12;
inline constexpr int max_addr_entries = 512;
inline constexpr int max_hot_strings = 512;
// What Quit sets quit_flag to before it closes the frame; any other close request is refused
// while quit_flag is 0.
inline constexpr int16_t quit_flag_quitting = 512;

// A colour packed 0x00BBGGRR: red in the lowest byte.
using colour = int32_t;

struct Settings {
    int16_t line_width = 0;
    std::u16string footer;
    std::u16string data_folder;
    std::u16string font_name;
    int16_t font_size = 0;
    std::u16string font_bold;
    std::u16string font_italic;
    std::u16string font_underline;
    std::u16string font_strike;
    colour fore_color = 0;
    colour back_color = 0;
    int16_t line_count_on = 0;
    colour wall_color = 0;
    int16_t cd_on = 0;

    bool operator==(const Settings&) const = default;
};

// One open mail. A slot is reset by assigning a fresh record, so a field's default here is
// what a newly taken slot holds.
struct Doc {
    std::u16string doc_name;
    std::u16string doc_to;
    std::u16string doc_sub;
    std::u16string doc_from;
    int16_t doc_dirty = 0;
    // The encoding the mail's file was read in, until the mail is written as code page 932.
    text_encoding doc_encoding = text_encoding::cp932;
    // The mail's file as it was last read or written, so that Over Write sees a change made
    // meanwhile; none for a mail that has no file yet.
    std::optional<file_stamp> doc_stamp;
    // How the bytes kept from the mail's file are written: as "?" when it was read in another
    // encoding than code page 932, for as long as the mail is open (its text keeps them).
    kept_bytes doc_kept_bytes = kept_bytes::as_bytes;

    bool operator==(const Doc&) const = default;
};

struct DocTable {
    int16_t doc_count = 0;
    std::array<Doc, max_docs + 1> doc{};
};

struct AddrBook {
    int16_t addr_count = 0;
    std::array<std::u16string, max_addr_entries + 1> addr_id;
    std::array<std::u16string, max_addr_entries + 1> addr_rel;
    // Lines of the file that were not loaded (unreadable, or beyond the 512th record), kept byte
    // for byte so that a rewrite of the file never drops them.
    std::vector<std::string> unread_lines;
};

struct HotStrings {
    int16_t hot_count = 0;
    std::array<std::u16string, max_hot_strings + 1> hot_text;
    std::vector<std::string> unread_lines;  // as in AddrBook
    // Texts signed up in this run whose line the file reads back otherwise (a comma, leading
    // blanks): each stays one entry until the program ends.
    std::vector<std::u16string> whole_this_run;
};

struct app_state {
    Settings settings;
    ProgramConf conf;
    DocTable doc_table;
    AddrBook addr_book;
    HotStrings hot_strings;

    int16_t quit_flag = 0;
    int16_t cd_playing = 0;
    int16_t help_topic = 0;
    int16_t splash_tick = 0;
    std::array<std::u16string, 31> splash_frames;
    int16_t credits_tick = 0;
};

}  // namespace qv
