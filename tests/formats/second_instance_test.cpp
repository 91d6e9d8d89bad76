// Two copies of the program over one support folder, each a process with its own memory: every
// change is made over the file as it is now, so neither loses what the other did.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/addr_book_file.h"
#include "formats/file_statements.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "support/child_process.h"
#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

std::string hot_list(const HotStrings& s) {
    std::string out;
    for (int k = 1; k <= s.hot_count; ++k) out += (k > 1 ? "," : "") + std::string(s.hot_text[k].begin(), s.hot_text[k].end());
    return out;
}

std::string id_list(const AddrBook& b) {
    std::string out;
    for (int k = 1; k <= b.addr_count; ++k) out += (k > 1 ? "," : "") + std::string(b.addr_id[k].begin(), b.addr_id[k].end());
    return out;
}

int hot_position(const HotStrings& s, std::u16string_view text) {
    for (int k = 1; k <= s.hot_count; ++k)
        if (s.hot_text[k] == text) return k;
    return 0;
}

std::string outcome(const io_status& s) { return s ? "ok" : "refused"; }

class SecondInstance : public test::TempHome {
protected:
    std::filesystem::path hot() const { return support_folder() / "quondelvane.hot"; }
    std::filesystem::path add() const { return support_folder() / "quondelvane.add"; }
    std::filesystem::path ini() const { return support_folder() / "quondelvane.ini"; }
};

// Each copy runs the same steps on its own memory; the test says which copy runs which.
enum step : size_t { load, sign_up_a, sign_up_b, delete_old, delete_from_a, list, register_a, register_b,
                     delete_id_old, delete_id_a, ids };

std::string run_step(app_state& state, size_t s) {
    switch (s) {
        case load: load_hot_strings(state); load_addr_book(state); return hot_list(state.hot_strings);
        case sign_up_a: return outcome(append_hot_string(state, u"fromA"));
        case sign_up_b: return outcome(append_hot_string(state, u"fromB"));
        case delete_old: return outcome(remove_hot_string(state, hot_position(state.hot_strings, u"old")));
        case delete_from_a: return outcome(remove_hot_string(state, hot_position(state.hot_strings, u"fromA")));
        case list: return hot_list(state.hot_strings);
        case register_a: return outcome(append_addr_entry(state, u"IDA", u"a"));
        case register_b: return outcome(append_addr_entry(state, u"IDB", u"b"));
        case delete_id_old: return outcome(remove_addr_entry(state, 1));
        case delete_id_a: {
            for (int k = 1; k <= state.addr_book.addr_count; ++k)
                if (state.addr_book.addr_id[k] == u"IDA") return outcome(remove_addr_entry(state, k));
            return "IDA not in memory";
        }
        case ids: return id_list(state.addr_book);
    }
    return "no such step";
}

TEST_F(SecondInstance, NeitherCopyLosesOrBringsBackTheOthersEntries) {
    write_bytes(hot(), "old\r\n");
    write_bytes(add(), "\"OLD\",\"o\"\r\n");
    app_state memory_a, memory_b;
    test::instance_process a([&](size_t s) { return run_step(memory_a, s); });
    test::instance_process b([&](size_t s) { return run_step(memory_b, s); });
    EXPECT_EQ(a.run(load), "old");
    EXPECT_EQ(b.run(load), "old");

    EXPECT_EQ(a.run(sign_up_a), "ok");
    EXPECT_EQ(b.run(sign_up_b), "ok");
    EXPECT_EQ(b.run(delete_old), "ok");
    EXPECT_EQ(read_bytes(hot()), "fromA\r\nfromB\r\n");
    EXPECT_EQ(b.run(list), "fromA,fromB");  // memory follows the file
    EXPECT_EQ(a.run(delete_from_a), "ok");
    EXPECT_EQ(read_bytes(hot()), "fromB\r\n");
    EXPECT_EQ(a.run(list), "fromB");
    // B's memory still shows "fromA", which A has deleted: B's Delete of it is refused, and
    // its list follows the file.
    EXPECT_EQ(b.run(list), "fromA,fromB");
    EXPECT_EQ(b.run(delete_from_a), "refused");
    EXPECT_EQ(b.run(list), "fromB");
    EXPECT_EQ(read_bytes(hot()), "fromB\r\n");

    EXPECT_EQ(a.run(register_a), "ok");
    EXPECT_EQ(b.run(register_b), "ok");
    EXPECT_EQ(b.run(delete_id_old), "ok");
    EXPECT_EQ(a.run(delete_id_a), "ok");
    EXPECT_EQ(read_bytes(add()), "\"IDB\",\"b\"\r\n");
    EXPECT_EQ(a.run(ids), "IDB");
    EXPECT_EQ(b.run(delete_id_a), "refused");
    EXPECT_EQ(b.run(ids), "IDB");
}

// Both copies sign up and delete at the same moment, many times: without the lock one copy's
// rewrite drops what the other appended between its reading and its writing.
TEST_F(SecondInstance, ChangesAtTheSameMomentAreAllKept) {
    write_bytes(hot(), "");
    // Each copy signs up and deletes 60 times; it exits 0 when every change went through.
    auto churn = [](char16_t who) {
        app_state state;
        load_hot_strings(state);
        for (int i = 0; i < 60; ++i) {
            const std::u16string mine = std::u16string(1, who) + ascii_text(std::to_string(i));
            const std::u16string doomed = mine + u"x";
            if (!append_hot_string(state, mine) || !append_hot_string(state, doomed)) return 1;
            const int k = hot_position(state.hot_strings, doomed);
            if (k == 0 || !remove_hot_string(state, k)) return 2;
        }
        return 0;
    };
    // Both forked from this thread, then let go at once through one pipe.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> copies;
    for (char16_t who : {u'A', u'B'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char c;
            ::alarm(60);
            if (::read(go[0], &c, 1) != 1) ::_exit(3);
            ::_exit(churn(who));
        }
        copies.push_back(pid);
    }
    ::close(go[0]);
    EXPECT_EQ(::write(go[1], "gg", 2), 2);
    ::close(go[1]);
    for (pid_t pid : copies) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    app_state after;
    load_hot_strings(after);
    EXPECT_EQ(after.hot_strings.hot_count, 120);
    for (char who : {'A', 'B'})
        for (int i = 0; i < 60; ++i) {
            const std::u16string mine = std::u16string(1, who) + ascii_text(std::to_string(i));
            EXPECT_NE(hot_position(after.hot_strings, mine), 0) << who << i;
            EXPECT_EQ(hot_position(after.hot_strings, mine + u"x"), 0) << who << i;
        }
}

// Each command writes only its own lines, over what the other copy wrote there.
TEST_F(SecondInstance, ASettingsSaveKeepsTheLinesTheOtherCopyChanged) {
    app_state a, b;
    load_settings(a);
    load_settings(b);
    a.settings.font_name = u"IPAGothic";
    a.settings.font_size = 12;
    ASSERT_TRUE(save_settings(a, font_lines));
    b.settings.line_width = 72;
    b.settings.footer = u"/END";
    ASSERT_TRUE(save_settings(b, customize_lines));
    b.settings.wall_color = 255;
    ASSERT_TRUE(save_settings(b, wall_color_lines));

    app_state next;
    load_settings(next);
    EXPECT_EQ(next.settings.font_name, u"IPAGothic");
    EXPECT_EQ(next.settings.font_size, 12);
    EXPECT_EQ(next.settings.line_width, 72);
    EXPECT_EQ(next.settings.footer, u"/END");
    EXPECT_EQ(next.settings.wall_color, 255);
    EXPECT_EQ(next.settings.back_color, 16777215);
}

}  // namespace
}  // namespace qv
