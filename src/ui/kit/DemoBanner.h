#pragma once

// The notice shown while the app runs on the demo stack: "Demo: sample
// sessions, no computer connected" with a "Leave Demo" action. Empty (and hidden)
// while demo mode is off. Leaving is the owner's: the action calls the
// callback it was given.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace halvery {

class AlertCard;

class DemoBanner : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kMessage = QStringLiteral("Demo: sample sessions, no computer connected");
    static inline const QString kLeaveTitle = QStringLiteral("Leave Demo");

    DemoBanner(QString message, std::function<void()> leaveDemo, QWidget *parent = nullptr);

    // Builds the card while demo mode is on; removes it when off.
    void setDemo(bool isDemo);
    [[nodiscard]] bool isDemo() const { return m_isDemo; }
    [[nodiscard]] const QString &message() const { return m_message; }
    // The card, while demo mode is on.
    [[nodiscard]] AlertCard *card() const { return m_card; }

private:
    QString m_message;
    std::function<void()> m_leaveDemo;
    QPointer<AlertCard> m_card;
    bool m_isDemo = false;
};

} // namespace halvery
