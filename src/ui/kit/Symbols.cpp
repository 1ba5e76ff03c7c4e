/*
 * Draws bundled SVG icons by name in a single colour. A name is resolved to a parsed renderer,
 * which is drawn into a pixmap and tinted; both results are kept in static caches, the pixmaps up
 * to a fixed number. Neither cache is locked and QPixmap belongs to the GUI thread, so calls must
 * come from there.
 */
#include "ui/kit/Symbols.h"

#include <QtCore/QCache>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <memory>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found in
// the global one.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(Symbols);
}

namespace halvery {

namespace {

QString pathOf(const QString &name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// The cache owns the renderer and drops no entry, so the pointer stays valid. Null means that the
// name has no usable icon.
QSvgRenderer *renderer(const QString &name)
{
    static bool initialised = [] {
        initSymbolResources();
        return true;
    }();
    Q_UNUSED(initialised);
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->get();
    std::shared_ptr<QSvgRenderer> r;
    // A slash is refused so that a name cannot lead into another resource folder.
    if (!name.contains(u'/') && QFile::exists(pathOf(name))) {
        r = std::make_shared<QSvgRenderer>(pathOf(name));
        if (!r->isValid())
            r.reset();
    }
    // Failures are stored as null too, so an unknown name costs one file lookup and not one for
    // each repaint.
    cache.insert(name, r);
    return r.get();
}

// A rendered symbol: name, pixel size, colour and device pixel ratio.
struct RenderKey
{
    QString name;
    QSize pixels;
    QRgb rgba = 0;
    qreal dpr = 1;
    bool operator==(const RenderKey &) const = default;
};

// Must use the same fields as the comparison. The ratio counts apart from the pixels: size 16 at
// ratio 2 and size 32 at ratio 1 both give 32 pixels, but the pixmaps differ in logical size.
size_t qHash(const RenderKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.pixels.width(), key.pixels.height(), key.rgba, key.dpr);
}

// Views repaint the same few symbols at the same sizes all the time: each is
// rendered from its SVG once and kept, up to this many.
constexpr int kRenderedSymbols = 256;

} // namespace

bool Symbols::has(const QString &name)
{
    return renderer(name) != nullptr;
}

QStringList Symbols::names()
{
    renderer(QString()); // make sure the resources are registered
    QStringList result;
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList({ QStringLiteral("*.svg") });
    for (const QString &file : files)
        result << file.chopped(4);
    return result;
}

QPixmap Symbols::pixmap(const QString &name, const QSizeF &size, const QColor &color, qreal dpr)
{
    // Rounded to whole pixels, at least 1 x 1: 13 at ratio 1.5 is 19.5 and becomes 20.
    const QSize pixels = (size * dpr).toSize().expandedTo(QSize(1, 1));
    QSvgRenderer *r = renderer(name);
    if (!r) {
        QPixmap blank(pixels);
        blank.fill(Qt::transparent);
        return blank;
    }
    static QCache<RenderKey, QPixmap> rendered(kRenderedSymbols);
    const RenderKey key { name, pixels, color.rgba(), dpr };
    if (const QPixmap *found = rendered.object(key))
        return *found;
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // SourceIn keeps the coverage of what was drawn and replaces its colour, so the colours
        // inside the SVG do not show.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
    }
    // Set after painting, so that the drawing above works in raw pixels.
    pixmap.setDevicePixelRatio(dpr);
    // The cache takes ownership of the new object and may evict it later; the caller gets its own
    // implicitly shared copy.
    rendered.insert(key, new QPixmap(pixmap));
    return pixmap;
}

void Symbols::paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    if (!renderer(name) || rect.isEmpty())
        return;
    const qreal side = std::min(rect.width(), rect.height());
    // In a 40 x 20 rect at the origin the side is 20 and the square starts at (10, 0).
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(square.topLeft(), pixmap(name, square.size(), color, dpr));
}

} // namespace halvery
