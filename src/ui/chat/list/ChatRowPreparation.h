#pragma once

// Off-screen preparation of the costly rows: for every expanded tool call of the rows
// that have something expanded, fill the shared, lock-guarded text caches of the tool
// views (command lines, output, edit diffs and their styled lines, input lines, result
// layouts, listings) away from the GUI thread, and give native Bash rows and opened tool
// runs whose lines are Bash calls, closed calls or closed notices their exact height
// before their cells exist. The list starts one preparation per update on a
// low-priority pool thread and cancels the previous one; the result comes back by a
// queued call and is checked again there.

#include "store/session/SessionStateTypes.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

namespace halvery {

struct ChatRowPreparationRow
{
    QString rowID;
    QList<ChatItem> items; // the item; a run's items; a subagent run's own item
    QSet<QString> expandedIDs;
    QSet<QString> fullResultIDs;
    bool hasFooter = false;
    // A tool run: whether the session works on it, and its footer's height.
    bool isRun = false;
    bool isWorking = false;
    std::optional<double> footerHeight {};
};

// A snapshot taken on the GUI thread: it holds copies, never live state.
struct ChatRowPreparationRequest
{
    QString sessionID;
    qint64 width = 0; // whole points
    QString typographyKey;
    double bodySize = 13;
    // The typography's code family: the Bash cell lays itself out with it, so the
    // prepared height must too.
    QString codeFamily;
    bool isDark = false;
    // The typography tool runs are laid out with.
    AppTypography typography;
    QList<ChatRowPreparationRow> rows;
};

struct ChatRowPreparation
{
    ChatRowPreparation() = delete;

    using Heights = QHash<QString, double>;
    using CancelFlag = std::shared_ptr<std::atomic_bool>;

    // The content of a native Bash cell, as its layout takes it.
    struct BashContent
    {
        QString command;
        QString result;
        bool isError = false;
        bool showsAllLines = false;
        std::optional<qint64> inputCutAt;
        std::optional<qint64> resultCutAt;
        bool hasFooter = false;
    };
    // The height of a native Bash row at a width, body size and code family: the Bash
    // cell's layout unless a test installs another measure.
    using BashHeight
        = std::function<double(const BashContent &, double rowWidth, double bodySize, const QString &codeFamily)>;
    static void setBashHeight(BashHeight measure);

    // Fills the caches and gives the native Bash and tool run heights; checks `cancel` before every
    // row and then gives what it has. Callable from any thread.
    [[nodiscard]] static Heights prepare(const ChatRowPreparationRequest &request, const CancelFlag &cancel = {});

    // How many rows prepare() passed over so far (for tests of cancelling).
    [[nodiscard]] static quint64 preparedRowCount();
};

} // namespace halvery
