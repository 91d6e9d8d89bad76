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

// Every change is made over the file as it is now, under the support folder's lock, and the
// book then holds what the file holds (also when the change is refused or fails), so that
// entries another writer added or removed meanwhile are neither lost nor brought back. A file
// that exists but cannot be read refuses every change and keeps its bytes.

// Adds the entry at the end of the file, and so of the book. Refused (nothing changed) when the
// book is full or when the record format cannot carry the texts faithfully.
io_status append_addr_entry(AddrBook& book, const std::filesystem::path& path, std::u16string_view id,
                            std::u16string_view rel);
io_status append_addr_entry(app_state& state, std::u16string_view id, std::u16string_view rel);

// Removes the entry that stands at k (1-based) in the book, found in the file by its ID and
// relationship, and rewrites the file; refused when the file no longer holds that entry.
io_status remove_addr_entry(AddrBook& book, const std::filesystem::path& path, int k);
io_status remove_addr_entry(app_state& state, int k);

// The file's bytes for the book as it stands, unread lines last.
std::string addr_book_bytes(const AddrBook& book);

}  // namespace qv
