#pragma once
// The address book file "quondelvane.add": one record line ("ID","relationship") per entry.
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/app_state.h"

namespace qv {

inline constexpr std::u16string_view addr_book_file_name = u"quondelvane.add";

// The book that the file's bytes hold: the well-formed records (up to 512) in file order. Lines
// that cannot be read as a record, and records beyond the 512th, are kept unread, byte for byte.
AddrBook read_addr_book(std::string_view bytes);

// Loads the well-formed records (up to 512) in file order. Lines that cannot be read as a
// record, and records beyond the 512th, are kept unread, byte for byte, for later rewrites.
// A missing file is created empty; an existing one is never changed here.
void load_addr_book(AddrBook& book, const std::filesystem::path& path);
void load_addr_book(app_state& state);

// Adds the entry at the end of the book and of the file. Refused (nothing changed) when the
// book is full or when the record format cannot carry the texts faithfully.
io_status append_addr_entry(AddrBook& book, const std::filesystem::path& path, std::u16string_view id,
                            std::u16string_view rel);
io_status append_addr_entry(app_state& state, std::u16string_view id, std::u16string_view rel);

// Removes entry k (1-based) and rewrites the file. When the rewrite fails the book keeps the
// entry, so the book and the file still agree.
io_status remove_addr_entry(AddrBook& book, const std::filesystem::path& path, int k);
io_status remove_addr_entry(app_state& state, int k);

// The file's bytes for the book as it stands, unread lines last.
std::string addr_book_bytes(const AddrBook& book);

}  // namespace qv
