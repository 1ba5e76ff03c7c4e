#pragma once

// The sessions page: the cache warning margin, the context budget the ring
// beside the message field fills to (edited in thousands of tokens), and
// "Show hidden notices again" over every server's store.

#include <QtWidgets/QWidget>

#include <QtCore/QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace halvery {

class ServerHub;

class SessionsSection : public QWidget
{
    Q_OBJECT
public:
    explicit SessionsSection(ServerHub &hub, QWidget *parent = nullptr);

    // The standard margins, with an other stored value sorted in.
    [[nodiscard]] static QList<qint64> cacheWarningMarginChoices(qint64 stored);
    // The stored budget shown in thousands, clamped to 10...2000.
    [[nodiscard]] static qint64 shownBudget(qint64 storedTokens);
    // A committed number of thousands as stored tokens, clamped.
    [[nodiscard]] static qint64 storedBudget(qint64 thousands);
    // Parses the field's text in the user's locale and stores it; a text
    // that is no integer stores nothing and the field shows the stored value.
    void commitBudget();
    void showHiddenNotices();

private:
    void sync();
    void watchStores();

    QPointer<ServerHub> m_hub;
    QComboBox *m_margin;
    QLineEdit *m_budget;
    QPushButton *m_showNotices;
    QList<QMetaObject::Connection> m_storeLinks;
};

} // namespace halvery
