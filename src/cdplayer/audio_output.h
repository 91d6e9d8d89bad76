#pragma once
// The CD player's sound: the system's default output plays what the CD device writes into a
// PCM ring. The output pulls on this object's (the user-interface) thread; the device writes
// on its own. Without a sound output, or once it fails, the ring is left unheard and paces
// the disc in real time, so the player works the same and nothing is shown.
#include <QObject>

#include <memory>

#include "cd/pcm_ring.h"

class QAudioSink;

namespace qv {

class audio_output final : public QObject {
public:
    explicit audio_output(QObject* parent = nullptr);
    ~audio_output() override;

    // For make_cd_device(); it may outlive this object and then stays unheard.
    std::shared_ptr<pcm_sink> sink() const { return ring_; }
    bool has_output() const;

private:
    class ring_device;

    std::shared_ptr<pcm_ring> ring_;
    ring_device* device_ = nullptr;
    QAudioSink* audio_ = nullptr;
};

}  // namespace qv
