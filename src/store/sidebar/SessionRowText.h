#pragma once

// The texts of one session row of the sidebar, computed from the session's
// summary record: title (with its fallback), routine name, up to two lines
// under the title, relative age, spoken cache state, folder name, tooltip
// and spoken label. `SessionRow` holds the presentation rules the rest of the
// app shares (title cleaning, display title, relative time); the row view in
// the sidebar builds on the same name. GUI thread only (the relative-date
// formatter is shared and not locked).
//
// Times are milliseconds since 1970, as the wire records carry them.

#include "net/text/MarkedText.h"
#include "store/sidebar/StatusLight.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct SessionRow
{
    // Tags removed, Markdown reduced to its text, words joined by one blank.
    [[nodiscard]] static QString cleanTitle(const QString &title);
    // The cleaned title, or "New session" when that is empty or equals the
    // session folder's name.
    [[nodiscard]] static QString displayTitle(const SessionInfo &info);
    // "5 sec. ago", "3 min. ago", "yesterday": the largest calendar unit of
    // the difference in the user's language. Inside the first minute the
    // moment shown steps at 1, 5, 10, 15 and 30 seconds.
    [[nodiscard]] static QString relativeTime(double dateMs, double nowMs);
    // The next moment after `afterMs` at which relativeTime(forMs, ·) can read
    // differently.
    [[nodiscard]] static double nextRedraw(double afterMs, double forMs);

    // The preview when it holds anything but whitespace, as stored.
    [[nodiscard]] static std::optional<QString> previewText(const SessionInfo &info);
    // The preview of a session that waits on the user (open permission
    // request or a non-blank waiting reason).
    [[nodiscard]] static std::optional<QString> waitingPreview(const SessionInfo &info);
    // The first two non-empty cleaned lines of the progress text.
    [[nodiscard]] static QStringList statusLines(const SessionInfo &info);
    // Compaction status, else waiting preview, else progress, else preview.
    [[nodiscard]] static QStringList lineTexts(const SessionInfo &info);
    // Whether the lines show in the waiting (amber) tone.
    [[nodiscard]] static bool showsWaitingLine(const SessionInfo &info);

    static inline const QString kNewSession = QStringLiteral("New session");
    static inline const QString kCompacting = QStringLiteral("Compacting the conversation");
    static inline const QString kWritingSummary = QStringLiteral("Writing compact summary");
};

// The server's texts are marked (title, routine, lines, folder); the spoken
// line and the tooltip are built of what those show.
struct SessionRowText
{
    MarkedText title;
    std::optional<MarkedText> routineName;
    QList<MarkedText> lines;
    bool isModelText = true; // the lines are the session's own (Markdown) text
    bool showsWaitingLine = false;
    QString time;
    std::optional<QString> cacheText;
    MarkedText folderName;
    bool hasBoardUpdate = false;
    std::optional<QString> spokenLine;
    QString tooltip; // folder name · time

    bool operator==(const SessionRowText &) const = default;

    SessionRowText() = default;
    SessionRowText(const SessionInfo &info, bool hasBoardUpdate, double nowMs);

    // Only the texts that depend on the time (age, cache state, tooltip),
    // for the same record at a later moment.
    void refreshTime(const SessionInfo &info, double nowMs);

    // Title, lines, folder, status, time, board, cache, routine, pin; ", "-joined.
    [[nodiscard]] QString accessibilityText(StatusLight light, const SessionInfo &session, bool isPinned) const;
};

// The moments at which a relative time measured from `dateMs` can change:
// `startMs` first, then each nextRedraw of the one before. Never ends.
struct RelativeTimeSchedule
{
    double dateMs = 0;

    struct Entries
    {
        double dateMs = 0;
        double nextDateMs = 0;
        [[nodiscard]] double next()
        {
            const double out = nextDateMs;
            nextDateMs = SessionRow::nextRedraw(out, dateMs);
            return out;
        }
    };
    [[nodiscard]] Entries entries(double startMs) const { return { dateMs, startMs }; }
};

} // namespace halvery
