#include "ui/servers/ServerDialogs.h"

#include "store/app/AppController.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/servers/AddServerView.h"
#include "ui/servers/ServerPageView.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

namespace {

constexpr int kMinDialogHeight = 160;
constexpr int kMaxDialogHeight = 640;

QDialog *makeDialog(QWidget *window, const QString &name, const QString &title)
{
    auto *dialog = new QDialog(window);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // Over a window it is a sheet (SheetPresentation); alone it holds the app.
    if (!window)
        dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(520, 640);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(name + QStringLiteral(".scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->setContentsMargins(12, 0, 12, 12);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

void setPage(QDialog *dialog, QWidget *page)
{
    auto *scroll = dialog->findChild<QScrollArea *>();
    scroll->setWidget(page);
    // The window fits its page (a short form gets a short window) up to the
    // height where the page scrolls.
    // The chrome is all the dialog's column holds besides the page: its
    // margins, the gap above the buttons, the buttons and the scroll frame.
    const auto *buttons = dialog->findChild<QDialogButtonBox *>();
    const QLayout *column = dialog->layout();
    const QMargins margins = column->contentsMargins();
    const int frame = 2 * scroll->frameWidth();
    const int width = dialog->width();
    // Measured as wide as the page is beside a scroll bar: a scroll area that
    // once showed its bar keeps it unless the page fits beside it too.
    const int pageWidth
        = width - margins.left() - margins.right() - frame - scroll->verticalScrollBar()->sizeHint().width();
    const int pageHeight
        = std::max(page->hasHeightForWidth() ? page->heightForWidth(pageWidth) : page->sizeHint().height(),
            page->minimumSizeHint().height());
    const int chrome
        = margins.top() + margins.bottom() + frame + (buttons ? buttons->sizeHint().height() + column->spacing() : 0);
    dialog->resize(width, std::clamp(pageHeight + chrome, kMinDialogHeight, kMaxDialogHeight));
}

void showServerPage(AppController &controller, QDialog *dialog, const QString &entryID)
{
    auto *page = new ServerPageView(controller.hub(), controller.clock(), entryID);
    QObject::connect(page, &ServerPageView::removed, dialog, &QDialog::accept);
    QObject::connect(page, &QWidget::windowTitleChanged, dialog, &QWidget::setWindowTitle);
    dialog->setWindowTitle(page->windowTitle());
    setPage(dialog, page);
}

} // namespace

QDialog *ServerDialogs::openAddServer(AppController &controller, QWidget *window)
{
    if (!controller.isBuilt())
        return nullptr;
    QDialog *dialog = makeDialog(window, QStringLiteral("addServerDialog"), QStringLiteral("Add Server"));
    auto *form = new AddServerView(controller.hub(), controller.clock(), std::nullopt);
    // Queued: the form is replaced (and deleted) after it has finished adding.
    QObject::connect(
        form, &AddServerView::added, dialog,
        [&controller, dialog](const QString &entryID) { showServerPage(controller, dialog, entryID); },
        Qt::QueuedConnection);
    setPage(dialog, form);
    SheetPresentation::open(dialog);
    return dialog;
}

QDialog *ServerDialogs::openServerPage(AppController &controller, QWidget *window, const QString &entryID)
{
    if (!controller.isBuilt())
        return nullptr;
    QDialog *dialog = makeDialog(window, QStringLiteral("serverPageDialog"), QStringLiteral("Server"));
    showServerPage(controller, dialog, entryID);
    SheetPresentation::open(dialog);
    return dialog;
}

} // namespace halvery
