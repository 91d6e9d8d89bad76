// Two real copies of the program over one support folder: this test program starts itself
// twice as "--instance", each a process with its own frame and memory, and drives their
// dialogs through a line on stdin per step. Neither copy loses what the other signed up,
// registered or deleted, and neither brings back what the other deleted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "support/dialog_driving.h"
#include "editor/file_commands.h"
#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "support/temp_home.h"

namespace {

// ---- The copy of the program: one step per line, one line of answer per step. ----

QString joined_items(QWidget* w) { return qv_test::items(qv_test::child<QComboBox>(w, "Combo1")).join(u'|'); }

int find_item(QWidget* w, const QString& text) { return qv_test::items(qv_test::child<QComboBox>(w, "Combo1")).indexOf(text); }

// The steps, as a user takes them: open a dialog, type, click.
std::string run_step(qv::frame_fixture& f, const QString& step) {
    using namespace qv_test;
    const QString verb = step.section(u' ', 0, 0);
    const QString arg = step.section(u' ', 1);
    f.dialogs.clear();
    QString told;
    // What the copy told the user, beside the questions the step answers.
    auto note_messages = [&] {
        QStringList texts = f.dialogs.message_texts();
        texts.removeAll(QStringLiteral("Do You Want To Sing Up The ID?"));
        texts.removeAll(QStringLiteral("Delete This ID. OK?"));
        if (!texts.isEmpty()) told = QStringLiteral(" told: ") + texts.join(u'/');
    };
    if (verb == u"strings") {
        choose(f, "menu_string");
        return joined_items(open_window("option_")).toStdString();
    }
    if (verb == u"sign_up" || verb == u"delete") {
        QWidget* w = open_window("option_");
        if (!w) return "<no Strings dialog>";
        if (verb == u"sign_up") {
            type_into(child<QComboBox>(w, "Combo1"), arg);
            click(w, "Command1");
        } else {
            const int i = find_item(w, arg);
            if (i < 0) return "<no such item>";
            pick(child<QComboBox>(w, "Combo1"), i);
            click(w, "Command4");
        }
        note_messages();
        return (joined_items(w) + told).toStdString();
    }
    if (verb == u"register") {
        // A mail for the ID, its header dialog, Yes to signing the ID up, then its relationship.
        f.frame->commands().new_mail();
        choose(f, "menu_common");
        QWidget* header = open_window("common");
        type_into(child<QComboBox>(header, "Combo1"), arg);
        f.dialogs.answers = {qv::message_answer::yes};
        click(header, "Command1");
        QWidget* sign = open_window("Sign_idf");
        if (!sign) return "<no registration dialog>";
        type_into(child<QLineEdit>(sign, "Text1"), QStringLiteral("rel ") + arg);
        click(sign, "Command1");
        note_messages();
        return told.toStdString().empty() ? "ok" : told.toStdString();
    }
    if (verb == u"delete_id") {
        choose(f, "menu_common");
        QWidget* header = open_window("common");
        const int i = find_item(header, arg);
        if (i < 0) return "<no such ID in the list>";
        pick(child<QComboBox>(header, "Combo1"), i);
        f.dialogs.answers = {qv::message_answer::ok};
        click(header, "Command3");
        note_messages();
        const std::string shown = (joined_items(header) + told).toStdString();
        click(header, "Command2");
        return shown;
    }
    return "<unknown step>";
}

int run_instance() {
    int argc = 1;
    char name[] = "quondelvane";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const QByteArray shared = qgetenv("XDG_CONFIG_HOME");
    qv::frame_fixture f;
    qputenv("XDG_CONFIG_HOME", shared);  // the one support folder of both copies
    f.start();
    std::cout << "started" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string answer = run_step(f, QString::fromStdString(line));
        QCoreApplication::processEvents();
        std::cout << answer << std::endl;
    }
    std::cout.flush();
    ::_exit(0);  // the frame's close guard and the dialogs have nothing to say at this point
}

// ---- The test: two copies started from this program. ----

char* self_path = nullptr;

class instance {
public:
    instance() {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(down[0], 0);
            ::dup2(up[1], 1);
            ::close(down[1]);
            ::close(up[0]);
            ::alarm(120);
            ::execl("/proc/self/exe", self_path, "--instance", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(down[0]);
        ::close(up[1]);
        to_ = ::fdopen(down[1], "w");
        from_ = ::fdopen(up[0], "r");
        started_ = read_line() == "started";
    }
    ~instance() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool started() const { return started_; }

    std::string run(const std::string& step) {
        std::fputs((step + "\n").c_str(), to_);
        std::fflush(to_);
        return read_line();
    }

private:
    std::string read_line() {
        std::string out;
        for (int c; from_ && (c = std::fgetc(from_)) != EOF && c != '\n';) out += static_cast<char>(c);
        return out;
    }

    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    bool started_ = false;
};

class TwoInstances : public qv::test::TempHome {
protected:
    std::filesystem::path file(std::u16string_view name) const { return support_folder() / qv::to_path(name); }
};

TEST_F(TwoInstances, StringsSignedUpAndDeletedInBothAreAllKept) {
    qv::test::write_bytes(file(qv::hot_strings_file_name), "old\r\n");
    instance a, b;
    ASSERT_TRUE(a.started());
    ASSERT_TRUE(b.started());
    EXPECT_EQ(a.run("strings"), "old");
    EXPECT_EQ(b.run("strings"), "old");
    EXPECT_EQ(a.run("sign_up fromA"), "old|fromA");
    EXPECT_EQ(b.run("sign_up fromB"), "old|fromA|fromB");
    EXPECT_EQ(b.run("delete old"), "fromA|fromB");
    EXPECT_EQ(qv::test::read_bytes(file(qv::hot_strings_file_name)), "fromA\r\nfromB\r\n");
    // A still lists "old": its Delete of "fromA" neither drops "fromB" nor brings "old" back.
    EXPECT_EQ(a.run("delete fromA"), "fromB");
    EXPECT_EQ(qv::test::read_bytes(file(qv::hot_strings_file_name)), "fromB\r\n");
    // B still lists "fromA", which is gone: its Delete is refused and the list follows.
    const std::string refused = b.run("delete fromA");
    EXPECT_EQ(refused.substr(0, refused.find(" told: ")), "fromB");
    EXPECT_NE(refused.find("I cannot Delete This String."), std::string::npos) << refused;
}

TEST_F(TwoInstances, IdsRegisteredAndDeletedInBothAreAllKept) {
    qv::test::write_bytes(file(qv::addr_book_file_name), "\"OLD\",\"o\"\r\n");
    instance a, b;
    ASSERT_TRUE(a.started());
    ASSERT_TRUE(b.started());
    EXPECT_EQ(a.run("register IDA"), "ok");
    EXPECT_EQ(b.run("register IDB"), "ok");
    EXPECT_EQ(b.run("delete_id OLD"), "IDA|IDB");
    EXPECT_EQ(a.run("delete_id IDA"), "IDB");
    EXPECT_EQ(qv::test::read_bytes(file(qv::addr_book_file_name)), "\"IDB\",\"rel IDB\"\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--instance") return run_instance();
    self_path = argv[0];
    ::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
