// A support file that is there but cannot be read (no read permission, or no regular file) is
// the user's still: it is never written over, every change to it is refused with its name and
// the reason, and start-up neither blocks on it nor replaces it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "support/child_process.h"
#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

std::string refused_naming(const io_status& s, const std::string& file, const std::string& reason) {
    if (s) return "a change to " + file + " went through\n";
    if (s.error.find(file) == std::string::npos || s.error.find(reason) == std::string::npos)
        return "refused with \"" + s.error + "\", not naming " + file + " and " + reason + "\n";
    return {};
}

class UnreadableSupportFiles : public test::TempHome {
protected:
    std::filesystem::path file(const char* name) const { return support_folder() / name; }

    // What a copy of the program finds at start-up and when the user changes each file.
    static std::string start_and_change(const std::string& reason) {
        app_state state;
        load_settings(state);
        load_addr_book(state);
        load_hot_strings(state);
        std::string out;
        if (state.addr_book.addr_count != 0 || state.hot_strings.hot_count != 0) out += "a list was not empty\n";
        if (state.settings.font_size != 14) out += "the settings are not the defaults\n";
        out += refused_naming(append_addr_entry(state, u"NEW", u""), "quondelvane.add", reason);
        out += refused_naming(append_hot_string(state, u"new"), "quondelvane.hot", reason);
        state.settings.line_width = 72;
        out += refused_naming(save_settings(state, customize_lines), "quondelvane.ini", reason);
        return out;
    }
};

TEST_F(UnreadableSupportFiles, FilesAnOrdinaryUserMayNotReadKeepTheirBytes) {
    if (std::string why = test::why_not_as_nobody(); !why.empty()) GTEST_SKIP() << why;
    const std::string add = "\"ID1\",\"friend\"\r\n", hot = "Regards\r\n", ini = "60\r\n/POST\r\n";
    write_bytes(file("quondelvane.add"), add);
    write_bytes(file("quondelvane.hot"), hot);
    write_bytes(file("quondelvane.ini"), ini);
    test::give_to_nobody(root().string());
    // Writable but not readable, and for the settings neither.
    ::chmod(file("quondelvane.add").c_str(), 0200);
    ::chmod(file("quondelvane.hot").c_str(), 0200);
    ::chmod(file("quondelvane.ini").c_str(), 0000);

    const test::child_report report = test::run_as_nobody([] { return start_and_change("Permission denied"); });
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(read_bytes(file("quondelvane.add")), add);
    EXPECT_EQ(read_bytes(file("quondelvane.hot")), hot);
    EXPECT_EQ(read_bytes(file("quondelvane.ini")), ini);
    EXPECT_FALSE(std::filesystem::exists(file("quondelvane.ini.broken")));
}

TEST_F(UnreadableSupportFiles, FifosInPlaceOfTheFilesNeitherBlockNorAreReplaced) {
    std::filesystem::create_directories(support_folder());
    for (const char* name : {"quondelvane.add", "quondelvane.hot", "quondelvane.ini"})
        ASSERT_EQ(::mkfifo(file(name).c_str(), 0600), 0);
    const test::child_report report = test::run_in_child([] { return start_and_change("not a regular file"); }, 10);
    EXPECT_FALSE(report.timed_out);
    EXPECT_EQ(report.failure, "");
    for (const char* name : {"quondelvane.add", "quondelvane.hot", "quondelvane.ini"})
        EXPECT_EQ(std::filesystem::status(file(name)).type(), std::filesystem::file_type::fifo) << name;
}

}  // namespace
}  // namespace qv
