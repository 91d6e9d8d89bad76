#include "widgets/program_icon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace qv {
namespace {

QPixmap render_icon(QSvgRenderer& drawing, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawing.render(&painter);
    return pixmap;
}

}  // namespace

QIcon program_icon() {
    // Rendered here rather than through Qt's SVG icon plugin, so a system without that plugin
    // still shows the icon. The drawing is small; it is read afresh on each call.
    QSvgRenderer drawing(QStringLiteral(":/quondelvane/quondelvane.svg"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(render_icon(drawing, size));
    return icon;
}

QPixmap program_picture() {
    QSvgRenderer drawing(QStringLiteral(":/quondelvane/quondelvane.svg"));
    return render_icon(drawing, 32);
}

void draw_program_picture(QPainter& painter, const QRectF& place) {
    static QSvgRenderer drawing(QStringLiteral(":/quondelvane/quondelvane.svg"));
    drawing.render(&painter, place);
}

}  // namespace qv
