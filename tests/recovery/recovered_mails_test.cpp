#include "recovery/recovered_mails.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "state/doc_table.h"
#include "support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const RecoveryCopy new_mail{u"NewMail 1", {u"ID0001", u"Hello", u"Taro"}, u"typed\r\ntext"};
const RecoveryCopy file_mail{u"/m/\u30E1\u30FC\u30EB.txt", {u"ID0002", u"", u""}, u"opened and changed"};

class RecoveredMails : public test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        ASSERT_TRUE(make_recovery_folder(folder));
    }
    // Copies as an instance that ended without its lock file would have left them.
    void leave(const std::string& instance, const std::vector<std::string>& copies) {
        for (size_t i = 0; i < copies.size(); ++i)
            test::write_bytes(folder / (instance + "." + std::to_string(i + 1) + ".qvr"), copies[i]);
    }
    left_mails_outcome start(bool answer, int free_windows = max_docs) {
        recovery_lock own(folder);
        left_mails_hooks hooks;
        hooks.free_windows = free_windows;
        hooks.ask = [&](std::u16string_view q) {
            questions.emplace_back(q);
            return answer;
        };
        hooks.open = [&](const RecoveryCopy& c, const fs::path& own_copy) {
            opened.push_back(c);
            EXPECT_EQ(own_copy.filename().string().rfind(own.instance(), 0), 0u);
            own_copies.push_back(own_copy);
        };
        return offer_left_mails(own, hooks);
    }

    // The opened mails are saved: their copies go.
    void save_opened() {
        for (const fs::path& p : own_copies) fs::remove(p);
        own_copies.clear();
        opened.clear();
    }

    fs::path folder;
    std::vector<std::u16string> questions;
    std::vector<RecoveryCopy> opened;
    std::vector<fs::path> own_copies;
};

TEST_F(RecoveredMails, YesOpensEveryMailAndItsCopyStaysWithIt) {
    leave("100-1", {recovery_bytes(new_mail), recovery_bytes(file_mail)});
    left_mails_outcome out = start(true);
    EXPECT_EQ(questions, std::vector<std::u16string>{u"Quondelvane ended without saving 2 mails. Open them again?"});
    EXPECT_EQ(opened, (std::vector<RecoveryCopy>{new_mail, file_mail}));
    EXPECT_EQ(out.opened, 2u);
    EXPECT_EQ(left_mails_report(out, folder), u"");
    for (const fs::path& p : own_copies) EXPECT_TRUE(fs::exists(p));
    EXPECT_FALSE(fs::exists(folder / "100-1.1.qvr"));
}

TEST_F(RecoveredMails, NoKeepsTheCopiesInOld) {
    leave("100-1", {recovery_bytes(new_mail), recovery_bytes(file_mail)});
    left_mails_outcome out = start(false);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(out.set_aside, 2u);
    EXPECT_EQ(parse_recovery(test::read_bytes(folder / "old" / "100-1.2.qvr")).copy, file_mail);
    // Nothing is offered twice.
    questions.clear();
    start(true);
    EXPECT_TRUE(questions.empty());
}

TEST_F(RecoveredMails, CopiesBeyondTheFreeWindowsWaitForTheNextStart) {
    std::vector<std::string> copies;
    for (int i = 1; i <= 14; ++i) copies.push_back(recovery_bytes({new_mail_name(i), {}, u"mail"}));
    leave("100-1", copies);
    left_mails_outcome out = start(true, 12);
    EXPECT_EQ(questions.front(), u"Quondelvane ended without saving 14 mails. Open them again?");
    EXPECT_EQ(out.opened, 12u);
    EXPECT_EQ(out.kept, 2u);
    EXPECT_EQ(left_mails_report(out, folder), u"2 more mails are kept for the next start.");

    save_opened();
    start(true);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].name, u"NewMail 13");
    EXPECT_EQ(questions.back(), u"Quondelvane ended without saving 2 mails. Open them again?");
}

TEST_F(RecoveredMails, DamagedCopiesAreSetAsideOrOpenedAsFarAsTheyGo) {
    std::string cut = recovery_bytes(new_mail);
    cut.resize(cut.size() - 8);  // into the text
    leave("100-1", {"garbage", cut});
    left_mails_outcome out = start(true);
    EXPECT_EQ(questions.front(), u"Quondelvane ended without saving 1 mail. Open it again?");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].header, new_mail.header);
    EXPECT_EQ(opened[0].text, u"typed\r\nt");
    // The copy is whole again, holding what the window shows.
    EXPECT_EQ(parse_recovery(test::read_bytes(own_copies[0])).state, recovery_state::whole);
    EXPECT_EQ(test::read_bytes(folder / "old" / "100-1.1.qvr"), "garbage");
    EXPECT_EQ(left_mails_report(out, folder),
              u"1 recovery copy could not be read; it is kept in " + to_text(folder / "old") +
                  u". 1 recovery copy was cut short and read as far as it goes.");

    // Only unreadable copies: reported, never asked about.
    save_opened();
    questions.clear();
    leave("100-2", {"QVRECOVERY 1\n"});
    EXPECT_EQ(start(true).unreadable, 1u);
    EXPECT_TRUE(questions.empty());
}

TEST_F(RecoveredMails, ACopyThatCannotBeReadStaysForTheNextStart) {
    leave("100-1", {recovery_bytes(new_mail), "QVRECOVERY 1\n"});
    // Past what any copy of the program's own can be: refused before a byte is read.
    const fs::path large = folder / "100-1.2.qvr";
    fs::resize_file(large, max_recovery_bytes + 1);
    left_mails_outcome out = start(true);
    EXPECT_EQ(questions, std::vector<std::u16string>{u"Quondelvane ended without saving 1 mail. Open it again?"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(out.kept, 1u);
    EXPECT_EQ(out.unreadable, 0u);
    EXPECT_TRUE(fs::exists(large));
    EXPECT_FALSE(fs::exists(folder / "old" / "100-1.2.qvr"));
    ASSERT_FALSE(out.problems.empty());
    EXPECT_NE(out.problems.front().find("larger than 1537 MB"), std::string::npos) << out.problems.front();
}

TEST_F(RecoveredMails, CopiesOlderThanFourteenDaysInOldGoAtAStart) {
    leave("100-1", {recovery_bytes(new_mail)});
    start(false);
    const fs::path old = folder / "old" / "100-1.1.qvr";
    fs::last_write_time(old, fs::file_time_type::clock::now() - old_copy_age + std::chrono::hours(1));
    start(false);
    EXPECT_TRUE(fs::exists(old));
    fs::last_write_time(old, fs::file_time_type::clock::now() - old_copy_age - std::chrono::hours(1));
    start(false);
    EXPECT_FALSE(fs::exists(old));
}

TEST(RestoreDoc, TakesTheNextSlotMarkedChanged) {
    DocTable docs;
    take_slot(docs, u"/cmdline.txt");
    EXPECT_EQ(restore_doc(docs, file_mail), 2);
    EXPECT_EQ(docs.doc_name[2], file_mail.name);
    EXPECT_EQ(docs.doc_to[2], u"ID0002");
    EXPECT_EQ(docs.doc_dirty[2], 1);
    // A new mail is named as New Mail names one now.
    EXPECT_EQ(restore_doc(docs, new_mail), 3);
    EXPECT_EQ(docs.doc_name[3], u"NewMail 3");
    EXPECT_EQ(docs.doc_sub[3], u"Hello");
    EXPECT_EQ(docs.doc_from[3], u"Taro");
    EXPECT_EQ(docs.doc_dirty[3], 1);
    EXPECT_EQ(restore_doc(docs, {u"", {}, u"x"}), 4);
    EXPECT_EQ(docs.doc_name[4], u"NewMail 4");
    // No two open mails share a name: a file open already comes back as a new mail.
    EXPECT_EQ(restore_doc(docs, {u"/cmdline.txt", {u"ID", u"", u""}, u"y"}), 5);
    EXPECT_EQ(docs.doc_name[5], u"NewMail 5");
    EXPECT_EQ(docs.doc_to[5], u"ID");
}

}  // namespace
}  // namespace qv
