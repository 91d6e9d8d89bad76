#include "formats/settings_file.h"

#include <cstdint>
#include <limits>

#include "formats/file_statements.h"
#include "platform/cp932.h"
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

std::u16string settings_text(const Settings& s) {
    std::u16string out;
    put_text_line(out, number_text(s.line_width));
    put_text_line(out, s.footer);
    put_text_line(out, s.data_folder);
    put_text_line(out, s.font_name);
    put_number_line(out, s.font_size);
    put_text_line(out, s.font_bold);
    put_text_line(out, s.font_italic);
    put_text_line(out, s.font_underline);
    put_text_line(out, s.font_strike);
    put_number_line(out, s.fore_color);
    put_number_line(out, s.back_color);
    put_number_line(out, s.line_count_on);
    put_number_line(out, s.wall_color);
    put_number_line(out, s.cd_on);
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

void load_settings(app_state& state) {
    const std::u16string dir = windows_dir();
    const std::filesystem::path path = settings_path(dir);
    std::string bytes;
    if (read_file(path, bytes)) {
        if (auto s = parse_settings(decode_cp932(bytes))) {
            state.settings = *s;
            return;
        }
    }
    // A fresh file that cannot be written (a read-only folder) is no reason to stop: the
    // defaults serve this run.
    write_file_atomic(path, encode_cp932(fresh_settings_text(dir)));
    state.settings = default_settings(dir);
}

io_status save_settings(const app_state& state) {
    return write_file_atomic(settings_path(windows_dir()), encode_cp932(settings_text(state.settings)));
}

}  // namespace qv
