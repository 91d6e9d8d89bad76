/*
 * Checks reading, editing and saving of a conf file made of "key=value" lines. The plain tests
 * hand byte strings to read_conf, with_conf_value and conf_bytes and need no file, while the
 * ConfFileOnDisk tests save through an app_state into a temporary support folder and compare the
 * file's bytes. Several of those then load a second app_state, so that the values they check come
 * from the file and not from memory. Through all of them runs one rule: a line that a change does
 * not own keeps its bytes and its line end.
 */
#include "formats/conf_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

// The guide is on by default, so the rows expecting false are the ones that prove a line was
// found. Blanks around key and value are ignored, a lone CR ends a line, and a UTF-8 byte order
// mark before the first key does not hide it. A value that is neither 0 nor 1 leaves the default,
// as does a longer key or a missing equals sign.
TEST(ConfFile, TheFirstWidthGuideLineDecides) {
    struct row {
        std::string bytes;
        bool width_guide;
    };
    for (const row& r : {row{"", true},
                         row{"width_guide=0\n", false},
                         row{"width_guide=1\n", true},
                         row{"width_guide=0", false},
                         row{"  width_guide = 0 \r\n", false},
                         row{"# a note\r\nother=1\rwidth_guide=0\n", false},
                         row{"\xEF\xBB\xBFwidth_guide=0\n", false},
                         row{"width_guide=0\nwidth_guide=1\n", false},
                         row{"width_guide=yes\n", true},
                         row{"width_guide=\n", true},
                         row{"width_guides=0\nwidth_guide 0\n", true}})
        EXPECT_EQ(read_conf(r.bytes).width_guide, r.width_guide) << r.bytes;
}

// Only the value's own characters are replaced, so blanks and a CR LF around it survive. Of two
// lines with the same key the first is rewritten, because that is the one the reader takes. A
// missing key is appended with LF, after closing an unended last line: "a=b" gets an LF first,
// while "a=b\r" is already ended. Bytes that are not valid UTF-8 are copied as they are.
TEST(ConfFile, WritingAValueChangesOnlyItsOwnLine) {
    struct row {
        std::string before, after;
    };
    for (const row& r : {row{"", "width_guide=0\n"},
                         row{"a=b\r\nwidth_guide=1\r\n# note\r\n", "a=b\r\nwidth_guide=0\r\n# note\r\n"},
                         row{" width_guide = 1 \n", " width_guide = 0 \n"},
                         row{"width_guide=\nz\n", "width_guide=0\nz\n"},
                         row{"width_guide=1\nwidth_guide=1\n", "width_guide=0\nwidth_guide=1\n"},
                         row{"a=b", "a=b\nwidth_guide=0\n"},
                         row{"a=b\r", "a=b\rwidth_guide=0\n"},
                         row{"\x93\xFA\xFF\n", "\x93\xFA\xFF\nwidth_guide=0\n"}})
        EXPECT_EQ(with_conf_value(r.before, "width_guide", "0"), r.after) << r.before;
}

// A position may be negative, but a width of 0 voids the whole place. Blanks are accepted around
// the list and not after a comma inside it. Three numbers, five numbers, or one too large for 32
// bits give no place at all rather than a partly filled one.
TEST(ConfFile, TheFramePlaceIsFourWholeNumbersWithASize) {
    struct row {
        std::string bytes;
        std::optional<WindowPlace> place;
    };
    for (const row& r : {row{"", std::nullopt},
                         row{"frame_geometry=60,50,700,450\n", WindowPlace{60, 50, 700, 450}},
                         row{"frame_geometry = -1200,-5,800,600 \r\n", WindowPlace{-1200, -5, 800, 600}},
                         row{"frame_geometry=60,50,700\n", std::nullopt},
                         row{"frame_geometry=60,50,700,450,1\n", std::nullopt},
                         row{"frame_geometry=60,50,0,450\n", std::nullopt},
                         row{"frame_geometry=60, 50,700,450\n", std::nullopt},
                         row{"frame_geometry=a,b,c,d\n", std::nullopt},
                         row{"frame_geometry=1,1,99999999999,1\n", std::nullopt}})
        EXPECT_EQ(read_conf(r.bytes).frame_place, r.place) << r.bytes;
    // Each flag has its own line, and the key mail_maximized fills the member mails_maximized.
    const ProgramConf both = read_conf("frame_maximized=1\nmail_maximized=1\n");
    EXPECT_TRUE(both.frame_maximized);
    EXPECT_TRUE(both.mails_maximized);
    // Only a recognized value switches the flag on; "yes" leaves it at its default, off.
    EXPECT_FALSE(read_conf("frame_maximized=yes\n").frame_maximized);
}

// This default is off, the opposite of the guide's, so "on" leaves false here where "yes" leaves
// the guide true. The guide is checked in each row to show that neither key disturbs the other. As
// with the guide, the first of two lines wins.
TEST(ConfFile, LineRulesAreOffUnlessTheFileSwitchesThemOn) {
    struct row {
        std::string bytes;
        bool line_rules, width_guide;
    };
    for (const row& r : {row{"", false, true},
                         row{"line_rules=1\n", true, true},
                         row{"width_guide=0\r\nline_rules=1\r\n", true, false},
                         row{"line_rules=1\nline_rules=0\n", true, true},
                         row{"line_rules=on\n", false, true},
                         row{"line_rules=0\n", false, true}}) {
        EXPECT_EQ(read_conf(r.bytes).line_rules, r.line_rules) << r.bytes;
        EXPECT_EQ(read_conf(r.bytes).width_guide, r.width_guide) << r.bytes;
    }
}

// conf() only builds the path and creates nothing, so a test that writes no file first starts
// without one.
class ConfFileOnDisk : public test::TempHome {
protected:
    std::filesystem::path conf() const { return support_folder() / "quondelvane.conf"; }
};

TEST_F(ConfFileOnDisk, TheFramePlaceIsWrittenBesideWhatTheFileHolds) {
    write_bytes(conf(), "# mine\r\nwidth_guide=0\r\nframe_maximized=1\r\n");
    app_state state;
    // The two flags are the frame's and the mails' maximized state, in that order, as the expected
    // bytes show.
    ASSERT_TRUE(save_frame_place(state, {10, 20, 640, 480}, false, true));
    // The frame_maximized line was already there, so it changes in place and keeps its CR LF. The
    // other two keys are new and go to the end with LF, which leaves a file of mixed line ends.
    EXPECT_EQ(read_bytes(conf()),
              "# mine\r\nwidth_guide=0\r\nframe_maximized=0\r\nframe_geometry=10,20,640,480\nmail_maximized=1\n");
    load_conf(state);
    EXPECT_EQ(state.conf.frame_place, (WindowPlace{10, 20, 640, 480}));
    // Off is not the default, so this value can only have come from the line the save left alone.
    EXPECT_FALSE(state.conf.width_guide);
    EXPECT_TRUE(state.conf.mails_maximized);
}

TEST_F(ConfFileOnDisk, AMissingFileGivesTheDefaultsAndIsNotCreated) {
    app_state state;
    // Memory is moved off the default first; otherwise a load that did nothing at all would pass
    // too.
    state.conf.width_guide = false;
    load_conf(state);
    EXPECT_TRUE(state.conf.width_guide);
    EXPECT_FALSE(std::filesystem::exists(conf()));
}

TEST_F(ConfFileOnDisk, TheSwitchIsKeptAcrossALoadWithTheLinesItDoesNotKnow) {
    write_bytes(conf(), "# written by hand\r\nzoom=2\r\n");
    app_state state;
    // The member pointer selects both the field to set in memory and the line to write in the
    // file.
    ASSERT_TRUE(save_conf_switch(state, &ProgramConf::width_guide, false));
    EXPECT_FALSE(state.conf.width_guide);
    EXPECT_EQ(read_bytes(conf()), "# written by hand\r\nzoom=2\r\nwidth_guide=0\n");

    // A second, untouched app_state plays the next start of the program and knows only what the
    // file tells it.
    app_state next;
    load_conf(next);
    EXPECT_FALSE(next.conf.width_guide);
    ASSERT_TRUE(save_conf_switch(next, &ProgramConf::width_guide, true));
    // The line appended by the first save is now found and rewritten in place. A second
    // width_guide line below it would have no effect, since the first one decides.
    EXPECT_EQ(read_bytes(conf()), "# written by hand\r\nzoom=2\r\nwidth_guide=1\n");
    // None of the three files is written for it.
    for (const char* other : {"quondelvane.ini", "quondelvane.add", "quondelvane.hot"})
        EXPECT_FALSE(std::filesystem::exists(support_folder() / other)) << other;
}

// Each row compares the whole ProgramConf, so it also proves that the fields not named in it stay
// at their defaults.
TEST(ConfFile, TheSplashSwitchIsReadLikeTheGuide) {
    struct row {
        const char* bytes;
        bool splash, width_guide;
    };
    for (const row& r : {row{"", true, true}, row{"splash=0\n", false, true}, row{"width_guide=0\r\nsplash=0\r\n", false, false},
                         row{"splash=1\nwidth_guide=0\n", true, false}, row{"splash=no\n", true, true}})
        EXPECT_EQ(read_conf(r.bytes), (ProgramConf{.width_guide = r.width_guide, .splash = r.splash})) << r.bytes;
}

TEST_F(ConfFileOnDisk, TheSplashSwitchKeepsEveryOtherLine) {
    write_bytes(conf(), "width_guide=0\r\n# note\r\n");
    app_state state;
    ASSERT_TRUE(save_conf_switch(state, &ProgramConf::splash, false));
    EXPECT_EQ(read_bytes(conf()), "width_guide=0\r\n# note\r\nsplash=0\n");
    app_state next;
    load_conf(next);
    // Equality over the whole struct shows that the guide's line still counts after the save
    // beside it.
    EXPECT_EQ(next.conf, (ProgramConf{.width_guide = false, .splash = false}));
    ASSERT_TRUE(save_conf_switch(next, &ProgramConf::splash, true));
    EXPECT_EQ(read_bytes(conf()), "width_guide=0\r\n# note\r\nsplash=1\n");
}

// Switching the rules off again writes line_rules=0 in place and does not remove the line, even
// though off is also the default.
TEST_F(ConfFileOnDisk, TheLineRulesSwitchIsKeptBesideTheGuideAndTheLinesItDoesNotKnow) {
    write_bytes(conf(), "zoom=2\r\nwidth_guide=0\r\n");
    app_state state;
    ASSERT_TRUE(save_conf_switch(state, &ProgramConf::line_rules, true));
    EXPECT_TRUE(state.conf.line_rules);
    EXPECT_EQ(read_bytes(conf()), "zoom=2\r\nwidth_guide=0\r\nline_rules=1\n");
    app_state next;
    load_conf(next);
    EXPECT_TRUE(next.conf.line_rules);
    EXPECT_FALSE(next.conf.width_guide);
    ASSERT_TRUE(save_conf_switch(next, &ProgramConf::line_rules, false));
    EXPECT_EQ(read_bytes(conf()), "zoom=2\r\nwidth_guide=0\r\nline_rules=0\n");
}

// conf_bytes takes the file's present bytes, the values in memory and the list of members to
// write. Memory also has the guide off and a frame place here, but neither reaches the file until
// it is listed.
TEST(ConfFile, TheWriterChangesOnlyTheLinesOfItsKeys) {
    const ProgramConf conf{.width_guide = false, .frame_place = WindowPlace{1, 2, 30, 40}, .splash = false};
    // The last line has no line end, which matters only once something is appended after it.
    const std::string now = "# mine\r\nsplash = 1 \r\nzoom=2";
    EXPECT_EQ(conf_bytes(now, conf, {&ProgramConf::splash}), "# mine\r\nsplash = 0 \r\nzoom=2");
    const std::string all = conf_bytes(now, conf, {&ProgramConf::width_guide, &ProgramConf::frame_place, &ProgramConf::splash});
    // The splash line changes where it stands, while the two missing keys follow in the order of
    // the list, after an LF that closes "zoom=2".
    EXPECT_EQ(all, "# mine\r\nsplash = 0 \r\nzoom=2\nwidth_guide=0\nframe_geometry=1,2,30,40\n");
    EXPECT_EQ(read_conf(all), conf);
    // A place memory does not have leaves the file's line alone.
    EXPECT_EQ(conf_bytes("frame_geometry=5,5,9,9\n", ProgramConf{}, {&ProgramConf::frame_place}), "frame_geometry=5,5,9,9\n");
}

TEST_F(ConfFileOnDisk, MemoryHoldsWhatWasWrittenAlsoWhatAnotherWriterChanged) {
    app_state state;
    load_conf(state);
    write_bytes(conf(), "line_rules=1\r\nsplash=0\r\n");  // another copy, meanwhile
    // Memory was loaded before the other writer's change and still has the rules off and the
    // splash on. The save works over the file as it is now and then takes its values into memory,
    // so only the guide comes from this state.
    ASSERT_TRUE(save_conf_switch(state, &ProgramConf::width_guide, false));
    EXPECT_EQ(read_bytes(conf()), "line_rules=1\r\nsplash=0\r\nwidth_guide=0\n");
    EXPECT_EQ(state.conf, (ProgramConf{.width_guide = false, .line_rules = true, .splash = false}));
}

TEST_F(ConfFileOnDisk, AFileThatCannotBeReadIsNotReplacedAndTheSwitchHoldsForThisRun) {
    std::filesystem::create_directories(conf());  // stands there, and no read gets its bytes
    app_state state;
    load_conf(state);
    EXPECT_TRUE(state.conf.width_guide);
    // The save fails with a message, yet the switch is set in memory, so the choice holds while
    // the program runs.
    io_status saved = save_conf_switch(state, &ProgramConf::width_guide, false);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_FALSE(state.conf.width_guide);
    EXPECT_TRUE(std::filesystem::is_directory(conf()));
}

}  // namespace
}  // namespace qv
