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

QColor readable_on(const QColor& wanted, const QColor& back) {
    if (contrast_ratio(wanted, back) >= min_contrast) return wanted;
    // The extreme contrasts at least 4.58:1 with any colour, so some share of it is enough.
    const QColor extreme = stronger_extreme(back);
    auto mix = [&](double share) {
        auto m = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
        return QColor(m(wanted.red(), extreme.red()), m(wanted.green(), extreme.green()),
                      m(wanted.blue(), extreme.blue()));
    };
    double low = 0, high = 1;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        (contrast_ratio(mix(middle), back) >= min_contrast ? high : low) = middle;
    }
    return mix(high);
}

}  // namespace qv
