#pragma once
// Where the frames of one user on one display meet: a local socket in a folder of
// XDG_RUNTIME_DIR that only the user can enter. A start with mails hands their paths to the
// frame that listens there and ends; a start that finds no frame listening, or one that does
// not answer in time, listens itself.
//
// What goes over the socket: "QVOPEN1\n", the number of paths, then each path as its length
// and its bytes (lengths as 32-bit numbers, most significant byte first). The frame answers
// one byte, 'Y' when it takes the mails, 'N' when it cannot now; anything that is not exactly
// such a message, or that comes from another user, is closed without an answer.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The longest a start waits for a frame to take its mails before it opens a frame of its own.
inline constexpr std::chrono::milliseconds hand_over_wait{2000};
// What one message may carry.
inline constexpr size_t max_handed_paths = 256;
inline constexpr size_t max_handed_path_bytes = 64 * 1024;
// A start writes its whole message at once; a frame gives a slow one no longer than this from
// the moment it takes the connection, and holds at most so many such connections at once.
inline constexpr std::chrono::milliseconds handed_message_wait{1000};
inline constexpr size_t max_incoming_starts = 8;

struct instance_place {
    std::filesystem::path folder, socket, lock;
};

// The place for display_key (any text; it is made safe as a file name), its folder made and
// checked: a folder, no link, the user's own, closed to everybody else. Nothing when
// XDG_RUNTIME_DIR is unset or not absolute, or the folder cannot be had so; why says what.
std::optional<instance_place> find_instance_place(std::string_view display_key, std::string& why);

// One start's message, taken by the frame and not answered yet; closing it unanswered tells
// the start to open its own frame.
class handed_mails {
public:
    handed_mails(int fd, std::vector<std::string> paths) : fd_(fd), paths_(std::move(paths)) {}
    ~handed_mails();
    handed_mails(const handed_mails&) = delete;
    handed_mails& operator=(const handed_mails&) = delete;

    // The paths exactly as the start's system gave them to it, made absolute there.
    const std::vector<std::string>& paths() const { return paths_; }
    // False when the start is gone, having waited too long: it opens the mails itself then.
    // Never waits: the one byte always fits a socket nothing was written to before.
    bool answer(bool taken);

private:
    int fd_;
    std::vector<std::string> paths_;
};

// One start's connection, its message read as it comes. Nothing here waits: each read takes
// only what has arrived, so a start that is slow or silent holds up nobody; the caller drops
// it once handed_message_wait has passed.
class incoming_start {
public:
    explicit incoming_start(int fd);
    ~incoming_start();
    incoming_start(const incoming_start&) = delete;
    incoming_start& operator=(const incoming_start&) = delete;

    // Readable when more of the message (or its end) has come.
    int fd() const { return fd_; }
    enum class progress {
        reading,   // not whole yet: read again once fd() is readable
        complete,  // exactly one message of ours, the start's side closed after it: see mails()
        refused    // anything else; the connection is closed without an answer
    };
    // Reads what has come, a bounded amount at a time (a large message takes several calls).
    progress read_some();
    // Once complete: the message, with the connection to answer it; nothing otherwise.
    std::unique_ptr<handed_mails> mails();

private:
    bool feed(const char* bytes, size_t size);
    bool take_field();

    enum class field { head, count, length, path, end };
    int fd_;
    progress progress_ = progress::reading;
    field field_ = field::head;
    size_t need_;        // the bytes the current field has in all
    std::string part_;   // what of it has come
    std::uint32_t count_ = 0;
    std::vector<std::string> paths_;
};

// The frame's end of the socket.
class instance_listener {
public:
    // Takes the socket's name, replacing what stood there (a socket nobody listens on, or that
    // of a frame that did not answer). Call under the place's lock; nothing when it fails.
    static std::unique_ptr<instance_listener> listen_at(const instance_place& place, std::string& why);
    // The name goes with it, unless another frame has taken it since.
    ~instance_listener();
    instance_listener(const instance_listener&) = delete;
    instance_listener& operator=(const instance_listener&) = delete;

    // Readable when a start waits.
    int fd() const { return fd_; }
    // The connection of a start that waits, its user checked (another user's are closed and
    // passed over); nothing when none waits. Never waits itself.
    std::unique_ptr<incoming_start> accept();
    // Whether the last accept took nothing because this process could hold no more
    // descriptors: the start stays in the socket's queue, which stays readable meanwhile.
    bool full() const { return full_; }

private:
    instance_listener(int fd, instance_place place, dev_t dev, ino_t ino)
        : fd_(fd), place_(std::move(place)), dev_(dev), ino_(ino) {}
    int fd_;
    instance_place place_;
    dev_t dev_;
    ino_t ino_;
    bool full_ = false;
};

enum class hand_over_outcome {
    taken,        // the frame has the mails
    busy,         // the frame said it cannot take them now
    not_answered  // nobody listens, the listener is another user's, or no answer came in time
};

// Sends the paths to the socket and waits at most `wait` for the answer.
hand_over_outcome hand_over(const std::filesystem::path& socket, const std::vector<std::string>& paths,
                            std::chrono::milliseconds wait = hand_over_wait);

// What a start does at the place: with mails, hands them to the frame there; without, or when
// no frame takes them, becomes the listener, unless a frame listens already and this start
// brought no mails. Done under the place's lock, so that two starts at once make one frame.
struct instance_claim {
    bool handed = false;
    std::unique_ptr<instance_listener> listener;
    std::string why;  // why this start does not listen, when it does not
};
instance_claim claim_instance(const instance_place& place, const std::vector<std::string>& paths,
                              std::chrono::milliseconds wait = hand_over_wait);

}  // namespace qv
