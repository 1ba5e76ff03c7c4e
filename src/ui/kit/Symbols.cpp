#include "ui/kit/Symbols.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <memory>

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
    if (!name.contains(u'/') && QFile::exists(pathOf(name))) {
        r = std::make_shared<QSvgRenderer>(pathOf(name));
        if (!r->isValid())
            r.reset();
    }
    cache.insert(name, r);
    return r.get();
}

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
    const QSize pixels = (size * dpr).toSize();
    QPixmap pixmap(pixels.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QSvgRenderer *r = renderer(name);
    if (!r)
        return pixmap;
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

void Symbols::paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    if (!renderer(name) || rect.isEmpty())
        return;
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(square.topLeft(), pixmap(name, square.size(), color, dpr));
}

} // namespace halvery
