#include "ui/kit/SheetPresentation.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QDialog>

namespace halvery::SheetPresentation {

namespace {

int &depthValue()
{
    static int value = 0;
    return value;
}

std::function<void(QWidget *)> &handler()
{
    static std::function<void(QWidget *)> value;
    return value;
}

} // namespace

int depth()
{
    return depthValue();
}

Scope::Scope()
{
    ++depthValue();
}

Scope::~Scope()
{
    --depthValue();
}

void open(QDialog *sheet)
{
    const Scope scope;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        sheet->setAttribute(Qt::WA_ShowWithoutActivating, true);
    sheet->open();
}

void requestAttention(QWidget *window)
{
    if (handler())
        handler()(window);
}

bool installAttentionHandler(std::function<void(QWidget *)> fn)
{
    if (handler())
        return false;
    handler() = std::move(fn);
    return true;
}

bool hasAttentionHandler()
{
    return bool(handler());
}

} // namespace halvery::SheetPresentation
