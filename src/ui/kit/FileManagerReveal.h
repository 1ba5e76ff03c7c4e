#pragma once

// Showing a file of this computer in the desktop's file manager: the file
// selected when it exists (org.freedesktop.FileManager1.ShowItems, else its
// folder opened), otherwise the folder that would hold it. Paths go to the
// file manager only as file URLs, never through a shell. Tests put a
// recording substitute in place of the live one.

#include <QtCore/QString>

namespace halvery {

class FileManagerReveal
{
public:
    virtual ~FileManagerReveal() = default;
    virtual void show(const QString &path) = 0;

    // The one in use: the live one unless a substitute is set.
    static FileManagerReveal &shared();
    // Puts `reveal` in place (nullptr: the live one again); the caller keeps it.
    static void setShared(FileManagerReveal *reveal);
};

class LiveFileManagerReveal final : public FileManagerReveal
{
public:
    void show(const QString &path) override;
};

} // namespace halvery
