#pragma once

// What assistive technologies see of the painted sidebar list: one child per
// row, and one per control a row offers (a session's archive button, a
// folder's archived toggle and new-session button, a paging row's "Show
// more" and "Hide"). A session row reads as one element with its composed
// label; headers and fold lines carry "expanded" or "collapsed" as value.
// The element's identifier ("sidebar.session", "sidebar.rowArchive", …) is
// its UserText, since this Qt has no identifier role. Controls hidden right
// now (the hover button away from the pointer) are there but invisible.
// Pressing an element does what a click on it does.

#include "ui/sidebar/SidebarRowPainter.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

class SidebarListView;

namespace SidebarListAccessible {

// One element: a row, or a control of a row.
struct Element
{
    QString rowID;
    SidebarRowPainter::Control control = SidebarRowPainter::Control::row;
    bool operator==(const Element &) const = default;
};

// The elements of the view's rows, in order.
[[nodiscard]] QList<Element> elements(SidebarListView &view);

// Installs the factory that gives the list its accessible interface (once).
void install();

} // namespace SidebarListAccessible

} // namespace halvery
