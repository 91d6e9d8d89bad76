#pragma once
// A fresh, empty support folder per test: XDG_CONFIG_HOME and XDG_STATE_HOME point into a
// temporary folder that is removed afterwards, so no test reads or writes the real home.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::test {

class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder that windows_dir() gives during the test.
    std::filesystem::path support_folder() const { return root_ / "quondelvane"; }
    // The folder that state_dir() gives.
    std::filesystem::path state_folder() const { return root_ / "state" / "quondelvane"; }
    std::filesystem::path root() const { return root_; }

private:
    std::filesystem::path root_;
    std::optional<std::string> old_config_, old_state_;
};

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qv::test
