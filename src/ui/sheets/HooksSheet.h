#pragma once

// The hooks of one session, by event: a banner when hooks are off or
// limited, one row per hook ("<event>#<position>" is its identity, so the
// row at the same place stays open across a refresh) that opens to its
// command (a code box for "command" hooks, Markdown otherwise) and details,
// and the states for a failure, an unreachable server and loading. It only
// reads the session's hooks state; row clicks and "Try again" go to the
// store.

#include "wire/server/HooksListing.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace halvery {

class AlertCard;
class AppStore;
class SessionState;
class SheetForm;

class HooksSheet : public QWidget
{
    Q_OBJECT
public:
    HooksSheet(AppStore &store, QString id, QWidget *parent = nullptr);

    [[nodiscard]] static std::optional<QString> bannerText(const HooksListing &listing) { return listing.banner(); }
    [[nodiscard]] static QString caption(const HooksListingHook &hook) { return hook.caption(); }
    [[nodiscard]] static QString rowID(const QString &event, qsizetype position);

    [[nodiscard]] AlertCard *banner() const { return m_banner; }
    [[nodiscard]] SheetForm *form() const { return m_form; }

private:
    void scheduleRefresh();
    void refresh();
    QWidget *makeRow(const HooksListingEvent &event, qsizetype position, bool expanded);
    QWidget *makeDetails(const HooksListingHook &hook);

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    AlertCard *m_banner = nullptr;
    QWidget *m_bannerInset = nullptr;
    SheetForm *m_form = nullptr;
    bool m_refreshPending = false;
};

} // namespace halvery
