/*
 * Puts fallback families for the two Gothic names into Qt's substitution table, then makes fonts
 * by name and leaves the choice of face to Qt.
 */
#include "widgets/gothic_font.h"

#include <QStringList>

namespace qv {

void register_gothic_substitutes() {
    // A local static's initialiser runs once, even when threads meet here, so the lists are
    // inserted a single time.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                                   {QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                                    QStringLiteral("TakaoPGothic"),
                                    QStringLiteral("Noto Sans CJK JP")});
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                                   {QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                                    QStringLiteral("TakaoGothic"),
                                    QStringLiteral("Noto Sans Mono CJK JP")});
        return true;
    }();
    (void)done;
}

QFont gothic_font(qreal points) {
    register_gothic_substitutes();
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(points);
    return font;
}

}  // namespace qv
