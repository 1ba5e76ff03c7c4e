#pragma once

// Folder browsing records of the HTTP API: folders, mention matches, past
// agent conversations of a folder and a routine's files.

#include "wire/coding/WireCoding.h"

namespace halvery {

// A folder on the server's machine; identified by `path`.
struct FolderEntry
{
    QString path;
    QString name;
    bool isGitRepo = false;

    bool operator==(const FolderEntry &) const = default;
    [[nodiscard]] const QString &id() const { return path; }

    static auto wireFields()
    {
        using namespace wire;
        using T = FolderEntry;
        return std::make_tuple(req("path", &T::path), req("name", &T::name), req("isGitRepo", &T::isGitRepo));
    }
};

// A file or folder that matched a mention query; identified by `path`.
struct FolderFile
{
    QString path;
    QString name;
    bool isDirectory = false;

    bool operator==(const FolderFile &) const = default;
    [[nodiscard]] const QString &id() const { return path; }

    static auto wireFields()
    {
        using namespace wire;
        using T = FolderFile;
        return std::make_tuple(req("path", &T::path), req("name", &T::name), req("isDirectory", &T::isDirectory));
    }
};

struct FolderFileList
{
    QList<FolderFile> files;

    bool operator==(const FolderFileList &) const = default;

    static auto wireFields() { return std::make_tuple(wire::req("files", &FolderFileList::files)); }
};

// An earlier agent conversation of a folder; identified by `sessionId`.
struct PastSession
{
    QString sessionId;
    QString title;
    double updatedAt = 0;
    bool isOpen = false;
    bool isApp = false;

    bool operator==(const PastSession &) const = default;
    [[nodiscard]] const QString &id() const { return sessionId; }

    static auto wireFields()
    {
        using namespace wire;
        using T = PastSession;
        return std::make_tuple(req("sessionId", &T::sessionId), req("title", &T::title),
            req("updatedAt", &T::updatedAt), req("isOpen", &T::isOpen), req("isApp", &T::isApp));
    }
};

// One file of a routine's folder; identified by `name`.
struct RoutineFile
{
    QString name;
    qint64 size = 0;
    std::optional<QString> text;
    std::optional<QString> note;
    bool isGate = false;

    bool operator==(const RoutineFile &) const = default;
    [[nodiscard]] const QString &id() const { return name; }

    static auto wireFields()
    {
        using namespace wire;
        using T = RoutineFile;
        return std::make_tuple(req("name", &T::name), req("size", &T::size), opt("text", &T::text),
            opt("note", &T::note), req("isGate", &T::isGate));
    }
};

} // namespace halvery
