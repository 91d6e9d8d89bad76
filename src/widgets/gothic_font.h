#pragma once
// The windows are drawn in the Windows Japanese Gothic faces by name; where those are not
// installed Qt substitutes the nearest Japanese Gothic that is (IPA, VL, Takao, Noto CJK).
#include <QFont>

namespace qv {

// Registers the substitutes for "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" once; later calls do nothing.
// Call it before the first window is built so that every font named after them resolves.
void register_gothic_substitutes();

// "ＭＳ Ｐゴシック", the proportional Gothic, at the given size in points.
QFont gothic_font(qreal points);

}  // namespace qv
