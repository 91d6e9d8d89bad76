#include "cdplayer/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <bit>
#include <utility>

namespace qv {

// The ring as a never-ending stream for QAudioSink to pull from.
class audio_output::ring_device final : public QIODevice {
public:
    ring_device(std::shared_ptr<pcm_ring> ring, QObject* parent) : QIODevice(parent), ring_(std::move(ring)) {}

    bool isSequential() const override { return true; }
    // An empty ring is an underrun, not the end: the disc may go on at any moment.
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override {
        return static_cast<qint64>(ring_->buffered_bytes()) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 max_size) override {
        const std::size_t n = ring_->read(data, static_cast<std::size_t>(std::max<qint64>(max_size, 0)));
        // The disc's samples are little-endian; Qt's are the machine's own.
        if constexpr (std::endian::native == std::endian::big)
            for (std::size_t i = 0; i + 1 < n; i += 2) std::swap(data[i], data[i + 1]);
        return static_cast<qint64>(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<pcm_ring> ring_;
};

audio_output::audio_output(QObject* parent) : QObject(parent), ring_(std::make_shared<pcm_ring>()) {
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(pcm_rate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (output.isNull() || !output.isFormatSupported(format)) return;

    device_ = new ring_device(ring_, this);
    device_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);  // what was read is what was played
    audio_ = new QAudioSink(output, format, this);
    // A quarter second ahead: Pause and Stop are heard at once, a busy moment is not.
    audio_->setBufferSize(format.bytesForDuration(250000));
    connect(audio_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && audio_->error() != QAudio::NoError) ring_->set_listener(false);
    });
    // WORKAROUND: Qt's PulseAudio sink stops pulling when a read finds nothing (a pause, a
    // slow drive) and waits for readyRead before it pulls again.
    ring_->set_refill_notice([device = device_] {
        QMetaObject::invokeMethod(device, [device] { emit device->readyRead(); }, Qt::QueuedConnection);
    });
    ring_->set_listener(true);
    audio_->start(device_);
    if (audio_->error() != QAudio::NoError) ring_->set_listener(false);
}

// The CD device may still hold the ring and write to it: from now on nobody listens.
audio_output::~audio_output() {
    ring_->set_refill_notice({});
    ring_->set_listener(false);
    if (audio_) {
        audio_->disconnect(this);
        audio_->stop();
        delete audio_;
    }
}

bool audio_output::has_output() const { return ring_->has_listener(); }

}  // namespace qv
