#pragma once
// The recovery copies of the open mails: the state of each mail that differs from its file is
// written to a copy of its own a short moment after typing pauses, the copy goes when the mail
// agrees with its file again or is closed, and the copies that an earlier run left are offered
// at the start.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/files.h"
#include "recovery/recovery_file.h"
#include "recovery/recovery_schedule.h"

class QTimer;

namespace qv {

class editor_window;
class frame_services;
class mail_doc;
class recovery_lock;
class recovery_writer;

class recovery_keeper : public QObject {
    Q_OBJECT
public:
    // Takes this instance's lock on its copies.
    explicit recovery_keeper(frame_services& frame);
    // Finishes the writes and removals under way; this instance's lock goes with it.
    ~recovery_keeper() override;

    // Offers the mails that programs which ended without saving left; open makes the mail of
    // one of them.
    void offer_left_mails(const std::function<mail_doc*(RecoveryCopy&&)>& open);

    // Follows a new mail through its own signals: its changes, its saves, its close.
    void watch(mail_doc& mail);

    // What the timers do when a copy is due, for every mail with changes not yet copied.
    void write_pending();
    // For an ending nobody chose: every mail that differs from its file gets its copy now, and
    // returns only when the copies are on the disk. Closing windows then keeps them for the
    // next start, until the user changes a mail again.
    void keep_all_now();
    // Every mail's changes are in its copy and nothing changed since keep_all_now.
    bool all_kept() const { return kept_for_next_start_; }
    // Waits until the writer has finished what it was given.
    void wait_for_writes();

    // Mails watched from now on wait these timings for their copies (tests shorten them).
    void set_timings(recovery_schedule::timings timings) { timings_ = timings; }

    // The copy of the window's mail, empty while it has none.
    std::filesystem::path copy_of(const editor_window* editor) const;

private:
    void changed(mail_doc& mail);
    void due(mail_doc& mail);
    void write(mail_doc& mail);
    void drop(mail_doc& mail);
    void written(const io_status& result);

    frame_services& frame_;
    std::filesystem::path folder_;
    QString unavailable_;  // why there are no copies, when there are none
    std::unique_ptr<recovery_lock> lock_;
    std::unique_ptr<recovery_writer> writer_;
    bool failure_shown_ = false;
    recovery_schedule::timings timings_;
    bool kept_for_next_start_ = false;
};

}  // namespace qv
