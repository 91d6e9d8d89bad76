// What Replace All of a common word costs in a 50 MB mail, beside its yardstick measured in the
// same round on the same text: a bare QString::replace over the mail's text, plus the one edit
// that puts the result into the control (the whole replaced span as one insertion, which is what
// Replace All makes of many matches). Each round measures both once, side by side, interleaved;
// the ratios are given as min/median/max over the rounds (--rounds=N, at least 3, 5 unless told).
#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/find_replace.h"
#include "editor/text_control.h"
#include "encoding/cp932.h"
#include "text/text_search.h"
#include "side_by_side.h"

namespace {

constexpr size_t mail_bytes = 50 * 1000 * 1000;

// Most lines hold the word: its quote line too.
std::u16string fifty_megabyte_mail() {
    return qv::bench::three_line_mail(mail_bytes, u">引用されたメールの行です。quoted lines are kept as they are\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(3, std::atoi(argv[i] + 9));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::u16string mail = fifty_megabyte_mail();
    const QString word = QStringLiteral("メール"), replacement = QStringLiteral("mail");
    const qv::text_search search(word.toStdU16String(), qv::search_options{});

    qv::text_control text1;
    text1.resize(600, 400);
    text1.show();
    std::vector<double> ratios, ours_ms, bare_ms, edit_ms;
    for (int round = 0; round < rounds; ++round) {
        // Replace All, as the dialog runs it.
        text1.set_text(mail);
        QElapsedTimer clock;
        clock.start();
        const size_t replaced = qv::replace_all_in_mail(text1, search, replacement.toStdU16String());
        const double ours = static_cast<double>(clock.nsecsElapsed()) / 1e6;

        // The yardstick: the bare replace over the same text, then the one edit.
        text1.set_text(mail);
        clock.restart();
        QString raw = text1.raw_text();
        raw.replace(word, replacement);
        const double bare = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        QTextCursor all(text1.document());
        all.select(QTextCursor::Document);
        text1.setTextCursor(all);
        text1.set_sel_text(std::u16string_view(reinterpret_cast<const char16_t*>(raw.utf16()), raw.size()));
        const double edit = static_cast<double>(clock.nsecsElapsed()) / 1e6;

        ours_ms.push_back(ours);
        bare_ms.push_back(bare);
        edit_ms.push_back(edit);
        ratios.push_back(ours / (bare + edit));
        std::printf("round %d: %zu replaced; Replace All %.0f ms, bare replace %.0f ms + the edit %.0f ms\n", round + 1,
                    replaced, ours, bare, edit);
    }
    const qv::bench::spread r = qv::bench::spread_of(ratios), o = qv::bench::spread_of(ours_ms),
                           b = qv::bench::spread_of(bare_ms), e = qv::bench::spread_of(edit_ms);
    std::printf("Replace All / (bare QString::replace + the one edit): min %.2f, median %.2f, max %.2f\n", r.min,
                r.median, r.max);
    std::printf("Replace All ms: %.0f / %.0f / %.0f; bare replace ms: %.0f / %.0f / %.0f; the edit ms: %.0f / %.0f / %.0f\n",
                o.min, o.median, o.max, b.min, b.median, b.max, e.min, e.median, e.max);
    return 0;
}
