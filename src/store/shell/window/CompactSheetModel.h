#pragma once

// The compact sheet of a window while it is shown: which session, what to do
// with the summary (copy it, or continue in a new session), the extra
// instructions and the model that writes the summary. Each opening makes a
// fresh model with a fresh id.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace halvery {

enum class CompactAction { copy, continueInNewSession };

class CompactSheetModel : public QObject
{
    Q_OBJECT
public:
    explicit CompactSheetModel(QObject *parent = nullptr)
        : QObject(parent)
        , m_id(QUuid::createUuid())
    {
    }

    [[nodiscard]] const QUuid &id() const { return m_id; }
    [[nodiscard]] const std::optional<QString> &sessionID() const { return m_sessionID; }
    [[nodiscard]] CompactAction action() const { return m_action; }
    [[nodiscard]] const QString &instructions() const { return m_instructions; }
    [[nodiscard]] const QString &model() const { return m_model; }
    void setModel(const QString &model)
    {
        if (m_model == model)
            return;
        m_model = model;
        Q_EMIT changed();
    }

    void setInstructions(const QString &instructions)
    {
        if (m_instructions == instructions)
            return;
        m_instructions = instructions;
        Q_EMIT changed();
    }

    void open(const QString &sessionID, CompactAction action, const QString &instructions)
    {
        m_sessionID = sessionID;
        m_action = action;
        m_instructions = instructions;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QUuid m_id;
    std::optional<QString> m_sessionID;
    CompactAction m_action = CompactAction::copy;
    QString m_instructions;
    QString m_model = QStringLiteral("sonnet");
};

} // namespace halvery
