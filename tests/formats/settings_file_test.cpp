/*
 * Checks the settings file, fourteen lines in a fixed order in code page 932. The tests write that
 * file in a temporary support folder, load it into an app_state, and compare either the fields in
 * memory or the exact bytes after a save. A load also creates a missing file and replaces a broken
 * one, so many tests start with load_settings alone. A save can be limited to the lines of one
 * command, and it works over the file as it stands at that moment.
 */
#include "formats/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "encoding/cp932.h"
#include "formats/file_statements.h"
#include "platform/files.h"
#include "platform/support_dir.h"
#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

class SettingsFile : public test::TempHome {
protected:
    // A home of the test's own, where the data folder starts when user-dirs.dirs names none.
    void SetUp() override {
        TempHome::SetUp();
        // The value is copied into a string because the setenv below may invalidate the pointer
        // that getenv returned.
        if (const char* h = std::getenv("HOME")) old_home_ = h;
        std::filesystem::create_directories(home());
        ::setenv("HOME", home().c_str(), 1);
    }
    // HOME belongs to the whole test process, so it is put back for the tests that follow. The
    // optional tells a HOME that was not set from one that was empty.
    void TearDown() override {
        if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
        else ::unsetenv("HOME");
        TempHome::TearDown();
    }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path ini() const { return support_folder() / "quondelvane.ini"; }
    std::string dir_text() const { return home().string(); }

    // Writes a settings file whose fourteen lines are those given, then loads it.
    Settings load_lines(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        write_bytes(ini(), bytes);
        app_state state;
        load_settings(state);
        return state.settings;
    }

    // Tests change single lines by index: 0 is the line width, 1 the footer, 2 the data folder, 3
    // and 4 the font's name and size, and 5 to 8 the font flags with bold first. Then 9 is the
    // text colour, 10 the back colour, 11 the line count switch, 12 the wall colour and 13 cd_on.
    std::vector<std::string> saved_lines() const {
        return {" 72", "/END", "/data", "IPAGothic", " 12 ", "-1", "0", "0", "0", " 255 ", " 16777215 ", " 1 ", " 1677725 ", " 1 "};
    }

private:
    std::optional<std::string> old_home_;
};

// On a first start file and memory differ on purpose in this check: the file gets font size 9 and
// wall colour 16777215, while memory holds 14 and 0x19999D. The second load then brings the file's
// values into memory.
TEST_F(SettingsFile, FreshFileIsByteExactAndMemoryTakesTheDefaults) {
    app_state state;
    load_settings(state);
    const std::string expected = "60\r\n/POST\r\n" + dir_text() +
                                 "\r\nSystem\r\n9\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 16777215 \r\n 1 \r\n"
                                 " 16777215 \r\n 0 \r\n";
    EXPECT_EQ(read_bytes(ini()), expected);

    const Settings& s = state.settings;
    EXPECT_EQ(s.line_width, 60);
    EXPECT_EQ(s.footer, u"/POST");
    EXPECT_EQ(to_path(s.data_folder), home());
    EXPECT_EQ(s.font_name, u"System");
    EXPECT_EQ(s.font_size, 14);
    EXPECT_EQ(s.font_bold, u"False");
    EXPECT_EQ(s.font_strike, u"False");
    EXPECT_EQ(s.back_color, 16777215);
    EXPECT_EQ(s.line_count_on, 1);
    EXPECT_EQ(s.wall_color, 0x19999D);
    EXPECT_EQ(s.cd_on, 0);

    // The next start reads what the first one wrote.
    app_state next;
    load_settings(next);
    EXPECT_EQ(next.settings.font_size, 9);
    EXPECT_EQ(next.settings.wall_color, 16777215);
    EXPECT_FALSE(truth_value(next.settings.font_bold));
    EXPECT_EQ(next.settings.line_width, 60);
}

// The font flags are held as the text that was read, "-1" here, and not as a bool. That is what
// lets a full save give back the same bytes.
TEST_F(SettingsFile, SavedSettingsReadBackAndSaveIsByteExact) {
    Settings s = load_lines(saved_lines());
    EXPECT_EQ(s.line_width, 72);
    EXPECT_EQ(s.footer, u"/END");
    EXPECT_EQ(s.font_bold, u"-1");
    EXPECT_TRUE(truth_value(s.font_bold));
    EXPECT_EQ(s.fore_color, 255);
    EXPECT_EQ(s.wall_color, 1677725);
    EXPECT_EQ(s.cd_on, 1);

    app_state state;
    state.settings = s;
    ASSERT_TRUE(save_settings(state));
    std::string expected;
    for (const auto& l : saved_lines()) expected += l + "\r\n";
    EXPECT_EQ(read_bytes(ini()), expected);
}

// The fresh file has " 0 " for the four flags, but memory holds the word "False", and a full save
// writes what memory holds. The width line changes too, from "60" to " 60".
TEST_F(SettingsFile, DefaultFlagsAreSavedAsFalse) {
    app_state state;
    load_settings(state);
    ASSERT_TRUE(save_settings(state));
    const std::string bytes = read_bytes(ini());
    EXPECT_NE(bytes.find("\r\n 14 \r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\n 0 \r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 5), " 60\r\n");
}

// 32767 is the largest width that fits the field. Text without a number loads as 0 and does not
// make the file broken.
TEST_F(SettingsFile, LineOneTakesTheNumberAtItsStartRoundedHalfToEven) {
    struct Case {
        std::string line;
        int16_t width;
    } table[] = {{"60", 60}, {" 60", 60}, {"abc", 0}, {"60.5", 60}, {"61.5", 62}, {"9", 9}, {"32767", 32767}};
    for (const Case& c : table) {
        auto lines = saved_lines();
        lines[0] = c.line;
        EXPECT_EQ(load_lines(lines).line_width, c.width) << c.line;
    }
}

// Mails start among the user's documents, as user-dirs.dirs names them, else in the home; the
// settings file itself stays in the support folder.
TEST_F(SettingsFile, TheFreshDataFolderIsTheDocumentsFolder) {
    struct case_ {
        const char* dirs;  // user-dirs.dirs; nullptr for none
        const char* made;  // a folder made in home first
        std::filesystem::path expected;
    };
    // The blank in the name shows that a quoted path is taken whole.
    const std::filesystem::path outside = root() / "elsewhere docs";
    std::filesystem::create_directories(outside);
    const std::string outside_line = "XDG_DOCUMENTS_DIR=\"" + outside.string() + "\"\n";
    const case_ cases[] = {
        {nullptr, nullptr, home()},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "Dokumente", home() / "Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Mails\\\"\"\n", "My \"Mails\"", home() / "My \"Mails\""},
        {outside_line.c_str(), nullptr, outside},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr, home()},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", nullptr, home()},
        {"XDG_DOCUMENTS_DIR=relative\n", nullptr, home()},
    };
    for (const case_& c : cases) {
        // The previous case left a settings file that already names a data folder; if it stayed,
        // the load would read that one and not look for the documents folder.
        std::filesystem::remove(ini());
        std::filesystem::remove(root() / "user-dirs.dirs");
        if (c.dirs) write_bytes(root() / "user-dirs.dirs", c.dirs);
        // Folders made here stay for later cases, but none of them makes "Missing", so that row
        // names a folder that does not exist and falls back to the home.
        if (c.made) std::filesystem::create_directories(home() / c.made);
        app_state state;
        load_settings(state);
        EXPECT_EQ(to_path(state.settings.data_folder), c.expected) << (c.dirs ? c.dirs : "no user-dirs.dirs");
        const std::string bytes = read_bytes(ini());
        // Finds the start of the third line by stepping over two line ends. With "60\r\n/POST\r\n"
        // in front, the first is at 2, the second at 9, and line three begins at 11.
        const size_t line3 = bytes.find("\r\n", bytes.find("\r\n") + 2) + 2;
        EXPECT_EQ(bytes.substr(line3, bytes.find("\r\n", line3) - line3), c.expected.string());
        EXPECT_FALSE(std::filesystem::exists(c.expected / "quondelvane.ini"));
    }
}

// Three kinds of damage are tried: a line too few, a width beyond 16 bits and a colour beyond 32
// bits. One bad line discards all the others, since the result must equal the defaults in every
// field.
TEST_F(SettingsFile, BrokenFilesAreReplacedByTheFreshOneAndKeptBesideIt) {
    auto thirteen = saved_lines();
    thirteen.pop_back();
    auto too_wide = saved_lines();
    too_wide[0] = "40000";
    auto colour_overflow = saved_lines();
    colour_overflow[9] = " 99999999999 ";
    for (const auto& lines : {thirteen, too_wide, colour_overflow}) {
        std::string broken;
        for (const auto& l : lines) broken += l + "\r\n";
        Settings s = load_lines(lines);
        EXPECT_EQ(s, default_settings(documents_dir()));
        // The file is checked separately from memory because the fresh text and the default
        // settings are not the same values.
        EXPECT_EQ(read_bytes(ini()), encode_cp932(fresh_settings_text(documents_dir())));
        EXPECT_EQ(read_bytes(support_folder() / "quondelvane.ini.broken"), broken);  // the newest one
    }
}

// Each command writes its own lines over the file as it is now; every other line keeps its
// bytes, whoever wrote them and however they end.
TEST_F(SettingsFile, ASaveWritesOnlyTheLinesOfItsCommand) {
    app_state state;
    state.settings = load_lines(saved_lines());
    // Another writer changes the font and the workspace colour meanwhile, with bare LF endings.
    std::string theirs;
    for (const auto& l : saved_lines()) theirs += l + "\r\n";
    // Both replaced pieces are 11 characters long, counting their CR LF, so the line end is
    // swapped along with the text.
    theirs.replace(theirs.find("IPAGothic\r\n"), 11, "Sazanami\n");
    theirs.replace(theirs.find(" 1677725 \r\n"), 11, " 42 \n");
    write_bytes(ini(), theirs);

    struct Case {
        const char* command;
        settings_line_set lines;
        // The wall colour row shows that a rewritten line gets CR LF even where the other writer
        // left a bare LF.
        std::string from, to;  // the one line that changes
    } table[] = {
        {"Customize", customize_lines, " 72\r\n/END\r\n", " 80\r\n/END\r\n"},
        {"Font", font_lines, "-1\r\n", "0\r\n"},
        {"Back Color", back_color_lines, " 16777215 \r\n", " 65280 \r\n"},
        {"Wall Color", wall_color_lines, " 42 \n", " 255 \r\n"},
    };
    // All of memory's changes are made before the loop, so each save also carries values of other
    // commands that it must leave out of the file.
    state.settings.line_width = 80;
    state.settings.font_bold = u"0";
    state.settings.font_name = u"IPAGothic";  // memory's font name: written only with the font
    state.settings.back_color = 65280;
    state.settings.wall_color = 255;
    for (const Case& c : table) {
        SCOPED_TRACE(c.command);
        // Each case starts from the other writer's bytes again, or the lines saved by earlier
        // cases would show up in its result.
        write_bytes(ini(), theirs);
        ASSERT_TRUE(save_settings(state, c.lines));
        std::string expected = theirs;
        expected.replace(expected.find(c.from), c.from.size(), c.to);
        // The font command owns the name as well as the flags, so a second line changes here that
        // the table has no room for.
        if (c.lines == font_lines) expected.replace(expected.find("Sazanami\n"), 9, "IPAGothic\r\n");
        EXPECT_EQ(read_bytes(ini()), expected);
    }
}

// An empty second line is an empty footer and does not move the data folder up. The fifteenth line
// is accepted on loading and disappears with the next full save.
TEST_F(SettingsFile, EmptyFooterKeepsItsLineAndExtraLinesAreDropped) {
    auto lines = saved_lines();
    lines[1] = "";
    lines.push_back("extra");
    app_state state;
    state.settings = load_lines(lines);
    EXPECT_EQ(state.settings.footer, u"");
    EXPECT_EQ(state.settings.data_folder, u"/data");
    ASSERT_TRUE(save_settings(state));
    EXPECT_EQ(read_bytes(ini()).find("extra"), std::string::npos);
    EXPECT_EQ(read_bytes(ini()).substr(0, 7), " 72\r\n\r\n");
}

// A comma separates fields just as a line end does, so line three yields two fields and everything
// after it moves down by one. The font size then receives "IPAGothic", the line count switch the 7
// from index 10, and cd_on the 5 from index 12.
TEST_F(SettingsFile, CommaInATextSettingCutsItAndShiftsTheRest) {
    auto lines = saved_lines();
    lines[2] = "/data,more";
    lines[10] = " 7 ";  // small numbers, so that the shifted fields still fit their types
    lines[12] = " 5 ";
    Settings s = load_lines(lines);
    EXPECT_EQ(s.data_folder, u"/data");
    EXPECT_EQ(s.font_name, u"more");
    EXPECT_EQ(s.font_size, 0);  // "IPAGothic" holds no number
    EXPECT_EQ(s.line_count_on, 7);
    EXPECT_EQ(s.cd_on, 5);
}

TEST_F(SettingsFile, JapaneseTextsAreStoredInCodePage932) {
    app_state state;
    load_settings(state);
    state.settings.data_folder = u"/home/\u5C71\u7530/\u30E1\u30FC\u30EB";
    state.settings.font_name = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    ASSERT_TRUE(save_settings(state));
    // Some of these characters have a second byte in the ASCII range, such as 0x52 and 0x5B; the
    // load below shows that they come back whole.
    EXPECT_NE(read_bytes(ini()).find("/home/\x8E\x52\x93\x63/\x83\x81\x81\x5B\x83\x8B\r\n"), std::string::npos);
    app_state next;
    load_settings(next);
    EXPECT_EQ(next.settings, state.settings);
}

TEST_F(SettingsFile, UnwritableFolderKeepsTheDefaultsAndSaveReportsIt) {
    // The support folder is a file here, so nothing can be written below it, even by root.
    write_bytes(root() / "blocked", "");
    ::setenv("XDG_CONFIG_HOME", (root() / "blocked").c_str(), 1);
    app_state state;
    // The fresh file cannot be created here, yet memory still gets the usual defaults, so the
    // program has settings to work with.
    load_settings(state);
    EXPECT_EQ(state.settings.line_width, 60);
    EXPECT_EQ(state.settings.font_size, 14);
    // The failed save has to say why, hence the check that the error text is not empty.
    io_status s = save_settings(state);
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
}

}  // namespace
}  // namespace qv
