#include "ui/kit/SheetPresentation.h"

#include "ui/kit/OutsideClickCloser.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <algorithm>

namespace halvery::SheetPresentation {

namespace {

const char *const kSheetProperty = "halvery.sheet";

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
    // A presentation in the background asks for the user's attention, as the
    // platform's own presentation would: held back for a sheet over one of the
    // app's windows (it is shown while the depth is raised), passed on for a
    // dialog of its own, which nothing else would bring to the user's notice.
    const bool background = QGuiApplication::applicationState() != Qt::ApplicationActive;
    if (!sheet->parentWidget()) {
        {
            const Scope scope;
            if (background)
                sheet->setAttribute(Qt::WA_ShowWithoutActivating, true);
            sheet->open();
        }
        if (background)
            requestAttention(sheet);
        return;
    }
    const Scope scope;
    if (background)
        sheet->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // A sheet takes the look of its window: its palette and font resolve
    // against the window's, not the application's, from now on.
    sheet->setAttribute(Qt::WA_WindowPropagation);
    if (!sheet->testAttribute(Qt::WA_SetPalette))
        sheet->setPalette(QPalette());
    if (!sheet->testAttribute(Qt::WA_SetFont))
        sheet->setFont(QFont());
    sheet->setProperty(kSheetProperty, true);
    sheet->setWindowModality(Qt::NonModal);
    sheet->setResult(0);
    OutsideClickCloser::shared().attach(sheet);
    sheet->show();
    if (background)
        requestAttention(sheet);
}

bool isSheet(const QWidget *window)
{
    return window && window->isWindow()
        && (window->property(kSheetProperty).toBool() || window->windowModality() != Qt::NonModal);
}

bool hasSheet(const QWidget *window)
{
    if (!window)
        return false;
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.cbegin(), tops.cend(), [window](const QWidget *top) {
        return top != window && top->isVisible() && isSheet(top) && top->parentWidget()
            && top->parentWidget()->window() == window;
    });
}

QWidget *activeSheet()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *active = QApplication::activeWindow();
    return active && active->property(kSheetProperty).toBool() ? active : nullptr;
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
