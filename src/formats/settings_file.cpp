#include "formats/settings_file.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "platform/file_lock.h"
#include "encoding/cp932.h"
#include "platform/support_dir.h"

namespace qv {
namespace {

constexpr colour default_wall_color = 0x19999D;
constexpr colour white = 0xFFFFFF;

std::filesystem::path settings_path(std::u16string_view windows_dir) {
    return to_path(windows_dir) / to_path(settings_file_name);
}

template <typename T>
std::optional<T> number_field(std::u16string_view field) {
    auto n = round_half_even(leading_number(field), std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!n) return std::nullopt;
    return static_cast<T>(*n);
}

}  // namespace

Settings default_settings(std::u16string_view windows_dir) {
    Settings s;
    s.line_width = 60;
    s.footer = u"/POST";
    s.data_folder = windows_dir;
    s.font_name = u"System";
    s.font_size = 14;
    s.font_bold = s.font_italic = s.font_underline = s.font_strike = u"False";
    s.fore_color = 0;
    s.back_color = white;
    s.line_count_on = 1;
    s.wall_color = default_wall_color;
    s.cd_on = 0;
    return s;
}

std::u16string fresh_settings_text(std::u16string_view windows_dir) {
    std::u16string out;
    put_text_line(out, u"60");
    put_text_line(out, u"/POST");
    put_text_line(out, windows_dir);
    put_text_line(out, u"System");
    put_text_line(out, u"9");
    for (int flag = 0; flag < 4; ++flag) put_number_line(out, 0);
    put_number_line(out, 0);
    put_number_line(out, white);
    put_number_line(out, 1);
    put_number_line(out, white);
    put_number_line(out, 0);
    return out;
}

std::u16string settings_line(const Settings& s, int n) {
    std::u16string out;
    switch (n) {
        case 1: put_text_line(out, number_text(s.line_width)); break;
        case 2: put_text_line(out, s.footer); break;
        case 3: put_text_line(out, s.data_folder); break;
        case 4: put_text_line(out, s.font_name); break;
        case 5: put_number_line(out, s.font_size); break;
        case 6: put_text_line(out, s.font_bold); break;
        case 7: put_text_line(out, s.font_italic); break;
        case 8: put_text_line(out, s.font_underline); break;
        case 9: put_text_line(out, s.font_strike); break;
        case 10: put_number_line(out, s.fore_color); break;
        case 11: put_number_line(out, s.back_color); break;
        case 12: put_number_line(out, s.line_count_on); break;
        case 13: put_number_line(out, s.wall_color); break;
        case 14: put_number_line(out, s.cd_on); break;
    }
    return out;
}

std::u16string settings_text(const Settings& s) {
    std::u16string out;
    for (int n = 1; n <= settings_line_count; ++n) out += settings_line(s, n);
    return out;
}

std::optional<Settings> parse_settings(std::u16string_view text) {
    field_reader r(text);
    bool ok = true;
    auto text_field = [&]() -> std::u16string {
        if (!ok || r.at_end()) {
            ok = false;
            return {};
        }
        return r.read_field();
    };
    auto integer = [&]<typename T>(T& into) {
        std::u16string f = text_field();
        if (!ok) return;
        auto n = number_field<T>(f);
        if (!n) ok = false;
        else into = *n;
    };

    Settings s;
    integer(s.line_width);
    s.footer = text_field();
    s.data_folder = text_field();
    s.font_name = text_field();
    integer(s.font_size);
    s.font_bold = text_field();
    s.font_italic = text_field();
    s.font_underline = text_field();
    s.font_strike = text_field();
    integer(s.fore_color);
    integer(s.back_color);
    integer(s.line_count_on);
    integer(s.wall_color);
    integer(s.cd_on);
    if (!ok) return std::nullopt;
    return s;
}

namespace {

// The file's lines with their own line ends, so that a line kept is kept byte for byte.
std::vector<std::string_view> lines_with_ends(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (byte_line_reader reader(bytes); !reader.at_end();) lines.push_back(reader.next_line_with_end());
    return lines;
}

std::filesystem::path broken_copy_path(const std::filesystem::path& path) {
    std::filesystem::path copy = path;
    copy += ".broken";
    return copy;
}

}  // namespace

void load_settings(app_state& state) {
    const std::u16string dir = windows_dir();
    const std::filesystem::path path = settings_path(dir);
    state.settings = default_settings(dir);
    std::string bytes;
    if (read_file(path, bytes)) {
        if (auto s = parse_settings(decode_cp932(bytes))) {
            state.settings = *s;
            return;
        }
    } else if (something_at(path)) {
        // A file that is there but cannot be read (no permission, not a regular file) is the
        // user's still: it is left alone, and the defaults serve this run.
        return;
    }
    // A fresh file that cannot be written (a read-only folder) is no reason to stop: the
    // defaults serve this run. A missing file is made only where still nothing stands, so a
    // file another copy saved meanwhile is never replaced.
    const std::string fresh = encode_cp932(fresh_settings_text(dir));
    if (!something_at(path)) {
        write_new_file(path, fresh);
        return;
    }
    file_lock lock(support_lock_for(path));
    if (!lock.status()) return;
    // Read again under the lock: another copy may have written a good file meanwhile.
    std::string now;
    if (!read_file(path, now) || parse_settings(decode_cp932(now))) return;
    // The broken file's bytes are kept beside it first, so the user's settings can be recovered;
    // when even that copy cannot be written, the broken file stays as it is.
    if (!write_file_atomic(broken_copy_path(path), now)) return;
    write_file_atomic(path, fresh);
}

io_status save_settings(const app_state& state, settings_line_set lines) {
    const std::filesystem::path path = settings_path(windows_dir());
    return change_support_file(path, [&](std::string_view bytes) {
        const std::vector<std::string_view> old = lines_with_ends(bytes);
        // Over a file of all fourteen lines only the lines the command sets change; a file that
        // is missing or too short is written whole from memory. Lines after the fourteenth are
        // dropped.
        const bool whole = old.size() < static_cast<size_t>(settings_line_count);
        std::string out;
        for (int n = 1; n <= settings_line_count; ++n) {
            if (whole || lines.test(static_cast<size_t>(n))) {
                out += encode_cp932(settings_line(state.settings, n));
            } else {
                std::string_view line = old[static_cast<size_t>(n - 1)];
                out += line;
                if (!line.ends_with('\n') && !line.ends_with('\r')) out += "\r\n";
            }
        }
        return write_file_atomic(path, out);
    });
}

io_status save_settings(const app_state& state) { return save_settings(state, all_settings_lines); }

}  // namespace qv
