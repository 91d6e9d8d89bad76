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

}  // namespace qv
