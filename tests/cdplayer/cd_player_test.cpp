// The CD player in the frame: its window and buttons, the Audio menu, the four switch
// operations, the start-up and the frame's closing. A disc image stands in for the drive where
// sound matters; a scripted device where the order of commands does.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "cdplayer/audio_window.h"
#include "cdplayer/cd_player.h"
#include "editor/editor_window.h"
#include "formats/settings_file.h"
#include "cd/cd_device.h"
#include "support/cd_image.h"
#include "support/frame_fixture.h"
#include "support/recording_sink.h"
#include "widgets/geometry.h"

using namespace qv;

namespace {

// Stereo frames in one CD sector: 44100 frames a second over 75 sectors. It turns a track start
// counted in sectors into the frame offset that image_.frames takes.
constexpr std::int64_t sector = 588;  // frames
// These are the buttons' object names, in their order from left to right. enabled_buttons joins
// names in this order, so expected texts such as "Play Stop Eject" depend on it as much as the
// layout check does.
const char* const button_names[] = {"Prev", "Next", "Play", "Pause", "Stop", "Eject"};

// Every call the scripted devices received, across devices, in order.
struct call_log {
    // Held for each access to calls, so a device may log from one thread while the test reads from
    // another.
    std::mutex mutex;
    QStringList calls;

    void add(const QString& call) {
        std::lock_guard lock(mutex);
        calls << call;
    }
    // Hands over the calls and leaves the log empty, so a comparison covers just what was sent
    // since the previous take. Tests also call it for that effect alone, to drop the start-up
    // commands.
    QStringList take() {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }
};

// A device that records its commands, reports the mode it is given and refuses on request.
class scripted_device final : public cd_device {
public:
    // The device keeps a reference to the log, so the log has to outlive it. Here the log is a
    // member of the test object, while the frames that hold the players are locals of the test
    // functions.
    scripted_device(call_log& log, bool refuse) : log_(log), refuse_(refuse) {}

    bool open() override { return command("Open"); }
    bool close() override { return command("Close"); }
    bool play() override { return command("Play"); }
    bool pause() override { return command("Pause"); }
    bool stop() override { return command("Stop"); }
    bool prev_track() override { return command("Prev"); }
    bool next_track() override { return command("Next"); }
    bool eject() override { return command("Eject"); }
    // Commands do not move the mode; it changes through report() alone. A test therefore decides
    // which state the window sees, whatever was sent before.
    int mode() const override { return mode_; }
    cd_absence absence() const override { return absence_; }
    // Logged with its number, because the start-up tests check that the format is set before Open.
    bool set_time_format(int format) override {
        log_.add(QStringLiteral("time format %1").arg(format));
        return !refuse_;
    }
    int time_format() const override { return 0; }
    std::uint32_t start_position() const override { return 0; }
    std::uint32_t position() const override { return 0; }
    int track() const override { return 0; }
    int track_count() const override { return 0; }
    // Answers like a command but leaves no entry, so the expected command lists do not mention it.
    bool set_play_origin(std::uint32_t) override { return !refuse_; }

    // As the device's own threads do.
    void report(int mode, cd_absence absence = cd_absence::none) {
        // Both values are stored before the notification goes out, so whoever asks the device in
        // response to it reads the new state.
        mode_ = mode;
        absence_ = absence;
        // notify_status runs off the test's thread and has returned when report() does. The window
        // may still catch up later through the event loop, which is why tests wait for its buttons
        // with QTRY_COMPARE.
        std::thread([this] { notify_status(); }).join();
    }

private:
    // The name is logged before the answer is given, so refused commands show up in the log too.
    // RefusedCommandsStillSetCdPlaying relies on that.
    bool command(const char* name) {
        log_.add(QLatin1String(name));
        return !refuse_;
    }
    call_log& log_;
    bool refuse_;
    // Atomic because report() writes them on the test's thread while the notification thread may
    // read them.
    std::atomic<int> mode_{cd_mode::not_ready};
    std::atomic<cd_absence> absence_{cd_absence::none};
};

// Changes the settings file through a state of its own, not the frame's. It has to run before
// f.start(), which is when the frame takes cd_on from the file.
void write_cd_on(int cd_on) {
    app_state s;
    load_settings(s);  // writes a fresh file
    load_settings(s);  // and reads it
    s.settings.cd_on = static_cast<int16_t>(cd_on);
    QVERIFY(save_settings(s).ok);
}

// Null while no player window exists; the tests use that as the sign that the player is off. The
// helpers below that go through audio() to a button, the device or the notice need a player.
Audio* audio(const frame_fixture& f) { return find_audio(*f.frame); }

// Gives the enabled buttons' names joined by blanks, or an empty string when all six are disabled.
// A stopped disc gives "Play Stop Eject".
QString enabled_buttons(const Audio* player) {
    QStringList on;
    for (const char* name : button_names)
        if (player->findChild<QToolButton*>(QLatin1String(name))->isEnabled()) on << QLatin1String(name);
    return on.join(u' ');
}

QToolButton* button(const frame_fixture& f, const char* name) {
    return audio(f)->findChild<QToolButton*>(QLatin1String(name));
}

// Opens the Audio menu and gives the items it enables.
QString audio_menu(const frame_fixture& f) {
    auto* menu = f.frame->findChild<QMenu*>(QStringLiteral("menu_audio"));
    // The items are enabled or disabled in answer to this signal. Without it the actions would
    // still show the state of the last opening.
    emit menu->aboutToShow();
    QStringList on;
    // Adding 5 to the name skips "menu_", so "menu_start" is reported as "start".
    for (const char* name : {"menu_start", "menu_stop", "menu_eject", "menu_volume"})
        if (f.frame->findChild<QAction*>(QLatin1String(name))->isEnabled()) on << QLatin1String(name + 5);
    return on.join(u' ');
}

// Chooses an item as a user does: the menu opens first and sets the items' enabling.
bool choose(const frame_fixture& f, const char* name) {
    // Called for its signal alone; the text it returns is dropped.
    audio_menu(f);
    QAction* item = f.frame->findChild<QAction*>(QLatin1String(name));
    // A disabled item is reported as false and not triggered, so QVERIFY(choose(...)) also checks
    // that the menu offered the item.
    if (!item->isEnabled()) return false;
    item->trigger();
    return true;
}

// Asks the device itself, not the window. After a click it can be compared at once, while the
// buttons may need a wait.
int mode(const frame_fixture& f) { return audio(f)->device().mode(); }

// What the player's window says over its buttons; empty while it says nothing.
QString notice(const frame_fixture& f) {
    // A hidden label counts as no notice even if it still holds an old text.
    const auto* label = audio(f)->findChild<QLabel*>(QStringLiteral("notice"));
    return label->isVisible() ? label->text() : QString();
}

}  // namespace

// init() installs a factory for scripted devices before each test or data row, and cleanup() takes
// it away again. A test that needs sound or refusals installs another factory before the player
// starts, because a player that is already open keeps its device. Tests with sound let the sink
// take a set number of frames and compare what it heard with the image.
class cd_player_test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void StartUpOpensThePlayerOnlyForCdOnOne_data();
    void StartUpOpensThePlayerOnlyForCdOnOne();
    void PlayerWindowIsFixedAndRefusesItsOwnClose();
    void ButtonsFollowTheModeOnEveryStatusUpdate_data();
    void ButtonsFollowTheModeOnEveryStatusUpdate();
    void AudioMenuFollowsCdOnAndCdPlaying_data();
    void AudioMenuFollowsCdOnAndCdPlaying();

    void StartPlaysTrackOneFromItsFirstSample();
    void PauseAndPauseAgainResumeWhereItPaused();
    void NextAndPrevChangeTrack();
    void TheDiscsEndStopsButTheMenuStillOffersStop();
    void StopAndEjectGiveTheMenuStatesOfTheTable_data();
    void StopAndEjectGiveTheMenuStatesOfTheTable();
    void RefusedCommandsStillSetCdPlaying_data();
    void RefusedCommandsStillSetCdPlaying();

    void OperationsSendTheirCommandsInOrder();
    void SwitchingOnWhilePlayingKeepsPlaying();
    void QuitAndTheFramesClosingShutThePlayer();
    void VolumeWithoutAMixerSaysSo();

    void TheWindowSaysWhyNothingPlays_data();
    void TheWindowSaysWhyNothingPlays();
    void ADiscImageChosenInThePlayerPlaysThroughItsButtons_data();
    void ADiscImageChosenInThePlayerPlaysThroughItsButtons();
    void AnUnreadableDiscImageIsSaidAndTheDriveStays();

private:
    // The next player windows drive a disc image of three tracks: one, four and a little
    // under one second.
    void use_image();
    void use_scripted(bool refuse = false);
    void start_playing(frame_fixture& f);
    // Lets the sink take count more frames and returns once they are used up. The count is in
    // stereo frames, not bytes.
    void hear(std::int64_t count);

    // Shared by the scripted devices of a test, so the order of calls holds even when one player
    // replaces another.
    call_log log_;
    // Null until a player has asked the factory for a device, and invalid once that player's
    // window is gone.
    scripted_device* scripted_ = nullptr;  // the newest one, owned by its window
    test::cd_image image_;
    // Shared between the device, which plays into it, and the test, which sets how much it takes
    // and reads what arrived.
    std::shared_ptr<test::recording_sink> sink_;
};

void cd_player_test::init() {
    // Drops whatever the previous test or row left in the log.
    log_.take();
    scripted_ = nullptr;
    // No test reaches a real drive.
    use_scripted();
}

// The installed factories may hold this test object, so an empty one takes their place after each
// test.
void cd_player_test::cleanup() { set_cd_device_factory({}); }

void cd_player_test::use_scripted(bool refuse) {
    // The offered sink is ignored. refuse is captured by value because the factory runs later,
    // when the player is made.
    set_cd_device_factory([this, refuse](std::shared_ptr<pcm_sink>) {
        auto device = std::make_unique<scripted_device>(log_, refuse);
        // The plain pointer is kept before ownership passes to the caller, so the test can still
        // report modes through the device.
        scripted_ = device.get();
        return device;
    });
}

void cd_player_test::use_image() {
    // Static, so the folder lasts until the program ends; each call makes the image in it again.
    static QTemporaryDir folder;
    // Track lengths in sectors, 75 to the second: 1 second, 4 seconds and 0.8 seconds, 435 sectors
    // in all.
    image_ = test::make_cd_image(folder.path().toStdString(), {{75}, {300}, {60}});
    sink_ = std::make_shared<test::recording_sink>();
    // The device gets the test's recording sink instead of the one the player offers; otherwise
    // hear() would have nothing to measure.
    set_cd_device_factory(
        [this](std::shared_ptr<pcm_sink>) { return make_cd_image_device(image_.cue_sheet, sink_); });
}

void cd_player_test::hear(std::int64_t count) {
    sink_->allow(static_cast<std::size_t>(count));
    // A failed check returns from this helper alone; the calling test runs on, already marked as
    // failed.
    QVERIFY(sink_->wait_until_used_up());
}

// Starts with the player on, moves off the disc's start with Next, then chooses Start.
void cd_player_test::start_playing(frame_fixture& f) {
    // The image's factory has to be in place before f.start(), since that is when the player is
    // created.
    use_image();
    write_cd_on(1);
    f.start();
    QVERIFY(audio(f));
    QTRY_COMPARE(mode(f), cd_mode::stopped);
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Play Stop Eject"));
    // Away from the disc's start first; Next is not on offer while stopped.
    QVERIFY(audio(f)->device().next_track());
    // From here a Start that merely resumed at the current place would begin in track 2, and the
    // later comparisons with the image's first frames would fail.
    QCOMPARE(audio(f)->device().track(), 2);
    QVERIFY(choose(f, "menu_start"));
    QCOMPARE(mode(f), cd_mode::playing);
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Prev Next Pause Stop Eject"));
}

void cd_player_test::StartUpOpensThePlayerOnlyForCdOnOne_data() {
    QTest::addColumn<int>("cd_on");
    QTest::addColumn<bool>("player");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("0") << 0 << false;
    // Start-up opens the player for 1 alone, although the Audio menu treats 2 as on as well; see
    // AudioMenuFollowsCdOnAndCdPlaying.
    QTest::newRow("2") << 2 << false;
}

void cd_player_test::StartUpOpensThePlayerOnlyForCdOnOne() {
    QFETCH(int, cd_on);
    QFETCH(bool, player);
    frame_fixture f;
    write_cd_on(cd_on);
    f.write_bytes(QStringLiteral("note.txt"), "hello\r\n");
    f.start(f.path(QStringLiteral("note.txt")));

    // The value is kept as read: a 2 stays 2 even though no player opens for it.
    QCOMPARE(f.state.settings.cd_on, cd_on);
    QCOMPARE(audio(f) != nullptr, player);
    const QStringList opened = {QStringLiteral("time format 10"), QStringLiteral("Open")};
    QCOMPARE(log_.take(), player ? opened : QStringList{});
    // The player comes before the command line's mail, which ends up the current window.
    const QList<QMdiSubWindow*> children = f.frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    // Creation order shows which window came first, whichever is active now. The player takes a
    // window in the workspace but no entry in the mail table, so doc_count stays 1 beside two
    // windows.
    QCOMPARE(children.size(), player ? 2 : 1);
    if (player) QCOMPARE(children.first()->windowTitle(), QStringLiteral("CD Player"));
    QVERIFY(f.current());
    QCOMPARE(f.state.doc_table.doc_count, 1);
}

void cd_player_test::PlayerWindowIsFixedAndRefusesItsOwnClose() {
    frame_fixture f;
    write_cd_on(1);
    f.start();
    QMdiSubWindow* sub = audio(f)->sub_window();
    QVERIFY(sub->isVisible());
    QCOMPARE(sub->windowTitle(), QStringLiteral("CD Player"));
    QCOMPARE(audio(f)->size(), twips(2445, 690));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    QVERIFY(!(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The six buttons, left to right, each with its symbol.
    int left = -1;
    for (const char* name : button_names) {
        QToolButton* b = button(f, name);
        QVERIFY2(b && b->isVisible() && !b->icon().isNull(), name);
        QVERIFY2(b->x() > left, name);
        left = b->x();
    }
    // Eject is the rightmost button. Its lower right corner, mapped into the player's own
    // coordinates, has to lie inside the window, or the row would be cut off.
    QVERIFY(audio(f)->rect().contains(button(f, "Eject")->mapTo(audio(f), button(f, "Eject")->rect().bottomRight())));

    QVERIFY(!sub->close());
    QVERIFY(audio(f) && audio(f)->isVisible());
    QVERIFY(f.dialogs.messages.isEmpty());
    // Just the start-up commands are in the log, so the refused close sent neither Stop nor Close.
    QCOMPARE(log_.take(), (QStringList{QStringLiteral("time format 10"), QStringLiteral("Open")}));
}

void cd_player_test::ButtonsFollowTheModeOnEveryStatusUpdate_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("enabled");
    // The modes fall into three groups: those that offer Play, those that offer Pause with the
    // track buttons, and those that offer nothing. A paused disc belongs to the second, because
    // Pause is also the button that resumes.
    const QString stopped = QStringLiteral("Play Stop Eject");
    const QString playing = QStringLiteral("Prev Next Pause Stop Eject");
    QTest::newRow("524 not ready") << 524 << QString();
    QTest::newRow("525 stopped") << 525 << stopped;
    QTest::newRow("526 playing") << 526 << playing;
    QTest::newRow("527 recording") << 527 << playing;
    QTest::newRow("528 seeking") << 528 << playing;
    QTest::newRow("529 paused") << 529 << playing;
    QTest::newRow("530 open") << 530 << stopped;
    QTest::newRow("other") << 531 << QString();
}

void cd_player_test::ButtonsFollowTheModeOnEveryStatusUpdate() {
    QFETCH(int, mode);
    QFETCH(QString, enabled);
    frame_fixture f;
    write_cd_on(1);
    f.start();
    QVERIFY(scripted_);
    // First a mode of the other kind, so the row's own update has something to change.
    const QString playing = QStringLiteral("Prev Next Pause Stop Eject");
    // For 525 the window is first brought to the playing set, for 526 to no buttons at all.
    // Without this step a row that expects no button could pass before its own update had arrived.
    const bool like_playing = enabled == playing;
    scripted_->report(like_playing ? cd_mode::not_ready : cd_mode::playing);
    QTRY_COMPARE(enabled_buttons(audio(f)), like_playing ? QString() : playing);
    scripted_->report(mode);
    QTRY_COMPARE(enabled_buttons(audio(f)), enabled);
}

void cd_player_test::AudioMenuFollowsCdOnAndCdPlaying_data() {
    QTest::addColumn<int>("cd_on");
    QTest::addColumn<int>("cd_playing");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("off") << 0 << 0 << QString();
    // cd_playing is -1 while playing and 0 otherwise. With cd_on at 0 it makes no difference: no
    // item is enabled.
    QTest::newRow("off, was playing") << 0 << -1 << QString();
    QTest::newRow("on, stopped") << 1 << 0 << QStringLiteral("start eject volume");
    QTest::newRow("on, playing") << 1 << -1 << QStringLiteral("stop eject volume");
    QTest::newRow("2 counts as on") << 2 << 0 << QStringLiteral("start eject volume");
}

void cd_player_test::AudioMenuFollowsCdOnAndCdPlaying() {
    QFETCH(int, cd_on);
    QFETCH(int, cd_playing);
    QFETCH(QString, enabled);
    frame_fixture f;
    write_cd_on(cd_on);
    f.start();
    // Set directly, with no command sent to the device, which shows that the menu follows this
    // record and not the device's mode.
    f.state.cd_playing = static_cast<int16_t>(cd_playing);
    QCOMPARE(audio_menu(f), enabled);
    if (cd_on == 0) QVERIFY(!audio(f));
}

void cd_player_test::StartPlaysTrackOneFromItsFirstSample() {
    frame_fixture f;
    start_playing(f);
    // The checks inside start_playing return from that function alone. Without this line the test
    // would go on with a player that may be missing or not playing.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(f.state.cd_playing, -1);
    hear(3000);
    // The disc stood at track 2 before Start, so an exact match with the first 3000 frames proves
    // that playing went back to the beginning.
    QCOMPARE(sink_->heard(), image_.frames(0, 3000));
    QCOMPARE(audio(f)->device().track(), 1);
    QCOMPARE(audio_menu(f), QStringLiteral("stop eject volume"));
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Prev Next Pause Stop Eject"));
}

void cd_player_test::PauseAndPauseAgainResumeWhereItPaused() {
    frame_fixture f;
    start_playing(f);
    if (QTest::currentTestFailed()) return;
    hear(2000);
    QTest::mouseClick(button(f, "Pause"), Qt::LeftButton);
    QCOMPARE(mode(f), cd_mode::paused);
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Prev Next Pause Stop Eject"));
    QVERIFY(!button(f, "Play")->isEnabled());
    // Taken after the pause, so it counts whatever the sink had really accepted by then.
    const std::int64_t paused_at = sink_->heard_frames();
    // While paused, Pause is the button that resumes.
    QTest::mouseClick(button(f, "Pause"), Qt::LeftButton);
    QCOMPARE(mode(f), cd_mode::playing);
    hear(2000);
    // One unbroken run from frame 0 is expected. Had the pause come at 2000 frames, 4000 would
    // match; a repeated, dropped or restarted stretch would not.
    QCOMPARE(sink_->heard(), image_.frames(0, paused_at + 2000));
    // The window's buttons leave the menu's record alone.
    QCOMPARE(f.state.cd_playing, -1);
}

void cd_player_test::NextAndPrevChangeTrack() {
    frame_fixture f;
    start_playing(f);
    if (QTest::currentTestFailed()) return;
    hear(1000);
    QTest::mouseClick(button(f, "Next"), Qt::LeftButton);
    QCOMPARE(audio(f)->device().track(), 2);
    hear(1000);
    // The sink gives bytes, 4 to a stereo frame, so the first 1000 frames are skipped as 4000
    // bytes. Track one lasts 75 sectors of 588 frames, that is 44100 frames, and the new sound
    // must begin right after them.
    QCOMPARE(sink_->heard().substr(1000 * 4), image_.frames(image_.starts[1] * sector, 1000));
    QTest::mouseClick(button(f, "Prev"), Qt::LeftButton);
    QCOMPARE(audio(f)->device().track(), 1);
    hear(500);
    // Prev was pressed 1000 frames into track 2 and still goes to the start of track 1, not to
    // that of the current track.
    QCOMPARE(sink_->heard().substr(2000 * 4), image_.frames(0, 500));
    QCOMPARE(mode(f), cd_mode::playing);
}

void cd_player_test::TheDiscsEndStopsButTheMenuStillOffersStop() {
    frame_fixture f;
    start_playing(f);
    if (QTest::currentTestFailed()) return;
    sink_->unlimited();
    // The disc holds 5.8 seconds of sound and QTRY_COMPARE waits five by default, so this relies
    // on the unlimited sink taking frames faster than they would be played.
    QTRY_COMPARE(mode(f), cd_mode::stopped);
    QCOMPARE(sink_->heard(), image_.bin);
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Play Stop Eject"));
    // The end of the disc changes the device's mode but not the menu's record, so Stop is still
    // offered while the buttons already show a stopped disc.
    QCOMPARE(audio_menu(f), QStringLiteral("stop eject volume"));
}

void cd_player_test::StopAndEjectGiveTheMenuStatesOfTheTable_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::newRow("stop") << QStringLiteral("menu_stop") << cd_mode::stopped;
    QTest::newRow("eject") << QStringLiteral("menu_eject") << cd_mode::open;
}

void cd_player_test::StopAndEjectGiveTheMenuStatesOfTheTable() {
    QFETCH(QString, item);
    QFETCH(int, mode);
    frame_fixture f;
    start_playing(f);
    if (QTest::currentTestFailed()) return;
    hear(500);
    QVERIFY(choose(f, item.toLatin1().constData()));
    // The local mode from the data row hides the helper of the same name, hence the :: before it.
    QCOMPARE(::mode(f), mode);
    QCOMPARE(f.state.cd_playing, 0);
    QCOMPARE(audio_menu(f), QStringLiteral("start eject volume"));
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Play Stop Eject"));
}

void cd_player_test::RefusedCommandsStillSetCdPlaying_data() {
    QTest::addColumn<int>("cd_on");
    QTest::addColumn<bool>("refuse");
    QTest::newRow("device refuses") << 1 << true;
    // The menu counts 2 as on, yet no player exists, so the items can be chosen with no device
    // behind them. The log must then stay empty.
    QTest::newRow("no player with cd_on 2") << 2 << false;
}

void cd_player_test::RefusedCommandsStillSetCdPlaying() {
    QFETCH(int, cd_on);
    QFETCH(bool, refuse);
    // Replaces the accepting factory from init() before the frame starts.
    use_scripted(refuse);
    frame_fixture f;
    write_cd_on(cd_on);
    f.start();
    log_.take();
    QVERIFY(choose(f, "menu_start"));
    QCOMPARE(f.state.cd_playing, -1);
    QCOMPARE(audio_menu(f), QStringLiteral("stop eject volume"));
    QVERIFY(choose(f, "menu_eject"));
    QCOMPARE(f.state.cd_playing, 0);
    QVERIFY(choose(f, "menu_start"));
    QVERIFY(choose(f, "menu_stop"));
    QCOMPARE(f.state.cd_playing, 0);
    QCOMPARE(audio_menu(f), QStringLiteral("start eject volume"));
    QVERIFY(f.dialogs.messages.isEmpty());
    // Start sends Play, Eject sends Stop and then Eject, the second Start sends Play, and Stop
    // sends Stop. The refused Stop does not keep Eject from being sent.
    const QStringList sent = {QStringLiteral("Play"), QStringLiteral("Stop"), QStringLiteral("Eject"),
                              QStringLiteral("Play"), QStringLiteral("Stop")};
    QCOMPARE(log_.take(), refuse ? sent : QStringList{});
}

void cd_player_test::OperationsSendTheirCommandsInOrder() {
    frame_fixture f;
    f.start();
    const QStringList stop_close = {QStringLiteral("Stop"), QStringLiteral("Close")};

    switch_cd_on(*f.frame);
    QCOMPARE(f.state.settings.cd_on, 1);
    QVERIFY(audio(f) && audio(f)->isVisible());
    // Unlike start_cd_player further down, switching on sends Open without setting the time
    // format.
    QCOMPARE(log_.take(), QStringList{QStringLiteral("Open")});

    // Once more while on: the same window, the device asked to open again.
    switch_cd_on(*f.frame);
    QCOMPARE(f.frame->workspace()->subWindowList().size(), 1);
    QCOMPARE(log_.take(), QStringList{QStringLiteral("Open")});

    switch_cd_off(*f.frame);
    QCOMPARE(f.state.settings.cd_on, 0);
    QVERIFY(!audio(f));
    QCOMPARE(log_.take(), stop_close);

    // Off while off sends nothing.
    switch_cd_off(*f.frame);
    QCOMPARE(log_.take(), QStringList{});

    // cd_on is 0 at this point, so start_cd_player opens the player without asking the setting.
    start_cd_player(*f.frame);
    QCOMPARE(log_.take(), (QStringList{QStringLiteral("time format 10"), QStringLiteral("Open")}));
    shut_cd_player(*f.frame);
    QVERIFY(!audio(f));
    QCOMPARE(log_.take(), stop_close);
    shut_cd_player(*f.frame);
    QCOMPARE(log_.take(), QStringList{});
    QVERIFY(f.dialogs.messages.isEmpty());
}

void cd_player_test::SwitchingOnWhilePlayingKeepsPlaying() {
    frame_fixture f;
    start_playing(f);
    if (QTest::currentTestFailed()) return;
    hear(1000);
    Audio* before = audio(f);
    switch_cd_on(*f.frame);
    // The same window must survive the second switching on; the sound compared below then runs
    // through without a gap.
    QCOMPARE(audio(f), before);
    QCOMPARE(mode(f), cd_mode::playing);
    hear(1000);
    QCOMPARE(sink_->heard(), image_.frames(0, 2000));

    switch_cd_off(*f.frame);
    QVERIFY(!audio(f));
    switch_cd_on(*f.frame);
    QVERIFY(audio(f));
    // Switching off removed the player, so this is a new window whose freshly opened device is
    // stopped rather than playing on.
    QTRY_COMPARE(mode(f), cd_mode::stopped);
}

void cd_player_test::QuitAndTheFramesClosingShutThePlayer() {
    frame_fixture f;
    write_cd_on(1);
    f.start();
    log_.take();

    // A refused close leaves the player as it is.
    QVERIFY(!f.frame->close());
    QVERIFY(audio(f));
    QCOMPARE(log_.take(), QStringList{});

    // A mail is opened before Quit is chosen; choose() would fail the test if either item were
    // disabled.
    QVERIFY(choose(f, "menu_new"));
    QVERIFY(choose(f, "menu_quit"));
    QVERIFY(!f.frame->isVisible());
    QVERIFY(!audio(f));
    QCOMPARE(log_.take(), (QStringList{QStringLiteral("Stop"), QStringLiteral("Close")}));
}

void cd_player_test::VolumeWithoutAMixerSaysSo() {
    frame_fixture f;
    write_cd_on(1);
    f.start();
    const QByteArray path = qgetenv("PATH");
    // PATH is pointed at the fixture's own folder so that no volume control can be found. The
    // result is kept and PATH restored before the check, because a failing QVERIFY returns at once
    // and would leave the later tests with the changed PATH.
    qputenv("PATH", f.files.path().toLocal8Bit());
    const bool chosen = choose(f, "menu_volume");
    qputenv("PATH", path);
    QVERIFY(chosen);
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("I cannot start a volume control. Please install one, such as pavucontrol.")});
    QCOMPARE(f.dialogs.messages.first().icon, message_icon::exclamation);
    QVERIFY(audio(f));
}

void cd_player_test::TheWindowSaysWhyNothingPlays_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("absence");
    QTest::addColumn<QString>("said");
    QTest::newRow("no drive") << cd_mode::not_ready << int(cd_absence::no_drive) << QStringLiteral("No drive");
    QTest::newRow("no disc") << cd_mode::not_ready << int(cd_absence::no_disc) << QStringLiteral("No disc");
    // A device that is not ready but gives no reason says nothing, so no notice flashes up while a
    // disc is loading.
    QTest::newRow("loading") << cd_mode::not_ready << int(cd_absence::none) << QString();
    QTest::newRow("stopped") << cd_mode::stopped << int(cd_absence::none) << QString();
    QTest::newRow("door open") << cd_mode::open << int(cd_absence::none) << QString();
}

void cd_player_test::TheWindowSaysWhyNothingPlays() {
    QFETCH(int, mode);
    QFETCH(int, absence);
    QFETCH(QString, said);
    frame_fixture f;
    write_cd_on(1);
    f.start();
    scripted_->report(mode, static_cast<cd_absence>(absence));
    QTRY_COMPARE(notice(f), said);
    // The devices themselves: a machine without a drive, and a drive that is not there.
    if (absence != int(cd_absence::no_drive)) return;
    set_cd_device_factory([](std::shared_ptr<pcm_sink>) { return make_null_cd_device(); });
    // The open player has to go first: start_cd_player then creates a new one, which asks the
    // factory just set.
    unload_audio(*f.frame);
    start_cd_player(*f.frame);
    QTRY_COMPARE(notice(f), said);
    // No such file is written. The path is copied into the lambda, and a missing image has to read
    // as a missing drive.
    const std::filesystem::path missing = f.path(QStringLiteral("missing.cue")).toStdString();
    set_cd_device_factory([missing](std::shared_ptr<pcm_sink> sink) { return make_cd_image_device(missing, std::move(sink)); });
    unload_audio(*f.frame);
    start_cd_player(*f.frame);
    QTRY_COMPARE(notice(f), said);
}

void cd_player_test::ADiscImageChosenInThePlayerPlaysThroughItsButtons_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("context menu") << false;
    QTest::newRow("dropped on the window") << true;
}

void cd_player_test::ADiscImageChosenInThePlayerPlaysThroughItsButtons() {
    QFETCH(bool, dropped);
    // Called for the image files alone, as its factory is replaced at once. The sound does not
    // reach sink_, so this test watches modes and positions instead.
    use_image();
    // The window's own device: a machine without a drive.
    set_cd_device_factory([](std::shared_ptr<pcm_sink>) { return make_null_cd_device(); });
    frame_fixture f;
    write_cd_on(1);
    f.start();
    QTRY_COMPARE(notice(f), QStringLiteral("No drive"));
    const QString sheet = QString::fromStdString(image_.cue_sheet.string());
    if (dropped) {
        QMimeData data;
        // Cutting the last three letters off the sheet's path and adding "bin" names the data
        // file. Both are dropped together, and the player has to load the disc from the pair.
        data.setUrls({QUrl::fromLocalFile(sheet), QUrl::fromLocalFile(sheet.chopped(3) + QStringLiteral("bin"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(audio(f), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(audio(f), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        // The answer has to be waiting before choose_image() asks for a file.
        f.dialogs.files.push_back(sheet);
        audio(f)->choose_image();
        QCOMPARE(f.dialogs.file_dialogs.size(), 1);
        QVERIFY(!f.dialogs.file_dialogs.first().save);
    }
    QTRY_COMPARE(mode(f), cd_mode::stopped);
    QCOMPARE(notice(f), QString());
    QCOMPARE(audio(f)->device().track_count(), 3);
    QCOMPARE(audio(f)->device().time_format(), int(cd_time_format::tmsf));
    QTRY_COMPARE(enabled_buttons(audio(f)), QStringLiteral("Play Stop Eject"));
    QTest::mouseClick(button(f, "Play"), Qt::LeftButton);
    QCOMPARE(mode(f), cd_mode::playing);
    // Without a sound output the disc is paced in real time.
    const std::uint32_t start = audio(f)->device().position();
    // Just a change is awaited, since the exact position depends on the clock.
    QTRY_VERIFY(audio(f)->device().position() != start);
    QTest::mouseClick(button(f, "Stop"), Qt::LeftButton);
    QCOMPARE(mode(f), cd_mode::stopped);
    // The Audio menu drives the image as it drives a drive.
    QVERIFY(choose(f, "menu_start"));
    QCOMPARE(mode(f), cd_mode::playing);
    QCOMPARE(f.dialogs.messages.size(), 0);
}

void cd_player_test::AnUnreadableDiscImageIsSaidAndTheDriveStays() {
    frame_fixture f;
    write_cd_on(1);
    f.start();
    scripted_device* drive = scripted_;
    f.write_bytes(QStringLiteral("noise.cue"), "this is no CUE sheet\r\n");
    QVERIFY(!audio(f)->load_image(f.path(QStringLiteral("noise.cue"))));
    QCOMPARE(f.dialogs.message_texts(),
             QStringList{QStringLiteral("Cannot play this disc image!\n") + f.path(QStringLiteral("noise.cue"))});
    // The address is compared: a failed load must leave the very same device in place, not an
    // equal new one.
    QCOMPARE(&audio(f)->device(), static_cast<cd_device*>(drive));
    // The log still holds the start-up commands, so it is searched for Close instead of compared
    // whole.
    QVERIFY(!log_.take().contains(QStringLiteral("Close")));
}

QTEST_MAIN(cd_player_test)
#include "cd_player_test.moc"
