#pragma once
// What a start does with the recovery copies that programs which ended without saving left
// behind: old ones are cleared out, the rest put to one question, then opened again or set
// aside in old/.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recovery/recovery_file.h"
#include "recovery/recovery_dir.h"
#include "state/app_state.h"

namespace qv {

// "Quondelvane ended without saving N mails. Open them again?"
std::u16string left_mails_question(size_t count);

// Takes the next slot for a mail read back from its copy, with its name and header values, and
// marks it changed so that Close and Quit offer to save it. A new mail is named as New Mail
// names one now; so is a mail whose file is open already. The caller has checked
// doc_table_full.
int restore_doc(DocTable& docs, const RecoveryCopy& copy);

struct left_mails_hooks {
    int free_windows = 0;
    // Puts the question; true for Yes.
    std::function<bool(std::u16string_view question)> ask;
    // Opens one mail again; own_copy is its recovery copy from now on.
    // The copy is the window's to take: a big mail's text is not held twice.
    std::function<void(RecoveryCopy&& copy, const std::filesystem::path& own_copy)> open;
};

struct left_mails_outcome {
    size_t offered = 0;     // copies put to the question
    size_t opened = 0;
    size_t kept = 0;        // left where they were for the next start
    size_t set_aside = 0;   // moved to old/ after No
    size_t unreadable = 0;  // moved to old/ without a question
    size_t cut_short = 0;   // offered as far as they could be read
    size_t refused = 0;     // files at copies' or locks' names that are not the user's own: left alone
    size_t newer = 0;       // copies of a later format: left alone
    std::vector<std::string> problems;  // the system's reasons, for the user
};

left_mails_outcome offer_left_mails(recovery_lock& own, const left_mails_hooks& hooks);

// One line for status panel 1 about what the user would not see otherwise; empty when all
// went plainly.
std::u16string left_mails_report(const left_mails_outcome& outcome, const std::filesystem::path& folder);

}  // namespace qv
