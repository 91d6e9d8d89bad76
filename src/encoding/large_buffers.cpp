#include "encoding/large_buffers.h"

#include <sys/mman.h>

#include <cstdint>

namespace qv {
namespace {

template <class String>
void reserve_in_large_pages(String& s, size_t size) {
    if (size <= s.capacity()) return;
    s.reserve(size);
    constexpr uintptr_t large_page = 2u << 20;
    const size_t bytes = s.capacity() * sizeof(typename String::value_type);
    if (bytes < 4 * large_page) return;
    // Only whole large pages inside the block; the advice is a hint, and its failure harmless.
    const auto start = reinterpret_cast<uintptr_t>(s.data());
    const uintptr_t from = (start + large_page - 1) & ~(large_page - 1);
    const uintptr_t to = (start + bytes) & ~(large_page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void reserve_large(std::string& s, size_t size) { reserve_in_large_pages(s, size); }
void reserve_large(std::u16string& s, size_t size) { reserve_in_large_pages(s, size); }

}  // namespace qv
