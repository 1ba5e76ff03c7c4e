#pragma once

// The small button at the right of the options row that sends "/compact"
// to the session when the compaction rules allow it; the window menu's
// "Compact conversation" ends in the same action.

#include "ui/kit/KitButton.h"

#include <QtCore/QPointer>

namespace halvery {

class AppStore;

class CompactButton final : public KitButton
{
    Q_OBJECT
public:
    CompactButton(AppStore &store, QString id, QWidget *parent = nullptr);

    // Re-reads the rules: enabled or not.
    void refresh();
    // "Compact conversation (Ctrl+K)".
    [[nodiscard]] static QString helpText();
    // Sends "/compact" when the rules allow it now; checks them itself.
    static void compact(const QString &id, AppStore &store);

private:
    QPointer<AppStore> m_store;
    QString m_id;
};

} // namespace halvery
