#pragma once

// The server's last board configuration answer for each scope and project
// folder, each with the number of the answer that brought it. Sheets of one
// server that show different scopes or folders each read their own entry, so
// an answer meant for one sheet never sends another asking again. It lives
// as a child of the store it records for.

#include "wire/board/BoardConfigView.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class BoardConfigAnswers : public QObject
{
    Q_OBJECT
public:
    // The store's answers, made on first use.
    static BoardConfigAnswers &of(QObject &store);
    // The store's answers when any arrived; none before.
    [[nodiscard]] static const BoardConfigAnswers *find(const QObject &store);

    struct Answer
    {
        BoardConfigView config;
        qint64 number = 0; // the store's answer count when it arrived
    };

    void record(const BoardConfigView &config, qint64 number);
    // The entry of exactly this scope and folder (an absent folder is an entry of its own).
    [[nodiscard]] const Answer *find(BoardConfigScope scope, const std::optional<QString> &projectRoot) const;
    // The newest answer of the scope, whatever its folder.
    [[nodiscard]] const Answer *latest(BoardConfigScope scope) const;

private:
    explicit BoardConfigAnswers(QObject *store);

    QHash<QString, Answer> m_answers;
    std::optional<Answer> m_latestGlobal;
    std::optional<Answer> m_latestProject;
};

} // namespace halvery
