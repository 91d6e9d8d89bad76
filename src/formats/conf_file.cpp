/*
 * Reads options out of "key=value" lines and changes them by splicing new values into the file's
 * bytes. find_key gives a value's place as byte offsets, from which conf_value cuts the value and
 * with_conf_value replaces it. The conf_fields table ties each key to a member pointer of
 * ProgramConf, and std::visit picks the text form by the kind of member. A save runs through
 * change_conf, which parses the current bytes, applies the change, writes the result and parses
 * that again into state.conf.
 */
#include "formats/conf_file.h"

#include <charconv>

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "platform/support_dir.h"

namespace qv {
namespace {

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
    // A byte order mark is stepped over, or it would count as part of the first line's key and
    // that key would never match.
    byte_line_reader reader(bytes, bytes.starts_with(utf8_bom) ? utf8_bom.size() : 0);
    while (!reader.at_end()) {
        const std::string_view line = reader.next_line();
        const size_t equals = line.find('=');
        // The first equals sign divides the line, so "a=b=c" gives key a the value "b=c". The
        // whole left side must match, so "# a=1" does not hold the key a.
        if (equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key) {
            const std::string_view value = trimmed(line.substr(equals + 1));
            const size_t end = static_cast<size_t>(line.data() - bytes.data()) + line.size();
            // trimmed gives a view without a data pointer for a blank value, so no offset can be
            // taken from it; the line's end serves instead, and a new value goes in there.
            const size_t begin = value.empty() ? end : static_cast<size_t>(value.data() - bytes.data());
            // The offsets count from the start of bytes, the end being one past the value: "a =
            // 12" gives 4 and 6.
            return key_line{begin, begin + value.size()};
        }
    }
    return std::nullopt;
}

std::filesystem::path conf_path() { return support_file(conf_file_name); }

}  // namespace

std::optional<std::string_view> conf_value(std::string_view bytes, std::string_view key) {
    const std::optional<key_line> line = find_key(bytes, key);
    if (!line) return std::nullopt;
    // The result is a view into bytes and lives no longer than they do. A key with nothing after
    // its equals sign gives an empty view, not nullopt.
    return bytes.substr(line->value_begin, line->value_end - line->value_begin);
}

std::string with_conf_value(std::string_view bytes, std::string_view key, std::string_view value) {
    std::string out;
    if (const std::optional<key_line> line = find_key(bytes, key)) {
        // Only the value is exchanged, so blanks around it stay: "a = 12" with the value 5 becomes
        // "a = 5".
        out.append(bytes.substr(0, line->value_begin));
        out.append(value);
        out.append(bytes.substr(line->value_end));
        return out;
    }
    out.append(bytes);
    // An unfinished last line is closed first, or the new key would run on from its value: "a=1"
    // with b and 2 becomes "a=1", LF, "b=2", LF. An empty file gets no blank line in front.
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
        // from_chars takes a minus sign but no leading blank or plus, so "-8,0,800,600" is read
        // and "8, 0,800,600" is refused. A number too large for int is refused through ec.
        const auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    // All the text must be used up, so a fifth number or a trailing character refuses the whole
    // place.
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
    for (const conf_field& field : conf_fields) {
        const std::optional<std::string_view> value = conf_value(bytes, field.key);
        if (!value) continue;
        // A switch is assigned only for the two texts it knows, whereas a place is assigned in
        // either case: one that read_place refuses leaves the field empty.
        std::visit(overloaded{[&](conf_switch m) {
                                  // Anything but "1" or "0" leaves the default.
                                  if (*value == "0") conf.*m = false;
                                  if (*value == "1") conf.*m = true;
                              },
                              [&](std::optional<WindowPlace> ProgramConf::*m) { conf.*m = read_place(*value); }},
                   field.member);
    }
    return conf;
}

namespace {

// What the field's line holds for `conf`; nothing when `conf` has no value for it.
std::optional<std::string> field_text(const ProgramConf& conf, const conf_member& member) {
    return std::visit(overloaded{[&](conf_switch m) -> std::optional<std::string> { return conf.*m ? "1" : "0"; },
                                 [&](std::optional<WindowPlace> ProgramConf::*m) -> std::optional<std::string> {
                                     if (!(conf.*m)) return std::nullopt;
                                     return place_text(*(conf.*m));
                                 }},
                      member);
}

// Finds the key by comparing member pointers, so a member passed to conf_bytes must stand in
// conf_fields to have a key.
std::string_view key_of(const conf_member& member) {
    for (const conf_field& field : conf_fields)
        if (field.member == member) return field.key;
    return {};
}

// Applies `change` to the file's options as they are now and writes the lines of `keys`; memory
// then holds what the file was written to hold, or, when it could not be, memory's own options
// with the change, for this run.
template <class Change>
io_status change_conf(app_state& state, std::initializer_list<conf_member> keys, Change change) {
    const std::filesystem::path path = conf_path();
    io_status written = change_support_file(path, [&](const std::string& bytes) {
        ProgramConf conf = read_conf(bytes);
        // The change can run twice, here on the file's options and below on those in memory, so it
        // must give the same result each time and use up nothing it captured.
        change(conf);
        const std::string out = conf_bytes(bytes, conf, keys);
        io_status status = write_file_atomic(path, out);
        // Memory is filled from the bytes just written, not from conf, so a field changed but not
        // named in keys would not show up in memory either.
        if (status) state.conf = read_conf(out);
        return status;
    });
    // This also covers a failure before the callback ran, for instance when the file could not be
    // read.
    if (!written) change(state.conf);
    return written;
}

}  // namespace

std::string conf_bytes(std::string_view now, const ProgramConf& conf, std::initializer_list<conf_member> fields) {
    std::string out(now);
    // Each replacement searches the result of the one before, because a value of another length
    // shifts the offsets behind it.
    for (const conf_member& member : fields)
        if (const std::optional<std::string> text = field_text(conf, member)) out = with_conf_value(out, key_of(member), *text);
    return out;
}

void load_conf(app_state& state) { state.conf = load_support_file(conf_path(), when_missing::not_created, read_conf); }

io_status save_conf_switch(app_state& state, conf_switch which, bool on) {
    return change_conf(state, {which}, [which, on](ProgramConf& conf) { conf.*which = on; });
}

io_status save_frame_place(app_state& state, const WindowPlace& place, bool frame_maximized, bool mails_maximized) {
    // The three keys go out in one write, so the place and its flags cannot be saved apart. The
    // list must name every member that the lambda sets.
    return change_conf(state, {&ProgramConf::frame_place, &ProgramConf::frame_maximized, &ProgramConf::mails_maximized},
                       [&](ProgramConf& conf) {
                           conf.frame_place = place;
                           conf.frame_maximized = frame_maximized;
                           conf.mails_maximized = mails_maximized;
                       });
}

}  // namespace qv
