#include "widgets/readable_colours.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

QColor stronger_extreme(const QColor& back) {
    return contrast_ratio(Qt::black, back) >= contrast_ratio(Qt::white, back) ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable_text(const QColor& fore, const QColor& back) {
    return contrast_ratio(fore, back) >= min_contrast ? fore : stronger_extreme(back);
}

namespace {

QColor mixed(const QColor& from, const QColor& to, double share) {
    auto m = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(m(from.red(), to.red()), m(from.green(), to.green()), m(from.blue(), to.blue()));
}

// `wanted` moved toward the stronger extreme as little as it takes for `reads` to hold; the
// extreme when even that does not read.
template <class Reads>
QColor moved_until(const QColor& wanted, const QColor& back, Reads reads) {
    if (reads(wanted)) return wanted;
    const QColor extreme = stronger_extreme(back);
    if (!reads(extreme)) return extreme;
    double low = 0, high = 1;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        (reads(mixed(wanted, extreme, middle)) ? high : low) = middle;
    }
    return mixed(wanted, extreme, high);
}

}  // namespace

QColor readable_on(const QColor& wanted, const QColor& back) {
    // The extreme contrasts at least 4.58:1 with any colour, so some share of it is enough.
    return moved_until(wanted, back, [&](const QColor& c) { return contrast_ratio(c, back) >= min_contrast; });
}

QColor readable_thin_on(const QColor& wanted, const QColor& back) {
    return moved_until(wanted, back, [&](const QColor& c) {
        return contrast_ratio(mixed(back, c, thin_line_cover), back) >= min_contrast;
    });
}

QColor readable_text_on(const QColor& wanted, const QColor& back) {
    // Black or white contrasts at least 4.58:1 with any colour, so some share of it is enough.
    return moved_until(wanted, back, [&](const QColor& c) { return contrast_ratio(c, back) >= min_text_contrast; });
}

}  // namespace qv
