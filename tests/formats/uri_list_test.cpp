#include "formats/uri_list.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using paths = std::vector<std::string>;

TEST(UriList, NamesTheFilesOfThisMachineInItsOrder) {
    struct Case {
        const char* list;
        paths files;
    } table[] = {
        {"file:///home/u/mail.txt\r\n", {"/home/u/mail.txt"}},
        {"file:///a.txt\r\nfile:///b.txt", {"/a.txt", "/b.txt"}},  // the last line end may be missing
        {"file:///a.txt\nfile:///b.txt\n", {"/a.txt", "/b.txt"}},   // LF alone, as some programs send it
        {"# a comment\r\nfile:///a.txt\r\n\r\n", {"/a.txt"}},
        {"file://localhost/a.txt\r\nfile://HOST/b.txt\r\nfile://other/c.txt\r\n", {"/a.txt", "/b.txt"}},
        {"FILE:/a.txt\r\n", {"/a.txt"}},
        {"https://example.org/a.txt\r\nfile:///b.txt\r\n", {"/b.txt"}},
        {"file:///my%20mail.txt\r\n", {"/my mail.txt"}},
        // Bytes that are no UTF-8 stay the bytes they are.
        {"file:///m%FF%e3%83%a1.txt\r\n", {"/m\xFF\xE3\x83\xA1.txt"}},
        {"file:///a%23b.txt?x#y\r\n", {"/a#b.txt"}},
        // Escapes that are broken, or stand for a NUL, name no file.
        {"file:///a%2.txt\r\nfile:///a%zz\r\nfile:///a%00b\r\nfile:///c%4\r\n", {}},
        {"file:relative.txt\r\nfile://hostonly\r\nmail.txt\r\n/tmp/plain.txt\r\n", {}},
        {"", {}},
    };
    for (const Case& c : table) EXPECT_EQ(local_files_of_uri_list(c.list, "host"), c.files) << c.list;
}

}  // namespace
}  // namespace qv
