#pragma once
// The CD player window "CD Player": a child window of the frame with the bar of six device
// buttons, enabled by the device's mode on every status update. It owns the player's device
// and sound output, so the player lives exactly as long as its window.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "cd/cd_device.h"

class QLabel;
class QMdiSubWindow;
class QToolButton;

namespace qv {

class frame_services;
class audio_output;

class Audio final : public QWidget {
    Q_OBJECT
public:
    // frame, when given, answers the questions of a disc image (its file dialog, its failure).
    explicit Audio(frame_services* frame = nullptr, QWidget* parent = nullptr);
    ~Audio() override;

    cd_device& device() const { return *device_; }
    QMdiSubWindow* sub_window() const;

    // Puts a disc image (a CUE sheet and its BIN file) in the drive's place, opened and
    // stopped, for the same buttons and the Audio menu; the device before it is closed. An
    // image that cannot be read is said, and the device before it stays.
    bool load_image(const QString& cue_sheet);
    // Asks for a CUE sheet and loads it: the window's context menu.
    void choose_image();

protected:
    // Its own close box and system menu never close it; the program unloads it by deleting it.
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void status_update();
    void take_device(std::unique_ptr<cd_device> device);

    frame_services* frame_ = nullptr;
    audio_output* output_ = nullptr;
    std::unique_ptr<cd_device> device_;
    std::array<QToolButton*, 6> buttons_{};  // Prev, Next, Play, Pause, Stop, Eject
    QLabel* notice_ = nullptr;               // "No drive", "No disc"
};

// Which device a new player window drives; by default the system's drive, or a null device
// without one. Tests put a disc image in its place; an empty factory brings the default back.
using cd_device_factory = std::function<std::unique_ptr<cd_device>(std::shared_ptr<pcm_sink> sink)>;
void set_cd_device_factory(cd_device_factory factory);

// The frame's player window, if it has one.
Audio* find_audio(const frame_services& frame);
// Shows the player window, making it first when there is none.
Audio& show_audio(frame_services& frame);
// Closes the player window and with it the device; nothing when there is none.
void unload_audio(frame_services& frame);

}  // namespace qv
