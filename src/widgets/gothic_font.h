#pragma once
// The windows are drawn in the Windows Japanese Gothic faces by name; where those are not
// installed Qt substitutes the nearest Japanese Gothic that is (IPA, VL, Takao, Noto CJK).
#include <QFont>
#include <QStringList>

namespace qv {

// Registers the substitutes for "ＭＳ Ｐゴシック", "ＭＳ ゴシック" and the editor's "System" once;
// later calls do nothing. Call it before the first window is built so that every font named
// after them resolves.
void register_gothic_substitutes();

// The fixed-pitch Gothic faces, in the order they are looked for: in each, a double-byte glyph
// is exactly two half-width advances, so a column on screen is a column in the file.
const QStringList& fixed_gothic_faces();

// An editor font name that is not installed ("System" above all) resolves to the fixed-pitch
// Gothic from now on; an installed family, or one with substitutes of its own, is left as it is.
void substitute_missing_family(const QString& family);

// Whether every half-width character of the font (ASCII, half-width katakana) takes one and the
// same advance and every double-byte character two of them.
bool keeps_columns(const QFont& font);

// "ＭＳ Ｐゴシック", the proportional Gothic, at the given size in points.
QFont gothic_font(qreal points);

// The program's own windows (menus, message boxes, dialogs) in "ＭＳ Ｐゴシック" at 9 points.
void use_gothic_for_program_windows();

}  // namespace qv
