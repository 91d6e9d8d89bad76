/*
 * Keeps a bounded list of strings in step with a support file. Bytes are parsed line by line into
 * a store, and lines that cannot be taken are held aside as raw bytes. Adding and removing both
 * parse the file afresh inside change_support_file, write the result, and then replace the
 * caller's store. Both hand on whole_this_run, so a text added in this run stays one entry through
 * later changes.
 */
#include "formats/hot_strings_file.h"

#include <algorithm>
#include <vector>

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "encoding/cp932.h"
#include "platform/support_dir.h"
#include "text/crlf.h"

namespace qv {
namespace {

std::filesystem::path store_path() { return support_file(hot_strings_file_name); }

// The line comes without its line end, which is put back so that the field reader meets it as it
// stands in a file. A line holding a,b gives two fields.
std::vector<std::u16string> fields_of_line(std::u16string_view line) {
    std::u16string text(line);
    text += crlf;
    field_reader r(text);
    std::vector<std::u16string> fields;
    while (!r.at_end()) fields.push_back(r.read_field());
    return fields;
}

}  // namespace

HotStrings read_hot_strings(std::string_view bytes, const std::vector<std::u16string>& whole_this_run) {
    HotStrings store;
    store.whole_this_run = whole_this_run;
    bool full = false;
    for (std::string_view raw : byte_lines(bytes)) {
        // Once the store is full, nothing more is decoded, so every later line falls through to
        // the unread ones, as does a line that is not valid code page 932.
        std::optional<std::u16string> line = full ? std::nullopt : decode_cp932_strict(raw);
        if (line) {
            std::vector<std::u16string> fields;
            if (std::find(whole_this_run.begin(), whole_this_run.end(), *line) != whole_this_run.end())
                fields.push_back(*line);
            else
                fields = fields_of_line(*line);
            // A line is taken whole or not at all: with 511 entries held, a line of two fields
            // would make 513, so it stays unread.
            if (store.hot_count + fields.size() <= max_hot_strings) {
                // Entries are numbered from 1, hence the increment before the index.
                for (std::u16string& f : fields) store.hot_text[++store.hot_count] = std::move(f);
                continue;
            }
            full = true;  // later lines must not overtake this one
        }
        store.unread_lines.emplace_back(raw);
    }
    return store;
}

void load_hot_strings(HotStrings& store, const std::filesystem::path& path) {
    // No whole_this_run is passed, so after a load every line is split into its fields again.
    store = load_support_file(path, when_missing::created_empty,
                              [](std::string_view bytes) { return read_hot_strings(bytes); });
}

void load_hot_strings(app_state& state) { load_hot_strings(state.hot_strings, store_path()); }

// Unread lines go after all entries, so one that stood between entries moves to the end when the
// file is rewritten.
std::string hot_strings_bytes(const HotStrings& store) {
    std::u16string text;
    for (int k = 1; k <= store.hot_count; ++k) put_text_line(text, store.hot_text[k]);
    std::string bytes = encode_cp932(text);
    put_unread_lines(bytes, store.unread_lines);
    return bytes;
}

io_status append_hot_string(HotStrings& store, const std::filesystem::path& path, std::u16string_view text) {
    if (text.find_first_of(u"\r\n") != std::u16string_view::npos)
        return io_status::failure("A fixed string cannot hold a line break.");
    // The file is code page 932: a character it lacks would come back as "?" at the next start.
    if (!fits_cp932(text)) return io_status::failure("A fixed string cannot hold a character that code page 932 lacks.");
    return change_support_file(path, [&](std::string_view bytes) {
        // The limit is checked against the file as it is now, not against the caller's store,
        // which may be out of date.
        HotStrings now = read_hot_strings(bytes, store.whole_this_run);
        if (now.hot_count >= max_hot_strings) {
            store = std::move(now);
            return io_status::failure("The list of fixed strings is full (512).");
        }
        std::u16string line;
        put_text_line(line, text);
        const std::string encoded = encode_cp932(line);
        // Unread lines stay at the end of the file, so with any of them the file is rewritten.
        std::string after;
        io_status written;
        // Here a plain append is enough; `after` builds the same content in memory, so the store
        // can be read from it without opening the file again.
        if (now.unread_lines.empty()) {
            after = bytes;
            if (!after.empty() && after.back() != '\n' && after.back() != '\r') after += "\r\n";
            after += encoded;
            written = append_line(path, encoded);
        } else {
            // A copy is extended, because `now` must stay as read for the case where the write
            // fails.
            HotStrings grown = now;
            grown.hot_text[++grown.hot_count] = text;
            after = hot_strings_bytes(grown);
            written = write_file_atomic(path, after);
        }
        if (!written) {
            store = std::move(now);
            return written;
        }
        // The store holds what the file now reads as, except that a text signed up in this run
        // stays one entry until the program ends, even where its line reads as other fields.
        std::vector<std::u16string> whole = store.whole_this_run;
        // Only a text that reads back differently needs listing: a,b splits in two and is listed,
        // while ab is not.
        if (fields_of_line(text) != std::vector<std::u16string>{std::u16string(text)}) whole.emplace_back(text);
        store = read_hot_strings(after, whole);
        return written;
    });
}

io_status append_hot_string(app_state& state, std::u16string_view text) {
    return append_hot_string(state.hot_strings, store_path(), text);
}

io_status remove_hot_string(HotStrings& store, const std::filesystem::path& path, int k) {
    if (k < 1 || k > store.hot_count) return io_status::failure("No such fixed string.");
    const std::u16string text = store.hot_text[k];
    return change_support_file(path, [&](std::string_view bytes) {
        HotStrings now = read_hot_strings(bytes, store.whole_this_run);
        // k counts in the store as last read, and the file may have changed since, so the entry's
        // position there is worked out from its text; 0 means that it was not found.
        const int j = picked_in_file(
            k, store.hot_count, [&](int i) { return store.hot_text[i] == text; }, now.hot_count,
            [&](int i) { return now.hot_text[i] == text; });
        if (j == 0) {
            store = std::move(now);
            return io_status::failure("This fixed string is no longer in the file.");
        }
        HotStrings shrunk = now;
        // With four entries and j at 2, entries 3 and 4 move down to 2 and 3, then slot 4 is
        // cleared and the count becomes 3.
        for (int i = j; i < shrunk.hot_count; ++i) shrunk.hot_text[i] = std::move(shrunk.hot_text[i + 1]);
        shrunk.hot_text[shrunk.hot_count--].clear();
        const std::string written_bytes = hot_strings_bytes(shrunk);
        io_status written = write_file_atomic(path, written_bytes);
        // A failed write leaves the store with the entries just read, the picked one still among
        // them.
        store = written ? read_hot_strings(written_bytes, store.whole_this_run) : std::move(now);
        return written;
    });
}

io_status remove_hot_string(app_state& state, int k) { return remove_hot_string(state.hot_strings, store_path(), k); }

}  // namespace qv
