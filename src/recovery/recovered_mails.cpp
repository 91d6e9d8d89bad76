#include "recovery/recovered_mails.h"

#include <algorithm>

#include "encoding/text_encoding.h"
#include "formats/mail_file.h"
#include "platform/files.h"
#include "state/doc_table.h"
#include "text/numbers.h"

namespace qv {
namespace {

// A copy that holds what its file holds (saved, and the program ended before the copy went)
// has nothing to bring back.
bool agrees_with_file(const RecoveryCopy& copy) {
    if (copy.name.empty() || is_new_mail_name(copy.name)) return false;
    std::string bytes;
    if (!read_file(to_path(copy.name), bytes)) return false;
    const ParsedMail mail = parse_mail(decode_text_file(bytes).text);
    return mail.to.value_or(u"") == copy.header.to && mail.sub.value_or(u"") == copy.header.sub &&
           mail.from.value_or(u"") == copy.header.from && mail.body == copy.text;
}

}  // namespace

std::u16string left_mails_question(size_t count) {
    if (count == 1) return u"Quondelvane ended without saving 1 mail. Open it again?";
    return u"Quondelvane ended without saving " + count_text(count) + u" mails. Open them again?";
}

int restore_doc(DocTable& docs, const RecoveryCopy& copy) {
    // No two open mails share a name: a file that is open already (the command-line mail, say)
    // comes back as a new mail, which Over Write cannot put over that file.
    const bool own_name = !copy.name.empty() && !is_new_mail_name(copy.name) && slot_named(docs, copy.name) == 0;
    const int k = take_slot(docs, own_name ? copy.name : next_new_mail_name(docs));
    Doc& mail = docs.doc[k];
    mail.doc_to = copy.header.to;
    mail.doc_sub = copy.header.sub;
    mail.doc_from = copy.header.from;
    mail.doc_dirty = 1;
    return k;
}

left_mails_outcome offer_left_mails(recovery_lock& own, const left_mails_hooks& hooks) {
    left_mails_outcome out;
    remove_old_copies(own.folder(), std::filesystem::file_time_type::clock::now());

    // Only what fits is taken: thousands of copies left over cost no more than their listing.
    const size_t fits = static_cast<size_t>(std::max(hooks.free_windows, 0));
    orphaned_copies left(own.folder(), own.instance(), fits);
    out.kept = left.left_over();
    out.refused = left.odd_files().size();
    if (!left.odd_files().empty()) out.problems.push_back(left.odd_files().front());
    struct readable {
        const left_copy* file;
        ParsedRecovery parsed;
    };
    std::vector<readable> offered;
    for (const left_copy& copy : left.copies()) {
        if (offered.size() >= fits) {
            ++out.kept;
            continue;
        }
        std::string bytes;
        if (io_status read = read_own_file(copy.file, bytes, max_recovery_bytes); !read) {
            out.problems.push_back(read.error);
            if (something_at(copy.file) && !is_own_file(copy.file)) {
                // Not the user's own (or no longer a plain file): left where it stands.
                ++out.refused;
            } else {
                // Not the copy's fault (a disk error, a limit): left where it is for the next start.
                ++out.kept;
            }
            continue;
        }
        ParsedRecovery parsed = parse_recovery(bytes);
        bytes = std::string();
        if (parsed.state == recovery_state::newer) {
            ++out.newer;
            continue;
        }
        if (parsed.state == recovery_state::unreadable) {
            ++out.unreadable;
            if (io_status s = left.set_aside(copy); !s) out.problems.push_back(s.error);
            continue;
        }
        if (parsed.state == recovery_state::whole && agrees_with_file(parsed.copy)) {
            std::error_code ec;
            std::filesystem::remove(copy.file, ec);
            continue;
        }
        if (parsed.state == recovery_state::cut_short) ++out.cut_short;
        offered.push_back({&copy, std::move(parsed)});
    }
    out.offered = offered.size();
    if (offered.empty()) return out;

    if (!hooks.ask(left_mails_question(offered.size()))) {
        for (const readable& r : offered) {
            if (io_status s = left.set_aside(*r.file); !s) {
                out.problems.push_back(s.error);
                ++out.kept;
            } else {
                ++out.set_aside;
            }
        }
        return out;
    }
    for (readable& r : offered) {
        const std::filesystem::path own_copy = own.next_copy_path();
        // What a damaged copy holds beyond the point where reading stopped goes with the next
        // write of the restored mail: its bytes are kept in old/ first.
        if (r.parsed.state == recovery_state::cut_short)
            if (io_status s = left.keep_in_old(*r.file); !s) out.problems.push_back(s.error);
        if (io_status s = left.adopt(*r.file, own_copy); !s) {
            // Still offered at the next start: better than a mail with two copies.
            out.problems.push_back(s.error);
            ++out.kept;
            continue;
        }
        // A copy read only in part is written whole, so the next start reads what is shown.
        if (r.parsed.state == recovery_state::cut_short) write_private_file(own_copy, recovery_bytes(r.parsed.copy));
        hooks.open(std::move(r.parsed.copy), own_copy);
        ++out.opened;
    }
    return out;
}

std::u16string left_mails_report(const left_mails_outcome& out, const std::filesystem::path& folder) {
    std::u16string report;
    auto add = [&](std::u16string part) {
        if (!report.empty()) report += u' ';
        report += part;
    };
    auto copies = [](size_t n) { return count_text(n) + (n == 1 ? u" recovery copy" : u" recovery copies"); };
    const std::u16string old = to_text(folder / "old");
    if (out.unreadable)
        add(copies(out.unreadable) + u" could not be read; " + (out.unreadable == 1 ? u"it is" : u"they are") +
            u" kept in " + old + u".");
    if (out.cut_short)
        add(copies(out.cut_short) + (out.cut_short == 1 ? u" was" : u" were") + u" cut short and read as far as " +
            (out.cut_short == 1 ? u"it goes." : u"they go."));
    if (out.refused)
        add(count_text(out.refused) + (out.refused == 1 ? u" file" : u" files") + u" in " + to_text(folder) +
            (out.refused == 1 ? u" is" : u" are") + u" no recovery copy of yours and " +
            (out.refused == 1 ? u"is" : u"are") + u" left as " + (out.refused == 1 ? u"it is." : u"they are."));
    if (out.newer)
        add(copies(out.newer) + (out.newer == 1 ? u" was" : u" were") +
            u" written by a newer Quondelvane and " + (out.newer == 1 ? u"is" : u"are") + u" left for it.");
    if (out.kept && (out.opened || out.set_aside))
        add(count_text(out.kept) + (out.kept == 1 ? u" more mail is" : u" more mails are") + u" kept for the next start.");
    // The system's reasons name paths, in the bytes of file names.
    if (!out.problems.empty()) add(to_text(std::filesystem::path(out.problems.front())));
    return report;
}

}  // namespace qv
