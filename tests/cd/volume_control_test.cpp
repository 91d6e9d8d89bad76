/*
 * Checks how outside programs are started, by launching small shell scripts and reading back what
 * they received. Each test writes its scripts into a temporary folder, calls the code under test,
 * then waits for a script's output file, since a started program runs on its own. The search path
 * belongs to the whole process, so it is replaced before each test and put back afterwards.
 */
#include "cd/volume_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/program_start.h"
#include "support/temp_home.h"

namespace qv {
namespace {

// PATH holds only a folder of this test's own stand-in programs.
class VolumeControlTest : public test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        bin_ = root() / "bin";
        std::filesystem::create_directories(bin_);
        if (const char* old = std::getenv("PATH")) old_path_ = old;
        ::setenv("PATH", bin_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        TempHome::TearDown();
    }

    // A program that writes its name and arguments, one a line, to <name>.out beside it.
    void stand_in(const std::string& name) {
        const std::filesystem::path path = bin_ / name;
        const std::string out = (bin_ / (name + ".out")).string();
        // The script names /bin/sh in full and relies on the shell's own printf, because the
        // replaced PATH leads to no system programs.
        test::write_bytes(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + out + "\"\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // What the stand-in wrote, once it has run.
    std::string output_of(const std::string& name) const {
        const std::filesystem::path out = bin_ / (name + ".out");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The shell creates the file before printf fills it, so existence alone could give an
        // empty result.
        while (!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return "<never ran>";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return test::read_bytes(out);
    }

    std::filesystem::path bin_;
    std::string old_path_;
};

TEST_F(VolumeControlTest, StartsAProgramOnPathWithItsArgumentsAndNoShell) {
    stand_in("mixer");
    ASSERT_TRUE(start_program({"mixer", "a; touch x", "$HOME", ""}));
    // The last, empty line is the empty argument, which must be passed on and not dropped. A shell
    // would have expanded $HOME and run touch.
    EXPECT_EQ(output_of("mixer"), (bin_ / "mixer").string() + "\na; touch x\n$HOME\n\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
}

TEST_F(VolumeControlTest, AProgramThatCannotStartIsReported) {
    EXPECT_FALSE(start_program({}));
    EXPECT_FALSE(start_program({""}));
    EXPECT_FALSE(start_program({"no-such-mixer"}));
    // Present but not executable.
    test::write_bytes(bin_ / "plain", "not a program\n");
    using std::filesystem::perms;
    std::filesystem::permissions(bin_ / "plain", perms::owner_read | perms::owner_write);
    EXPECT_FALSE(start_program({"plain"}));
}

TEST_F(VolumeControlTest, TheFirstMixerFoundIsStarted) {
    // With an empty folder there is nothing to start. Next, pavucontrol-qt wins although it was
    // created second, so preference decides; once it is removed, gnome-control-center is started
    // with the argument sound.
    EXPECT_FALSE(start_volume_control());
    stand_in("gnome-control-center");
    stand_in("pavucontrol-qt");
    ASSERT_TRUE(start_volume_control());
    EXPECT_EQ(output_of("pavucontrol-qt"), (bin_ / "pavucontrol-qt").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(bin_ / "gnome-control-center.out"));

    std::filesystem::remove(bin_ / "pavucontrol-qt");
    ASSERT_TRUE(start_volume_control());
    EXPECT_EQ(output_of("gnome-control-center"), (bin_ / "gnome-control-center").string() + "\nsound\n");
}

}  // namespace
}  // namespace qv
