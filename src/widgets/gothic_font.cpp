#include "widgets/gothic_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

namespace qv {

const QStringList& fixed_gothic_faces() {
    static const QStringList faces{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                   QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")};
    return faces;
}

void register_gothic_substitutes() {
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                                   {QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                                    QStringLiteral("TakaoPGothic"),
                                    QStringLiteral("Noto Sans CJK JP")});
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), fixed_gothic_faces());
        // NOTE: "System" is the editor's font in a fresh settings file; left to fontconfig it
        // becomes a proportional Latin face with proportional kana from a fallback.
        QFont::insertSubstitutions(QStringLiteral("System"), fixed_gothic_faces());
        return true;
    }();
    (void)done;
}

void substitute_missing_family(const QString& family) {
    register_gothic_substitutes();
    if (family.isEmpty() || !QFont::substitutes(family).isEmpty() || QFontDatabase::hasFamily(family)) return;
    QFont::insertSubstitutions(family, fixed_gothic_faces());
}

bool keeps_columns(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal half = metrics.horizontalAdvance(QLatin1Char('0'));
    if (half <= 0) return false;
    auto is = [&](const QString& sample, qreal advances) {
        for (QChar c : sample)
            if (std::abs(metrics.horizontalAdvance(c) - advances * half) > 0.01) return false;
        return true;
    };
    return is(QStringLiteral("iW .@|ｱﾟ"), 1) && is(QStringLiteral("あア漢Ａ　ー"), 2);
}

QFont gothic_font(qreal points) {
    register_gothic_substitutes();
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(points);
    return font;
}

void use_gothic_for_program_windows() { QApplication::setFont(gothic_font(9)); }

}  // namespace qv
