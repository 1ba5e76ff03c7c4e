#pragma once

// The server pages as sheets over a main window (SheetPresentation): the
// add-server form (which turns into the new server's page once added) and a
// configured server's page.

#include <QtCore/QString>

class QDialog;
class QWidget;

namespace halvery {

class AppController;

namespace ServerDialogs {

QDialog *openAddServer(AppController &controller, QWidget *window);
QDialog *openServerPage(AppController &controller, QWidget *window, const QString &entryID);

} // namespace ServerDialogs

} // namespace halvery
