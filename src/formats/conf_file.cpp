#include "formats/conf_file.h"

#include <charconv>

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "platform/support_dir.h"

namespace qv {
namespace {

constexpr std::string_view width_guide_key = "width_guide";
constexpr std::string_view frame_place_key = "frame_geometry";
constexpr std::string_view frame_maximized_key = "frame_maximized";
constexpr std::string_view mails_maximized_key = "mail_maximized";
constexpr std::string_view line_rules_key = "line_rules";
constexpr std::string_view splash_key = "splash";
constexpr std::string_view machine_marks_key = "machine_marks";
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// One line of the file: where its value starts and ends in the bytes, when it holds the key.
struct key_line {
    size_t value_begin = 0, value_end = 0;
};

std::optional<key_line> find_key(std::string_view bytes, std::string_view key) {
    byte_line_reader reader(bytes, bytes.starts_with(utf8_bom) ? utf8_bom.size() : 0);
    while (!reader.at_end()) {
        const std::string_view line = reader.next_line();
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key) {
            const std::string_view value = trimmed(line.substr(equals + 1));
            const size_t end = static_cast<size_t>(line.data() - bytes.data()) + line.size();
            const size_t begin = value.empty() ? end : static_cast<size_t>(value.data() - bytes.data());
            return key_line{begin, begin + value.size()};
        }
    }
    return std::nullopt;
}

std::filesystem::path conf_path() { return support_file(conf_file_name); }

// A switch of "1" or "0": anything else leaves what `value` held.
void read_switch(std::string_view bytes, std::string_view key, bool& value) {
    const std::optional<std::string_view> v = conf_value(bytes, key);
    if (v == "0") value = false;
    if (v == "1") value = true;
}

}  // namespace

std::optional<std::string_view> conf_value(std::string_view bytes, std::string_view key) {
    const std::optional<key_line> line = find_key(bytes, key);
    if (!line) return std::nullopt;
    return bytes.substr(line->value_begin, line->value_end - line->value_begin);
}

std::string with_conf_value(std::string_view bytes, std::string_view key, std::string_view value) {
    std::string out;
    if (const std::optional<key_line> line = find_key(bytes, key)) {
        out.append(bytes.substr(0, line->value_begin));
        out.append(value);
        out.append(bytes.substr(line->value_end));
        return out;
    }
    out.append(bytes);
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += '\n';
    out.append(key);
    out += '=';
    out.append(value);
    out += '\n';
    return out;
}

namespace {

// "left,top,width,height" in whole pixels, the size above zero.
std::optional<WindowPlace> read_place(std::string_view text) {
    int values[4];
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
        const auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    if (p != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return WindowPlace{values[0], values[1], values[2], values[3]};
}

std::string place_text(const WindowPlace& place) {
    return std::to_string(place.left) + ',' + std::to_string(place.top) + ',' + std::to_string(place.width) + ',' +
           std::to_string(place.height);
}

}  // namespace

ProgramConf read_conf(std::string_view bytes) {
    ProgramConf conf;
    read_switch(bytes, width_guide_key, conf.width_guide);
    if (const std::optional<std::string_view> place = conf_value(bytes, frame_place_key))
        conf.frame_place = read_place(*place);
    read_switch(bytes, frame_maximized_key, conf.frame_maximized);
    read_switch(bytes, mails_maximized_key, conf.mails_maximized);
    read_switch(bytes, line_rules_key, conf.line_rules);
    read_switch(bytes, splash_key, conf.splash);
    read_switch(bytes, machine_marks_key, conf.machine_marks);
    return conf;
}

namespace {

std::string_view key_name(conf_key key) {
    switch (key) {
        case conf_key::width_guide: return width_guide_key;
        case conf_key::frame_place: return frame_place_key;
        case conf_key::frame_maximized: return frame_maximized_key;
        case conf_key::mails_maximized: return mails_maximized_key;
        case conf_key::line_rules: return line_rules_key;
        case conf_key::splash: return splash_key;
        case conf_key::machine_marks: return machine_marks_key;
    }
    return {};
}

std::string_view switch_text(bool on) { return on ? "1" : "0"; }

// What the key's line holds for `conf`; nothing when `conf` has no value for it.
std::optional<std::string> key_text(const ProgramConf& conf, conf_key key) {
    switch (key) {
        case conf_key::width_guide: return std::string(switch_text(conf.width_guide));
        case conf_key::frame_place:
            if (!conf.frame_place) return std::nullopt;
            return place_text(*conf.frame_place);
        case conf_key::frame_maximized: return std::string(switch_text(conf.frame_maximized));
        case conf_key::mails_maximized: return std::string(switch_text(conf.mails_maximized));
        case conf_key::line_rules: return std::string(switch_text(conf.line_rules));
        case conf_key::splash: return std::string(switch_text(conf.splash));
        case conf_key::machine_marks: return std::string(switch_text(conf.machine_marks));
    }
    return std::nullopt;
}

// Applies `change` to the file's options as they are now and writes the lines of `keys`; memory
// then holds what the file was written to hold, or, when it could not be, memory's own options
// with the change, for this run.
template <class Change>
io_status change_conf(app_state& state, std::initializer_list<conf_key> keys, Change change) {
    const std::filesystem::path path = conf_path();
    io_status written = change_support_file(path, [&](const std::string& bytes) {
        ProgramConf conf = read_conf(bytes);
        change(conf);
        const std::string out = conf_bytes(bytes, conf, keys);
        io_status status = write_file_atomic(path, out);
        if (status) state.conf = read_conf(out);
        return status;
    });
    if (!written) change(state.conf);
    return written;
}

}  // namespace

std::string conf_bytes(std::string_view now, const ProgramConf& conf, std::initializer_list<conf_key> keys) {
    std::string out(now);
    for (conf_key key : keys)
        if (const std::optional<std::string> text = key_text(conf, key)) out = with_conf_value(out, key_name(key), *text);
    return out;
}

void load_conf(app_state& state) { state.conf = load_support_file(conf_path(), when_missing::not_created, read_conf); }

io_status save_width_guide(app_state& state, bool on) {
    return change_conf(state, {conf_key::width_guide}, [on](ProgramConf& conf) { conf.width_guide = on; });
}

io_status save_line_rules(app_state& state, bool on) {
    return change_conf(state, {conf_key::line_rules}, [on](ProgramConf& conf) { conf.line_rules = on; });
}

io_status save_splash(app_state& state, bool on) {
    return change_conf(state, {conf_key::splash}, [on](ProgramConf& conf) { conf.splash = on; });
}

io_status save_machine_marks(app_state& state, bool on) {
    return change_conf(state, {conf_key::machine_marks}, [on](ProgramConf& conf) { conf.machine_marks = on; });
}

io_status save_frame_place(app_state& state, const WindowPlace& place, bool frame_maximized, bool mails_maximized) {
    return change_conf(state, {conf_key::frame_place, conf_key::frame_maximized, conf_key::mails_maximized},
                       [&](ProgramConf& conf) {
                           conf.frame_place = place;
                           conf.frame_maximized = frame_maximized;
                           conf.mails_maximized = mails_maximized;
                       });
}

}  // namespace qv
