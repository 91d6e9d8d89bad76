#include "formats/settings_file.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>
#include <vector>

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "platform/file_lock.h"
#include "encoding/cp932.h"
#include "platform/support_dir.h"
#include "text/numbers.h"

namespace qv {
namespace {

constexpr colour default_wall_color = 0x19999D;
constexpr colour white = 0xFFFFFF;

template <typename T>
std::optional<T> number_field(std::u16string_view field) {
    auto n = round_half_even(leading_number(field), std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!n) return std::nullopt;
    return static_cast<T>(*n);
}

}  // namespace

namespace {

// The support folder, where a value is that folder.
struct the_folder {};
using field_value = std::variant<long, std::u16string_view, the_folder>;
using field_member = std::variant<int16_t Settings::*, colour Settings::*, std::u16string Settings::*>;

enum class line_form { text, number_as_text, number };

// One line of the file: the field it holds, how it is written, the field's default in memory
// and what a fresh file holds there (a number line or a text line).
struct settings_field {
    field_member member;
    line_form form;
    field_value default_value;
    field_value fresh;
};

const settings_field fields[settings_line_count] = {
    {&Settings::line_width, line_form::number_as_text, 60L, u"60"},
    {&Settings::footer, line_form::text, u"/POST", u"/POST"},
    {&Settings::data_folder, line_form::text, the_folder{}, the_folder{}},
    {&Settings::font_name, line_form::text, u"System", u"System"},
    {&Settings::font_size, line_form::number, 14L, u"9"},
    {&Settings::font_bold, line_form::text, u"False", 0L},
    {&Settings::font_italic, line_form::text, u"False", 0L},
    {&Settings::font_underline, line_form::text, u"False", 0L},
    {&Settings::font_strike, line_form::text, u"False", 0L},
    {&Settings::fore_color, line_form::number, 0L, 0L},
    {&Settings::back_color, line_form::number, long{white}, long{white}},
    {&Settings::line_count_on, line_form::number, 1L, 1L},
    {&Settings::wall_color, line_form::number, long{default_wall_color}, long{white}},
    {&Settings::cd_on, line_form::number, 0L, 0L},
};

}  // namespace

Settings default_settings(std::u16string_view data_folder) {
    Settings s;
    for (const settings_field& field : fields) {
        std::visit(overloaded{[&](std::u16string Settings::*m) {
                                  s.*m = std::holds_alternative<the_folder>(field.default_value)
                                             ? std::u16string(data_folder)
                                             : std::u16string(std::get<std::u16string_view>(field.default_value));
                              },
                              [&](auto m) {
                                  s.*m = static_cast<std::remove_reference_t<decltype(s.*m)>>(
                                      std::get<long>(field.default_value));
                              }},
                   field.member);
    }
    return s;
}

std::u16string fresh_settings_text(std::u16string_view data_folder) {
    std::u16string out;
    for (const settings_field& field : fields) {
        std::visit(overloaded{[&](long n) { put_number_line(out, n); },
                              [&](std::u16string_view text) { put_text_line(out, text); },
                              [&](the_folder) { put_text_line(out, data_folder); }},
                   field.fresh);
    }
    return out;
}

std::u16string settings_line(const Settings& s, int n) {
    std::u16string out;
    if (n < 1 || n > settings_line_count) return out;
    const settings_field& field = fields[n - 1];
    std::visit(overloaded{[&](std::u16string Settings::*m) { put_text_line(out, s.*m); },
                          [&](auto m) {
                              if (field.form == line_form::number_as_text) put_text_line(out, number_text(s.*m));
                              else put_number_line(out, s.*m);
                          }},
               field.member);
    return out;
}

std::u16string settings_text(const Settings& s) {
    std::u16string out;
    for (int n = 1; n <= settings_line_count; ++n) out += settings_line(s, n);
    return out;
}

std::string settings_bytes(const Settings& s) { return encode_cp932(settings_text(s)); }

std::optional<Settings> read_settings(std::string_view bytes) { return parse_settings(decode_cp932(bytes)); }

std::optional<Settings> parse_settings(std::u16string_view text) {
    field_reader r(text);
    Settings s;
    for (const settings_field& field : fields) {
        if (r.at_end()) return std::nullopt;
        const std::u16string value = r.read_field();
        const bool ok = std::visit(overloaded{[&](std::u16string Settings::*m) {
                                                  s.*m = value;
                                                  return true;
                                              },
                                              [&](auto m) {
                                                  auto n = number_field<std::remove_reference_t<decltype(s.*m)>>(value);
                                                  if (n) s.*m = *n;
                                                  return n.has_value();
                                              }},
                                   field.member);
        if (!ok) return std::nullopt;
    }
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
    // Mails start among the user's documents, never beside the support files.
    const std::u16string dir = documents_dir();
    const std::filesystem::path path = support_file(settings_file_name);
    state.settings = default_settings(dir);
    std::string bytes;
    if (read_file(path, bytes)) {
        if (auto s = read_settings(bytes)) {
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
    if (!read_file(path, now) || read_settings(now)) return;
    // The broken file's bytes are kept beside it first, so the user's settings can be recovered;
    // when even that copy cannot be written, the broken file stays as it is.
    if (!write_file_atomic(broken_copy_path(path), now)) return;
    write_file_atomic(path, fresh);
}

io_status save_settings(const app_state& state, settings_line_set lines) {
    const std::filesystem::path path = support_file(settings_file_name);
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
