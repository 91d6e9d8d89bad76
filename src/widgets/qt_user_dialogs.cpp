#include "widgets/qt_user_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>

#include "text/numbers.h"
#include "widgets/geometry.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// Icons and types by a file's kind alone. NOTE: Qt's own provider looks a file's type up in
// the MIME database, which reads the start of a file whose name says nothing: in /proc such a
// read (of /proc/kmsg) never returns, and the dialog hangs for good.
class kind_icons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        if (info.isFile()) return QStringLiteral("File");
        return QStringLiteral("Special file");
    }
};

QString half_width_number(const QString& typed) { return to_qstring(typed_number(to_u16(typed))); }

// Font sizes as typed, through an input method too: "１２．５" is 12.5, " 12 " is 12.
class typed_size_validator : public QDoubleValidator {
public:
    explicit typed_size_validator(QObject* parent) : QDoubleValidator(min_font_points, max_font_points, 2, parent) {
        setNotation(QDoubleValidator::StandardNotation);
        setLocale(QLocale::c());
    }
    State validate(QString& input, int& /*pos*/) const override {
        QString number = half_width_number(input);
        int at = static_cast<int>(number.size());
        return QDoubleValidator::validate(number, at);
    }
};

QString filter_entry(const file_filter& f) { return f.label + QStringLiteral(" (") + f.patterns + u')'; }

// Whether Qt shows its file dialogs through the desktop portal (xdg-desktop-portal): the theme
// asked for by name, outside a sandbox (in one, Qt takes the portal by itself).
bool dialogs_through_portal() {
    const QString theme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME").toLower();
    return theme == u"xdgdesktopportal" || theme == u"flatpak" || theme == u"snap";
}

bool in_sandbox() { return QFile::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP"); }

std::optional<QString> run_file_dialog(const file_request& request, QFileDialog::AcceptMode mode) {
    // Qt's own words, in the user's language: the portal's dialog has no title of its own.
    const QString title = mode == QFileDialog::AcceptOpen ? QCoreApplication::translate("QFileDialog", "Open")
                                                          : QCoreApplication::translate("QFileDialog", "Save As");
    QFileDialog dialog(QApplication::activeWindow(), title, request.folder);
    kind_icons icons;
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    // Special files (FIFOs, devices, sockets) are listed like others; the commands refuse them.
    dialog.setFilter(dialog.filter() | QDir::System);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // NOTE: Qt takes an entry's patterns from its last parenthesised group. Each label carries
    // its own "(*.*)"-style text, so the real patterns follow it in a group of their own, and
    // hiding the details shows the label exactly. That also lets "all files" list names without
    // a dot, which "*.*" would hide here. The desktop's own dialog (a platform theme, the portal)
    // is used where there is one; the program asks about replacing a file itself.
    QFileDialog::Options options = QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails;
    // NOTE: through the portal the open dialog cannot be told where to start (Qt passes the
    // folder for saving only, and the portal takes it for saving only), so it opened in
    // "Recent"; and the save dialog asks before replacing a file whatever it is told, so the
    // program asked a second time. Qt's own dialog does as it is told. In a sandbox only the
    // portal reaches the user's files, so it stays there.
    if (dialogs_through_portal() && !in_sandbox()) options |= QFileDialog::DontUseNativeDialog;
    dialog.setOptions(options);
    QStringList entries;
    for (const file_filter& f : request.filters) entries << filter_entry(f);
    dialog.setNameFilters(entries);
    if (request.filter_index >= 1 && request.filter_index <= entries.size())
        dialog.selectNameFilter(entries.at(request.filter_index - 1));
    // The size, type and date columns as wide as what they show, in any language ("4 バイト").
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return files.first();
}

}  // namespace

void install_qt_translations(const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

message_answer qt_user_dialogs::message(const QString& text, message_buttons buttons, message_icon icon) {
    QMessageBox box(QApplication::activeWindow());
    // Its buttons named, not left to the platform: a fixed box is never maximised or minimised.
    box.setWindowFlags((box.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                       ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    box.setWindowTitle(QStringLiteral("Quondelvane"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(icon == message_icon::question      ? QMessageBox::Question
                : icon == message_icon::exclamation ? QMessageBox::Warning
                                                    : QMessageBox::NoIcon);
    switch (buttons) {
    case message_buttons::ok: box.setStandardButtons(QMessageBox::Ok); break;
    case message_buttons::ok_cancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case message_buttons::yes_no:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // NOTE: a message box is as wide as its text and buttons; a short text left the window
    // manager no room for the title, which came out as "Quon...lvane".
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int title_bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
        const int title = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) * 3 / 2;
        grid->addItem(new QSpacerItem(title + 4 * title_bar, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return message_answer::yes;
    case QMessageBox::No: return message_answer::no;
    case QMessageBox::Cancel: return message_answer::cancel;
    default: return buttons == message_buttons::yes_no ? message_answer::no : message_answer::ok;
    }
}

std::optional<QString> qt_user_dialogs::open_file_name(const file_request& request) {
    return run_file_dialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> qt_user_dialogs::save_file_name(const file_request& request) {
    return run_file_dialog(request, QFileDialog::AcceptSave);
}

std::optional<font_choice> qt_user_dialogs::choose_font(const font_choice& seed) {
    QFont font(seed.name);
    if (seed.size > 0) font.setPointSizeF(seed.size);
    font.setBold(seed.bold);
    font.setItalic(seed.italic);
    font.setUnderline(seed.underline);
    font.setStrikeOut(seed.strikethru);
    // A name that is not installed ("System") is shown as the face it stands for; the dialog
    // would otherwise start on the first face of its list.
    font.setFamily(QFontInfo(font).family());
    QFontDialog dialog(font, QApplication::activeWindow());
    dialog.setOptions(QFontDialog::DontUseNativeDialog);
    QLineEdit* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    // The dialog offers font, style and size: underline and strikethrough come back as they
    // went in, so their boxes are not shown.
    for (QCheckBox* effect : dialog.findChildren<QCheckBox*>())
        if (QWidget* box = effect->parentWidget(); box && box != &dialog) box->hide();
    // NOTE: the sample shares its row with the hidden effects; alone it shrinks below one line
    // of text and shows nothing. It keeps the height it has beside them.
    if (sample) sample->setMinimumHeight(twips(1260));
    // WORKAROUND: Qt's size box takes whole numbers only and drops a typed ".", so "10.5"
    // became 105. It takes a fraction here, read back as typed; the command rounds it.
    QLineEdit* size_box = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (qobject_cast<const QIntValidator*>(edit->validator())) size_box = edit;
    if (size_box) size_box->setValidator(new typed_size_validator(size_box));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    font_choice out = seed;
    out.name = chosen.family();
    out.size = chosen.pointSizeF();
    bool typed = false;
    if (const double size = size_box ? QLocale::c().toDouble(half_width_number(size_box->text()), &typed) : 0; typed)
        out.size = size;
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    return out;
}

std::optional<colour> qt_user_dialogs::choose_color(colour seed) {
    QColorDialog dialog(to_qcolor(seed), QApplication::activeWindow());
    dialog.setOptions(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return to_packed(dialog.selectedColor());
}

}  // namespace qv
