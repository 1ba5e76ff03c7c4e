#pragma once

// Which changed files of a session's board are open, how an open Markdown file is shown,
// and the diff results of recently shown files. One shared instance serves every window;
// the open keys and modes live for the run and are never saved. A key names one listed
// file: its path in the list of this turn, "earlier:" + path in the earlier list, so the
// same file opens in one list and stays shut in the other. Main thread only.

#include "ui/tools/EditDiff.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

namespace halvery {

enum class ChangedFileDiffMode { diff, rendered };

namespace ChangedFileDiffModes {
inline constexpr ChangedFileDiffMode all[] = { ChangedFileDiffMode::diff, ChangedFileDiffMode::rendered };
[[nodiscard]] QString rawValue(ChangedFileDiffMode mode); // "diff", "rendered"
[[nodiscard]] QString title(ChangedFileDiffMode mode); // "Diff", "Rendered"
} // namespace ChangedFileDiffModes

class ChangedFileDiffs final : public QObject
{
    Q_OBJECT

public:
    // Results of this many files are kept, the first stored dropped first.
    static constexpr qsizetype kResultLimit = 32;

    explicit ChangedFileDiffs(QObject *parent = nullptr);
    static ChangedFileDiffs &shared();

    [[nodiscard]] bool isOpen(const QString &session, const QString &key) const;
    void setOpen(bool isOpen, const QString &session, const QString &key);
    // The stored mode; diff when none is stored. Closing a file keeps its mode.
    [[nodiscard]] ChangedFileDiffMode mode(const QString &session, const QString &key) const;
    void setMode(ChangedFileDiffMode mode, const QString &session, const QString &key);

    // The diff of a file's saved parts: one merged result when several parts lay over one
    // another, else one result per part. Cached by path and parts; filling or evicting the
    // cache signals nothing.
    [[nodiscard]] QList<EditDiff::Result> diffResults(const QString &path, const QList<QStringList> &parts);
    [[nodiscard]] bool hasResults(const QString &path, const QList<QStringList> &parts) const;

    // Whether a path is shown as Markdown (".md" or ".markdown", in any case).
    [[nodiscard]] static bool isMarkdown(const QString &path);
    // The key of a file in the earlier list.
    [[nodiscard]] static QString earlierKey(const QString &path) { return QStringLiteral("earlier:") + path; }

Q_SIGNALS:
    // An open key or a mode changed.
    void changed();

private:
    struct CacheKey
    {
        QString path;
        QList<QStringList> parts;
        bool operator==(const CacheKey &) const = default;
        friend size_t qHash(const CacheKey &key, size_t seed = 0) { return qHashMulti(seed, key.path, key.parts); }
    };

    QHash<QString, QSet<QString>> m_openKeysBySession;
    QHash<QString, QHash<QString, ChangedFileDiffMode>> m_modesBySession;
    QHash<CacheKey, QList<EditDiff::Result>> m_results;
    QList<CacheKey> m_cacheOrder;
};

} // namespace halvery
