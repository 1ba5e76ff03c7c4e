/*
 * Puts each attention request through one rule and counts it as passed or held back before the
 * desktop is alerted. Requests come from sheet presentation through the handler set at install, or
 * from direct calls.
 */
#include "app/AppAttention.h"

#include "ui/kit/SheetPresentation.h"

#include <QtWidgets/QApplication>

namespace halvery::AppAttention {

namespace {
bool g_installed = false;
int g_passed = 0;
int g_heldBack = 0;
} // namespace

int passedCount()
{
    return g_passed;
}

int heldBackCount()
{
    return g_heldBack;
}

bool install()
{
    if (g_installed)
        return false;
    g_installed = true;
    SheetPresentation::installAttentionHandler([](QWidget *window) { request(window); });
    return true;
}

bool isInstalled()
{
    return g_installed;
}

bool passes(bool appActive, int sheetBeginDepth)
{
    // An inactive app at depth 1 is held back; at depth 0 it passes.
    return appActive || sheetBeginDepth <= 0;
}

bool request(QWidget *window)
{
    return request(window, QGuiApplication::applicationState() == Qt::ApplicationActive);
}

bool request(QWidget *window, bool appActive)
{
    if (!passes(appActive, SheetPresentation::depth())) {
        ++g_heldBack;
        return false;
    }
    ++g_passed;
    // With a null window Qt alerts for all top-level windows.
    QApplication::alert(window ? window->window() : nullptr);
    return true;
}

} // namespace halvery::AppAttention
