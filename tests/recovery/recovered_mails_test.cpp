#include "recovery/recovered_mails.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "state/doc_table.h"
#include "support/child_process.h"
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
    EXPECT_EQ(questions.front(), u"Quondelvane ended without saving 12 mails. Open them again?");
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

std::u16string u16_number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Another local user once found recovery/ open to everybody (a umask of 0) and left a copy of
// its own there, with a hard link to it kept elsewhere and a name field of its choice.
TEST_F(RecoveredMails, ACopyPlantedByAnotherUserIsNeverTakenOverNorWrittenThrough) {
    if (std::string why = test::why_not_as_nobody(); !why.empty()) GTEST_SKIP() << why;
    if (test::as_second_user("true") != 0) GTEST_SKIP() << "setpriv cannot act as the second user";
    const fs::path victims_file = root() / "important.txt";
    const fs::path stash = root() / "stash";
    const std::string planted = recovery_bytes({to_text(victims_file), {}, u"planted"});
    test::write_bytes(root() / "planted.src", planted);
    test::write_bytes(victims_file, "the user's mail");
    test::give_to_nobody(root().string());
    for (fs::path open_to_all : {root(), root() / "state", state_folder()}) ::chmod(open_to_all.c_str(), 0755);
    ::chmod(folder.c_str(), 0777);
    fs::create_directory(stash);
    ::chmod(stash.c_str(), 0777);
    const fs::path copy = folder / "100-1.1.qvr";
    ASSERT_EQ(test::as_second_user("umask 0 && cp " + quoted(root() / "planted.src") + " " + quoted(copy) + " && : > " +
                                   quoted(folder / "100-1.lock") + " && ln " + quoted(copy) + " " + quoted(stash / "keep")),
              0);

    const test::child_report report = test::run_as_nobody([&] {
        fs::path own_folder;
        if (io_status s = make_recovery_folder(own_folder); !s) return s.error;
        recovery_lock own(own_folder);
        left_mails_hooks hooks;
        hooks.free_windows = max_docs;
        std::string out;
        hooks.ask = [&](std::u16string_view) {
            out += "asked about the planted copy; ";
            return true;
        };
        hooks.open = [&](const RecoveryCopy&, const fs::path&) { out += "opened the planted copy; "; };
        const left_mails_outcome outcome = offer_left_mails(own, hooks);
        // The copy and its lock.
        if (outcome.refused != 2) out += "refused " + std::to_string(outcome.refused) + "; ";
        if (left_mails_report(outcome, own_folder).find(u"no recovery copy of yours") == std::u16string::npos)
            out += "not reported; ";
        // Were a copy written at that name, it would go to a new file of the user's.
        if (io_status s = write_private_file(copy, "typed text"); !s) out += s.error;
        return out;
    });
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(test::read_bytes(stash / "keep"), planted);
    EXPECT_EQ(test::read_bytes(victims_file), "the user's mail");
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, test::nobody_uid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_nlink, 1u);
}

TEST_F(RecoveredMails, OddLocksNewerCopiesAndLinksAtCopyNamesAreHandledAndSaid) {
    // A lock that is a dangling link or an empty folder holds nobody's copies: they are offered.
    leave("100-1", {recovery_bytes(new_mail)});
    fs::create_symlink(root() / "nowhere", folder / "100-1.lock");
    leave("100-2", {recovery_bytes(file_mail)});
    fs::create_directory(folder / "100-2.lock");
    // A newer program's copy is left for it, untouched.
    const std::string newer = "QVRECOVERY 2\nwhatever comes next\n";
    leave("100-3", {newer});
    // A link at a copy's name is neither read nor written through.
    const fs::path outside = root() / "outside.txt";
    test::write_bytes(outside, "not a copy");
    fs::create_symlink(outside, folder / "100-4.1.qvr");

    left_mails_outcome out = start(false);
    EXPECT_EQ(questions, std::vector<std::u16string>{u"Quondelvane ended without saving 2 mails. Open them again?"});
    EXPECT_EQ(out.set_aside, 2u);
    EXPECT_EQ(out.newer, 1u);
    EXPECT_EQ(out.refused, 1u);
    EXPECT_EQ(test::read_bytes(folder / "100-3.1.qvr"), newer);
    EXPECT_FALSE(fs::exists(folder / "old" / "100-3.1.qvr"));
    const std::u16string report = left_mails_report(out, folder);
    EXPECT_NE(report.find(u"1 recovery copy was written by a newer Quondelvane and is left for it."), std::u16string::npos);
    EXPECT_NE(report.find(u"is no recovery copy of yours"), std::u16string::npos);

    ASSERT_TRUE(write_private_file(folder / "100-4.1.qvr", "a copy"));
    EXPECT_EQ(test::read_bytes(outside), "not a copy");
    EXPECT_FALSE(fs::is_symlink(folder / "100-4.1.qvr"));

    // Said once, never moved: the next start finds the newer copy where it was.
    questions.clear();
    out = start(false);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(test::read_bytes(folder / "100-3.1.qvr"), newer);
}

// Thousands of programs that ended without saving, and as many that ended with nothing to
// save: what fits is offered, and the start neither runs out of files nor loses the rest.
TEST_F(RecoveredMails, ThousandsOfLeftInstancesOfferWhatFits) {
    constexpr int instances = 1500;
    for (int i = 1; i <= instances; ++i) {
        leave("100-" + std::to_string(i), {recovery_bytes({new_mail_name(1), {}, u"mail " + u16_number(i)})});
        test::write_bytes(folder / ("50-" + std::to_string(i) + ".lock"), "");
    }
    const test::child_report report = test::run_in_child([&] {
        // Far fewer open files than instances.
        const rlimit few{128, 128};
        ::setrlimit(RLIMIT_NOFILE, &few);
        std::string failures;
        const left_mails_outcome out = start(true, 12);
        if (questions != std::vector<std::u16string>{u"Quondelvane ended without saving 12 mails. Open them again?"})
            failures += "asked " + std::to_string(questions.size()) + " questions; ";
        if (opened.size() != 12 || opened[0].text != u"mail 1" || opened[11].text != u"mail 12")
            failures += "opened " + std::to_string(opened.size()) + "; ";
        if (out.kept != instances - 12) failures += "kept " + std::to_string(out.kept) + "; ";
        return failures;
    }, 60);
    EXPECT_EQ(report.failure, "");
    size_t locks = 0, copies = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        locks += name.ends_with(".lock");
        copies += name.ends_with(".qvr");
    }
    EXPECT_EQ(copies, static_cast<size_t>(instances));  // the twelve adopted ones stay with their mails
    EXPECT_EQ(locks, 1u);  // this start's own: the locks of the empty ones are gone
}

TEST(RestoreDoc, TakesTheNextSlotMarkedChanged) {
    DocTable docs;
    take_slot(docs, u"/cmdline.txt");
    EXPECT_EQ(restore_doc(docs, file_mail), 2);
    EXPECT_EQ(docs.doc[2].doc_name, file_mail.name);
    EXPECT_EQ(docs.doc[2].doc_to, u"ID0002");
    EXPECT_EQ(docs.doc[2].doc_dirty, 1);
    // A new mail is named as New Mail names one now.
    EXPECT_EQ(restore_doc(docs, new_mail), 3);
    EXPECT_EQ(docs.doc[3].doc_name, u"NewMail 3");
    EXPECT_EQ(docs.doc[3].doc_sub, u"Hello");
    EXPECT_EQ(docs.doc[3].doc_from, u"Taro");
    EXPECT_EQ(docs.doc[3].doc_dirty, 1);
    EXPECT_EQ(restore_doc(docs, {u"", {}, u"x"}), 4);
    EXPECT_EQ(docs.doc[4].doc_name, u"NewMail 4");
    // No two open mails share a name: a file open already comes back as a new mail.
    EXPECT_EQ(restore_doc(docs, {u"/cmdline.txt", {u"ID", u"", u""}, u"y"}), 5);
    EXPECT_EQ(docs.doc[5].doc_name, u"NewMail 5");
    EXPECT_EQ(docs.doc[5].doc_to, u"ID");
}

TEST(RestoreDoc, LeavesNothingOfTheMailThatHadTheSlotBefore) {
    DocTable docs;
    const int k = take_slot(docs, u"/old.txt");
    docs.doc[k] = {u"/old.txt", u"OLD", u"Old", u"Old", 0, text_encoding::euc_jp, file_stamp{1, 2, 3, 4, 5},
                   kept_bytes::as_question_marks};
    free_slot(docs, k);
    ASSERT_EQ(restore_doc(docs, file_mail), 1);
    Doc restored;
    restored.doc_name = file_mail.name;
    restored.doc_to = file_mail.header.to;
    restored.doc_sub = file_mail.header.sub;
    restored.doc_from = file_mail.header.from;
    restored.doc_dirty = 1;
    EXPECT_EQ(docs.doc[1], restored);
}

}  // namespace
}  // namespace qv
