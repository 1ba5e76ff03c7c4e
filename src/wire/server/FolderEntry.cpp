/*
 * Maps the folder browsing records to and from JSON through one table of keys per record, which
 * the codec lines at the end put to use. Nearly all keys are required, so flags such as
 * `isGitRepo` must be sent even when false; the defaults in the header do not stand in for them.
 */
#include "wire/server/FolderEntry.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::FolderEntry::wireFields()
{
    using namespace wire;
    using T = FolderEntry;
    return std::make_tuple(req("path", &T::path), req("name", &T::name), req("isGitRepo", &T::isGitRepo));
}

auto halvery::FolderFile::wireFields()
{
    using namespace wire;
    using T = FolderFile;
    return std::make_tuple(req("path", &T::path), req("name", &T::name), req("isDirectory", &T::isDirectory));
}

auto halvery::FolderFileList::wireFields()
{
    return std::make_tuple(wire::req("files", &FolderFileList::files));
}

auto halvery::PastSession::wireFields()
{
    using namespace wire;
    using T = PastSession;
    return std::make_tuple(req("sessionId", &T::sessionId), req("title", &T::title), req("updatedAt", &T::updatedAt),
        req("isOpen", &T::isOpen), req("isApp", &T::isApp));
}

auto halvery::RoutineFile::wireFields()
{
    using namespace wire;
    using T = RoutineFile;
    // `text` and `note` may each be absent, but `size` and `isGate` are still required then.
    return std::make_tuple(req("name", &T::name), req("size", &T::size), opt("text", &T::text), opt("note", &T::note),
        req("isGate", &T::isGate));
}

HALVERY_WIRE_CODEC(halvery::FolderEntry)
HALVERY_WIRE_CODEC(halvery::FolderFile)
HALVERY_WIRE_CODEC(halvery::FolderFileList)
HALVERY_WIRE_CODEC(halvery::PastSession)
HALVERY_WIRE_CODEC(halvery::RoutineFile)
