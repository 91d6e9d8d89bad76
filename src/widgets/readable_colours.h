#pragma once
// Colours that stay readable on whatever background the user picks: what is drawn over the
// mail's background keeps a contrast ratio of at least 3:1 to it (relative luminance as the
// WCAG defines it, ratios from 1 to 21).
#include <QColor>

namespace qv {

inline constexpr double min_contrast = 3.0;

double contrast_ratio(const QColor& a, const QColor& b);

// The colour the text is drawn in on `back`: `fore` when it contrasts enough, else black or
// white, whichever contrasts more. Only the drawing changes; the stored colour stays.
QColor readable_text(const QColor& fore, const QColor& back);

// `wanted`, moved toward black or white (whichever contrasts more with `back`) only as far as
// it takes to contrast enough with `back`.
QColor readable_on(const QColor& wanted, const QColor& back);

// How much of its colour the strongest pixels of a one-pixel smoothed line show (a wavy
// underline): the rest is the background's.
inline constexpr double thin_line_cover = 0.6;

// The same for a mark drawn as such a line: moved until even those pixels contrast enough.
// Where no colour can do that (backgrounds of middle brightness), black or white, whichever
// comes nearest.
QColor readable_thin_on(const QColor& wanted, const QColor& back);

// Text the program colours itself (a version line, a link) keeps the 4.5:1 that ordinary text
// needs to the window it is drawn on, under a dark desktop palette too.
inline constexpr double min_text_contrast = 4.5;

// `wanted`, moved toward black or white (whichever contrasts more with `back`) only as far as
// it takes to contrast 4.5:1 with `back`: a red link stays red, only darker or lighter.
QColor readable_text_on(const QColor& wanted, const QColor& back);

}  // namespace qv
