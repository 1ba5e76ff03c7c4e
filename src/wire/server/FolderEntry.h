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

    static auto wireFields();
};

// A file or folder that matched a mention query; identified by `path`.
struct FolderFile
{
    QString path;
    QString name;
    bool isDirectory = false;

    bool operator==(const FolderFile &) const = default;
    [[nodiscard]] const QString &id() const { return path; }

    static auto wireFields();
};

struct FolderFileList
{
    QList<FolderFile> files;

    bool operator==(const FolderFileList &) const = default;

    static auto wireFields();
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

    static auto wireFields();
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

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::FolderEntry)
HALVERY_WIRE_EXTERN(halvery::FolderFile)
HALVERY_WIRE_EXTERN(halvery::FolderFileList)
HALVERY_WIRE_EXTERN(halvery::PastSession)
HALVERY_WIRE_EXTERN(halvery::RoutineFile)
