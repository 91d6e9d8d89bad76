#include "formats/conf_file.h"

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "platform/support_dir.h"

namespace qv {
namespace {

constexpr std::string_view width_guide_key = "width_guide";
constexpr std::string_view line_rules_key = "line_rules";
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

io_status save_switch(std::string_view key, bool on) {
    const std::filesystem::path path = conf_path();
    return change_support_file(path, [&](const std::string& bytes) {
        return write_file_atomic(path, with_conf_value(bytes, key, on ? "1" : "0"));
    });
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

ProgramConf read_conf(std::string_view bytes) {
    ProgramConf conf;
    read_switch(bytes, width_guide_key, conf.width_guide);
    read_switch(bytes, line_rules_key, conf.line_rules);
    return conf;
}

void load_conf(app_state& state) {
    std::string bytes;
    state.conf = read_file(conf_path(), bytes) ? read_conf(bytes) : ProgramConf{};
}

io_status save_width_guide(app_state& state, bool on) {
    state.conf.width_guide = on;
    return save_switch(width_guide_key, on);
}

io_status save_line_rules(app_state& state, bool on) {
    state.conf.line_rules = on;
    return save_switch(line_rules_key, on);
}

}  // namespace qv
