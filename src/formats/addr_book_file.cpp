/*
 * Turns the address book's bytes into an AddrBook and back, and makes each change over the bytes
 * the file holds at that moment. Entries stand in slots 1 to addr_count of two parallel arrays,
 * while lines that give no usable record wait in unread_lines. Adding and removing run inside
 * change_support_file: its callback parses the bytes afresh, builds a changed copy, writes it, and
 * then gives the caller's book the copy or, after a failure, the fresh reading. The app_state
 * overloads only supply the book and its path.
 */
#include "formats/addr_book_file.h"

#include "formats/file_statements.h"
#include "formats/support_change.h"
#include "encoding/cp932.h"
#include "platform/support_dir.h"

namespace qv {
namespace {

std::filesystem::path book_path() { return support_file(addr_book_file_name); }

std::u16string record_text(std::u16string_view id, std::u16string_view rel) {
    std::u16string line;
    put_record_line(line, {id, rel});
    return line;
}

// Why the record format cannot carry this value so that it reads back the same; empty when it can.
std::string value_problem(std::u16string_view value) {
    for (char16_t c : value) {
        // put_record_line does not escape quotes: a"b would be written as "a"b", and read_field
        // would give back only a.
        if (c == u'"') return "An ID or relationship cannot hold a double quote.";
        // A line break would make byte_lines cut one record into two lines.
        if (c == u'\r' || c == u'\n') return "An ID or relationship cannot hold a line break.";
    }
    if (!fits_cp932(value)) return "An ID or relationship cannot hold a character that code page 932 lacks.";
    return {};
}

}  // namespace

AddrBook read_addr_book(std::string_view bytes) {
    AddrBook book;
    for (std::string_view raw : byte_lines(bytes)) {
        // Once the book is full, every further line takes the nullopt path to unread_lines, so the
        // index below never passes max_addr_entries.
        std::optional<std::u16string> line = book.addr_count < max_addr_entries ? decode_cp932_strict(raw) : std::nullopt;
        // A blank line counts as one field and a line with a third value as three, so both are
        // kept unread.
        if (line && count_fields(*line) == 2) {
            std::u16string text = *line + u"\r\n";
            field_reader r(text);
            std::u16string id = r.read_field();
            std::u16string rel = r.read_field();
            // A value a rewrite could not carry (an unquoted field may hold a double quote)
            // leaves its line unread, so the rewrite keeps it as it was.
            if (value_problem(id).empty() && value_problem(rel).empty()) {
                ++book.addr_count;
                book.addr_id[book.addr_count] = std::move(id);
                book.addr_rel[book.addr_count] = std::move(rel);
                continue;
            }
        }
        book.unread_lines.emplace_back(raw);
    }
    return book;
}

void load_addr_book(AddrBook& book, const std::filesystem::path& path) {
    book = load_support_file(path, when_missing::created_empty, read_addr_book);
}

void load_addr_book(app_state& state) { load_addr_book(state.addr_book, book_path()); }

std::string addr_book_bytes(const AddrBook& book) {
    std::u16string text;
    // Records come out quoted and together, so a rewrite can change the layout: a record, an
    // unread line and a record become two records followed by the unread line.
    for (int k = 1; k <= book.addr_count; ++k) put_record_line(text, {book.addr_id[k], book.addr_rel[k]});
    std::string bytes = encode_cp932(text);
    put_unread_lines(bytes, book.unread_lines);
    return bytes;
}

io_status append_addr_entry(AddrBook& book, const std::filesystem::path& path, std::u16string_view id,
                            std::u16string_view rel) {
    // Both texts are tested before the file is touched, so a refusal here leaves the book in
    // memory as it was.
    for (std::u16string_view value : {id, rel})
        if (std::string why = value_problem(value); !why.empty()) return io_status::failure(why);
    return change_support_file(path, [&](std::string_view bytes) {
        AddrBook now = read_addr_book(bytes);
        if (now.addr_count >= max_addr_entries) {
            book = std::move(now);
            return io_status::failure("The address book is full (512 IDs).");
        }
        // The reading in now stays whole beside the grown copy, because a failed write must leave
        // the book with what was read from the file.
        AddrBook grown = now;
        ++grown.addr_count;
        grown.addr_id[grown.addr_count] = id;
        grown.addr_rel[grown.addr_count] = rel;
        // Unread lines stay at the end of the file, so with any of them the file is rewritten.
        io_status written = now.unread_lines.empty() ? append_line(path, encode_cp932(record_text(id, rel)))
                                                     : write_file_atomic(path, addr_book_bytes(grown));
        book = written ? std::move(grown) : std::move(now);
        return written;
    });
}

io_status append_addr_entry(app_state& state, std::u16string_view id, std::u16string_view rel) {
    return append_addr_entry(state.addr_book, book_path(), id, rel);
}

io_status remove_addr_entry(AddrBook& book, const std::filesystem::path& path, int k) {
    if (k < 1 || k > book.addr_count) return io_status::failure("No such entry in the address book.");
    // The entry is known by its two texts from here on, since k counts in the book in memory and
    // the file may have changed since that was loaded.
    const std::u16string id = book.addr_id[k], rel = book.addr_rel[k];
    return change_support_file(path, [&](std::string_view bytes) {
        AddrBook now = read_addr_book(bytes);
        // Adding does not refuse duplicates, so the texts alone may fit several entries; the
        // position and both lists are passed too. Entries start at 1, which leaves 0 free to mean
        // not found.
        const int j = picked_in_file(
            k, book.addr_count, [&](int i) { return book.addr_id[i] == id && book.addr_rel[i] == rel; },
            now.addr_count, [&](int i) { return now.addr_id[i] == id && now.addr_rel[i] == rel; });
        if (j == 0) {
            book = std::move(now);
            return io_status::failure("This entry is no longer in the address book.");
        }
        AddrBook shrunk = now;
        // Closes the gap by moving later entries down. With three entries and j = 2, slot 2 takes
        // slot 3, slot 3 is cleared and the count becomes 2. When j is the last entry, nothing
        // moves.
        for (int i = j; i < shrunk.addr_count; ++i) {
            shrunk.addr_id[i] = std::move(shrunk.addr_id[i + 1]);
            shrunk.addr_rel[i] = std::move(shrunk.addr_rel[i + 1]);
        }
        // The last slot must be cleared before the count drops, as the old count is its index.
        shrunk.addr_id[shrunk.addr_count].clear();
        shrunk.addr_rel[shrunk.addr_count].clear();
        --shrunk.addr_count;
        io_status written = write_file_atomic(path, addr_book_bytes(shrunk));
        book = written ? std::move(shrunk) : std::move(now);
        return written;
    });
}

io_status remove_addr_entry(app_state& state, int k) { return remove_addr_entry(state.addr_book, book_path(), k); }

}  // namespace qv
