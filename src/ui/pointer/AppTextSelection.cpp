#include "ui/pointer/AppTextSelection.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace halvery::AppTextSelection {

namespace {

struct Holder
{
    QPointer<QObject> object;
    std::function<void()> drop;
};

QList<Holder> &holders()
{
    static QList<Holder> all;
    return all;
}

void forgetGone()
{
    holders().removeIf([](const Holder &h) { return h.object.isNull(); });
}

} // namespace

void join(QObject *holder, std::function<void()> drop)
{
    if (!holder || !drop)
        return;
    forgetGone();
    holders().append({ holder, std::move(drop) });
}

void claim(const QObject *holder)
{
    forgetGone();
    // A drop may lay a view out or repaint it; the holders are walked as they stood.
    const QList<Holder> others = holders();
    for (const Holder &other : others) {
        if (other.object && other.object != holder)
            other.drop();
    }
}

} // namespace halvery::AppTextSelection
