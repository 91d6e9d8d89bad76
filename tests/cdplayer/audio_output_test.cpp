// The sound output as the CD device meets it: on a machine with sound the frames are pulled
// by the system's output, on one without (like the build machines) they are paced and
// dropped; either way the writing thread comes through and nothing is shown.
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include "cdplayer/audio_output.h"

class AudioOutputTest : public QObject {
    Q_OBJECT

private slots:
    void aWriterComesThroughWithOrWithoutSound() {
        qv::audio_output output;
        auto sink = output.sink();
        std::atomic<bool> done{false};
        std::thread writer([&] {
            const std::vector<unsigned char> silence(2205 * qv::pcm_frame_bytes, 0);
            sink->write(silence.data(), 2205);  // a twentieth of a second
            sink->drain();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        writer.join();
    }

    void theSinkOutlivesTheOutputUnheard() {
        std::shared_ptr<qv::pcm_sink> sink;
        {
            qv::audio_output output;
            sink = output.sink();
        }
        const std::vector<unsigned char> silence(441 * qv::pcm_frame_bytes, 0);
        QCOMPARE(sink->write(silence.data(), 441), std::size_t{441});
        sink->stop();
        QCOMPARE(sink->write(silence.data(), 441), std::size_t{0});
    }
};

QTEST_GUILESS_MAIN(AudioOutputTest)
#include "audio_output_test.moc"
