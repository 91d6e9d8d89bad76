#include "widgets/qt_user_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include "widgets/packed_colour.h"

namespace qv {

namespace {

QString filter_entry(const file_filter& f) { return f.label + QStringLiteral(" (") + f.patterns + u')'; }

std::optional<QString> run_file_dialog(const file_request& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow(), QString(), request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // NOTE: Qt takes an entry's patterns from its last parenthesised group. Each label carries
    // its own "(*.*)"-style text, so the real patterns follow it in a group of their own, and
    // hiding the details shows the label exactly. That also lets "all files" list names without
    // a dot, which "*.*" would hide here. We draw the dialog ourselves so this holds everywhere,
    // and the program asks about replacing a file itself.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    QStringList entries;
    for (const file_filter& f : request.filters) entries << filter_entry(f);
    dialog.setNameFilters(entries);
    if (request.filter_index >= 1 && request.filter_index <= entries.size())
        dialog.selectNameFilter(entries.at(request.filter_index - 1));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return files.first();
}

}  // namespace

message_answer qt_user_dialogs::message(const QString& text, message_buttons buttons, message_icon icon) {
    QMessageBox box(QApplication::activeWindow());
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
    QFontDialog dialog(font, QApplication::activeWindow());
    dialog.setOptions(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    font_choice out = seed;
    out.name = chosen.family();
    out.size = chosen.pointSizeF();
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    // Qt's dialog offers underline and strikethrough too; what the user ticks there counts.
    out.underline = chosen.underline();
    out.strikethru = chosen.strikeOut();
    return out;
}

std::optional<colour> qt_user_dialogs::choose_color(colour seed) {
    QColorDialog dialog(to_qcolor(seed), QApplication::activeWindow());
    dialog.setOptions(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return to_packed(dialog.selectedColor());
}

}  // namespace qv
