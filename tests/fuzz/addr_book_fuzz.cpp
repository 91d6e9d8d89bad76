// Whatever a file holds, a rewrite of the book reads back as the same book: no entry and no
// unread line is lost or changed.
#include <cstdint>
#include <string>

#include "formats/addr_book_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::AddrBook book = qv::read_addr_book({reinterpret_cast<const char*>(data), size});
    FUZZ_CHECK(book.addr_count >= 0 && book.addr_count <= qv::max_addr_entries);
    qv::AddrBook again = qv::read_addr_book(qv::addr_book_bytes(book));
    FUZZ_CHECK(again.addr_count == book.addr_count);
    for (int k = 1; k <= book.addr_count; ++k) {
        FUZZ_CHECK(again.addr_id[k] == book.addr_id[k]);
        FUZZ_CHECK(again.addr_rel[k] == book.addr_rel[k]);
    }
    FUZZ_CHECK(again.unread_lines == book.unread_lines);
    return 0;
}
