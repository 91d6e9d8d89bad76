#include "formats/conf_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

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

class ConfFileOnDisk : public test::TempHome {
protected:
    std::filesystem::path conf() const { return support_folder() / "quondelvane.conf"; }
};

TEST_F(ConfFileOnDisk, AMissingFileGivesTheDefaultsAndIsNotCreated) {
    app_state state;
    state.conf.width_guide = false;
    load_conf(state);
    EXPECT_TRUE(state.conf.width_guide);
    EXPECT_FALSE(std::filesystem::exists(conf()));
}

TEST_F(ConfFileOnDisk, TheSwitchIsKeptAcrossALoadWithTheLinesItDoesNotKnow) {
    write_bytes(conf(), "# written by hand\r\nzoom=2\r\n");
    app_state state;
    ASSERT_TRUE(save_width_guide(state, false));
    EXPECT_FALSE(state.conf.width_guide);
    EXPECT_EQ(read_bytes(conf()), "# written by hand\r\nzoom=2\r\nwidth_guide=0\n");

    app_state next;
    load_conf(next);
    EXPECT_FALSE(next.conf.width_guide);
    ASSERT_TRUE(save_width_guide(next, true));
    EXPECT_EQ(read_bytes(conf()), "# written by hand\r\nzoom=2\r\nwidth_guide=1\n");
    // None of the three files is written for it.
    for (const char* other : {"quondelvane.ini", "quondelvane.add", "quondelvane.hot"})
        EXPECT_FALSE(std::filesystem::exists(support_folder() / other)) << other;
}

TEST_F(ConfFileOnDisk, TheLineRulesSwitchIsKeptBesideTheGuideAndTheLinesItDoesNotKnow) {
    write_bytes(conf(), "zoom=2\r\nwidth_guide=0\r\n");
    app_state state;
    ASSERT_TRUE(save_line_rules(state, true));
    EXPECT_TRUE(state.conf.line_rules);
    EXPECT_EQ(read_bytes(conf()), "zoom=2\r\nwidth_guide=0\r\nline_rules=1\n");
    app_state next;
    load_conf(next);
    EXPECT_TRUE(next.conf.line_rules);
    EXPECT_FALSE(next.conf.width_guide);
    ASSERT_TRUE(save_line_rules(next, false));
    EXPECT_EQ(read_bytes(conf()), "zoom=2\r\nwidth_guide=0\r\nline_rules=0\n");
}

TEST_F(ConfFileOnDisk, AFileThatCannotBeReadIsNotReplacedAndTheSwitchHoldsForThisRun) {
    std::filesystem::create_directories(conf());  // stands there, and no read gets its bytes
    app_state state;
    load_conf(state);
    EXPECT_TRUE(state.conf.width_guide);
    io_status saved = save_width_guide(state, false);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_FALSE(state.conf.width_guide);
    EXPECT_TRUE(std::filesystem::is_directory(conf()));
}

}  // namespace
}  // namespace qv
