/*
 * Builds the CD player window and keeps its buttons in step with the device it owns. A click goes
 * straight to the current device; the device's status callback then queues status_update() on the
 * window's thread, which sets the buttons and the notice anew. A disc image, chosen from the
 * context menu or dropped, passes through load_image() to take_device(), where one device replaces
 * another. The functions at the end find, show and delete the window within the frame's workspace.
 */
#include "cdplayer/audio_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <optional>

#include "cdplayer/audio_output.h"
#include "platform/files.h"
#include "widgets/frame_services.h"
#include "widgets/geometry.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"
#include "widgets/user_dialogs.h"
#include "widgets/window_setup.h"

namespace qv {

namespace {

// A function-local static is built at its first use, so the setter works however early it is
// called. It is returned by reference: set_cd_device_factory() writes the same object that the
// Audio constructor reads.
cd_device_factory& device_factory() {
    static cd_device_factory factory;
    return factory;
}

// The style has no eject symbol; this stands for it in the table of buttons.
constexpr QStyle::StandardPixmap eject_symbol = QStyle::SP_CustomBase;

// A triangle over a bar, in the colour of the style's other symbols.
QIcon drawn_eject_icon(const QWidget& widget) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(widget.palette().color(QPalette::WindowText));
    // On the 32 by 32 pixmap the triangle's tip is at y 5 and its base at y 19; the bar runs from
    // y 23 to 27. Both span x 4 to 28, so their edges line up.
    const QPointF triangle[] = {{16, 5}, {28, 19}, {4, 19}};
    p.drawPolygon(triangle, 3);
    p.drawRect(QRectF(4, 23, 24, 4));
    return QIcon(pixmap);
}

// The one CUE sheet among dropped files; a BIN file dropped beside it is named by the sheet.
std::optional<QString> dropped_cue_sheet(const QMimeData* data) {
    // Dropping disc.cue with disc.bin gives disc.cue; a.cue with b.cue gives nothing, as does a
    // drop without a sheet. A single URL that is not a local file refuses the whole drop, even
    // beside a good sheet.
    if (!data || !data->hasUrls()) return std::nullopt;
    std::optional<QString> sheet;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return std::nullopt;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) != 0) continue;
        if (sheet) return std::nullopt;
        sheet = path;
    }
    return sheet;
}

// An empty text means that nothing is absent; status_update() hides the notice by it.
QString absence_text(cd_absence absence) {
    switch (absence) {
    case cd_absence::no_drive:
        return QStringLiteral("No drive");
    case cd_absence::no_disc:
        return QStringLiteral("No disc");
    case cd_absence::none:
        break;
    }
    return {};
}

}  // namespace

void set_cd_device_factory(cd_device_factory factory) { device_factory() = std::move(factory); }

Audio::Audio(frame_services* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    setObjectName(QStringLiteral("Audio"));
    setWindowTitle(QStringLiteral("CD Player"));
    setFixedSize(twips(2445, 690));
    setAcceptDrops(true);

    // Made before the device, which is handed its sink.
    output_ = new audio_output(this);
    const cd_device_factory& factory = device_factory();
    device_ = factory ? factory(output_->sink()) : make_cd_device(output_->sink());
    // A factory may return null. From here on device_ must not be null, since device() and the
    // button handlers use it unchecked.
    if (!device_) device_ = make_null_cd_device();

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("MMControl1"));
    bar->setGeometry(twips_rect(0, 120, 2370, 495));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each button is named after the command it sends.
    struct button {
        const char* name;
        QStyle::StandardPixmap icon;
        bool (cd_device::*command)();
    };
    // The order must match that of states in status_update(), which pairs the two by index through
    // buttons_.
    static constexpr button bar_buttons[] = {
        {"Prev", QStyle::SP_MediaSkipBackward, &cd_device::prev_track},
        {"Next", QStyle::SP_MediaSkipForward, &cd_device::next_track},
        {"Play", QStyle::SP_MediaPlay, &cd_device::play},
        {"Pause", QStyle::SP_MediaPause, &cd_device::pause},
        {"Stop", QStyle::SP_MediaStop, &cd_device::stop},
        {"Eject", eject_symbol, &cd_device::eject},
    };
    // The handler connected below looks up device_ at each click, so the buttons need no new
    // connection when load_image() swaps the device.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const button& b = bar_buttons[i];
        auto* tool = new QToolButton(bar);
        tool->setObjectName(QLatin1String(b.name));
        tool->setToolTip(QLatin1String(b.name));
        tool->setAccessibleName(QLatin1String(b.name));
        // The drawn icon is only the fallback for an icon theme without media-eject.
        tool->setIcon(b.icon == eject_symbol
                          ? QIcon::fromTheme(QStringLiteral("media-eject"), drawn_eject_icon(*this))
                          : style()->standardIcon(b.icon));
        tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The button only sends its command; the device tells what became of it.
        connect(tool, &QToolButton::clicked, this, [this, command = b.command] { (device_.get()->*command)(); });
        layout->addWidget(tool);
        buttons_[i] = tool;
    }

    // Over the bar, whose buttons are all off while it shows: the user learns why nothing plays.
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setAutoFillBackground(true);
    notice_->setGeometry(bar->geometry());
    notice_->hide();

    // Moving device_ into the argument leaves the member empty, so take_device() finds no earlier
    // device to stop. It comes last because its status_update() needs the buttons and the notice
    // in place.
    take_device(std::move(device_));
}

Audio::~Audio() {
    // Waits for a status call in progress; after it nothing reaches this window any more.
    device_->set_status_callback({});
    // Destroyed here, before the QWidget destructor deletes the child output_ whose sink the
    // device was given.
    device_.reset();
}

// Takes ownership of the new device, which must not be null. The old one loses its callback first,
// so that its stop() and close() queue no updates. An update already queued does no harm:
// status_update() reads whichever device is current when it runs.
void Audio::take_device(std::unique_ptr<cd_device> device) {
    if (device_ && device_ != device) {
        device_->set_status_callback({});
        device_->stop();
        device_->close();
    }
    device_ = std::move(device);
    // NOTE: the device calls this on its own threads too; the window is reached only through
    // its event queue, which drops what is left for it once it is gone.
    device_->set_status_callback(
        [this] { QMetaObject::invokeMethod(this, [this] { status_update(); }, Qt::QueuedConnection); });
    // Called directly, so that the buttons fit the new device without waiting for its first
    // notice.
    status_update();
}

// The image is opened before anything is replaced: on failure it is destroyed on return, and the
// current device has not been touched. Without a frame the failure shows only in the false result.
bool Audio::load_image(const QString& cue_sheet) {
    std::unique_ptr<cd_device> image = make_cd_image_device(to_path(to_u16(cue_sheet)), output_->sink());
    // start_cd_player() sets the time format on the device of that moment only, so it has to be
    // carried over to each new one.
    image->set_time_format(device_->time_format());
    if (!image->open()) {
        if (frame_)
            frame_->dialogs().message(QStringLiteral("Cannot play this disc image!\n") +
                                          to_qstring(shown_path_text(to_u16(cue_sheet))),
                                      message_buttons::ok, message_icon::exclamation);
        return false;
    }
    take_device(std::move(image));
    return true;
}

// Without a frame there is no dialog to ask with, and a cancelled dialog loads nothing.
void Audio::choose_image() {
    if (!frame_) return;
    file_request request;
    request.filters = {{QStringLiteral("CUEｼｰﾄ (*.cue)"), QStringLiteral("*.cue")},
                       {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), QStringLiteral("*")}};
    request.folder = to_qstring(frame_->state().settings.data_folder);
    if (const std::optional<QString> path = frame_->dialogs().open_file_name(request)) load_image(*path);
}

void Audio::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("Audio_menu"));
    menu.addAction(QStringLiteral("Disc Image(&I)..."), this, &Audio::choose_image)
        ->setObjectName(QStringLiteral("menu_image"));
    menu.exec(event->globalPos());
}

void Audio::dragEnterEvent(QDragEnterEvent* event) {
    // Left unaccepted, the drag is refused at the window's edge and no drop follows.
    if (dropped_cue_sheet(event->mimeData())) event->acceptProposedAction();
}

void Audio::dropEvent(QDropEvent* event) {
    const std::optional<QString> sheet = dropped_cue_sheet(event->mimeData());
    if (!sheet) return;
    event->acceptProposedAction();
    // Not inside the drop: a message box from here would hold the file manager's drag.
    QMetaObject::invokeMethod(this, [this, path = *sheet] { load_image(path); }, Qt::QueuedConnection);
}

// Null while the window has no QMdiSubWindow as its parent, as when it is created on its own.
QMdiSubWindow* Audio::sub_window() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

// The subwindow passes its close request to this widget, and ignoring it keeps both open.
// unload_audio() gets round this because deleting a widget sends no close event.
void Audio::closeEvent(QCloseEvent* event) { event->ignore(); }

// Reads everything from the device and keeps nothing from earlier calls, so repeated or late
// updates are harmless. With no_disc, for example, the notice shows "No disc" over the bar; with
// none the text is empty and the bar is uncovered.
void Audio::status_update() {
    const cd_buttons on = enabled_buttons(device_->mode());
    const bool states[] = {on.prev, on.next, on.play, on.pause, on.stop, on.eject};
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(states[i]);
    const QString why = absence_text(device_->absence());
    notice_->setText(why);
    notice_->setAccessibleName(why);
    notice_->setVisible(!why.isEmpty());
}

// Returns the first Audio among the subwindows; qobject_cast gives null for a subwindow of another
// kind or an empty one.
Audio* find_audio(const frame_services& frame) {
    for (QMdiSubWindow* sub : frame.workspace()->subWindowList())
        if (auto* audio = qobject_cast<Audio*>(sub->widget())) return audio;
    return nullptr;
}

Audio& show_audio(frame_services& frame) {
    Audio* audio = find_audio(frame);
    if (!audio) {
        // Made without a parent: addSubWindow() puts it into a new subwindow, which then owns it.
        audio = new Audio(&frame);
        QMdiSubWindow* sub = frame.workspace()->addSubWindow(
            audio, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
        sub->setObjectName(QStringLiteral("Audio_window"));
        drop_system_menu_keys(sub);
        sub->adjustSize();
        // The size is frozen only after adjustSize() has fitted the subwindow to the fixed size of
        // its content.
        sub->setFixedSize(sub->size());
    }
    audio->sub_window()->show();
    return *audio;
}

// Deleting the subwindow deletes the Audio inside it, and its destructor releases the device. No
// stop() or close() is sent from here; shut_cd_player() sends both beforehand.
void unload_audio(frame_services& frame) {
    if (Audio* audio = find_audio(frame)) delete audio->sub_window();
}

}  // namespace qv
