// The files and images of a session's draft: attaching files with their
// limits, uploading them in the background, and bringing the images and
// files of a draft from the server (or of a restored prompt) into the
// composer, fetching image bytes by id.

#include "store/app/AppStore.h"

#include "net/NetworkError.h"
#include "net/OffThread.h"
#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "store/app/StoreLog.h"
#include "store/composer/ImageAttachment.h"
#include "store/images/ChatImageCache.h"
#include "store/images/ImageWorkers.h"

#include <QtCore/QUuid>

namespace halvery {

// Attaches all the files or none: every check runs before the draft is touched, so one file too
// many or too large leaves the draft unchanged. An empty list is no error, even offline.
std::optional<FileAttachmentError> AppStore::attachFiles(const QList<AttachedFile> &files, const QString &id)
{
    if (files.isEmpty())
        return std::nullopt;
    if (!m_connection.isOnline() || m_isReadOnly)
        return FileAttachmentError::offline();
    SessionState &st = state(id);
    QList<std::pair<DraftFile, QByteArray>> pending;
    for (const AttachedFile &file : files) {
        // Counts the files already in the draft and those accepted in this call. With a limit of
        // 10, 9 held files leave room for one more, and the next one makes 9 + 1 > 9 and is
        // refused.
        if (st.draftFiles().size() + pending.size() > FileAttachmentError::kMaxFiles - 1)
            return FileAttachmentError::tooMany();
        // A file of exactly the limit is accepted.
        if (file.data.size() > FileAttachmentError::kMaxFileBytes)
            return FileAttachmentError::tooLarge(file.name);
        // The fresh id identifies the row when its upload ends, as two files may share a name. The
        // empty last value marks the row as still uploading.
        pending.append({ DraftFile { QUuid::createUuid().toString(QUuid::WithoutBraces), file.name,
                             qint64(file.data.size()), std::nullopt },
            file.data });
    }
    QList<DraftFile> draftFiles = st.draftFiles();
    for (const auto &[draftFile, data] : std::as_const(pending))
        draftFiles.append(draftFile);
    // The rows must be in the draft before the uploads start. A QCoro task runs at once up to its
    // first suspension, so an upload that fails immediately already looks for its row.
    st.setDraftFiles(std::move(draftFiles));
    // The tasks are not awaited, so the uploads overlap and may finish in any order.
    for (const auto &[draftFile, data] : std::as_const(pending))
        upload(draftFile, data, id);
    return std::nullopt;
}

// Takes everything by value, since the caller's loop variables are gone while the upload is still
// running. The outcome ends in exactly one of finishUpload or failUpload.
QCoro::Task<void> AppStore::upload(DraftFile file, QByteArray data, QString id)
{
    QPointer<AppStore> self(this);
    const std::shared_ptr<SessionsAPI> api = m_config.api;
    std::optional<ChatFile> uploaded;
    std::exception_ptr failure;
    try {
        // A missing API takes the same path as a failed call, so the row is removed and the user
        // gets a message.
        if (!api)
            throw ServerError::unreachable();
        QCoro::Task<ChatFile> call = api->uploadFile(file.name, data);
        uploaded = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (uploaded)
        self->finishUpload(file.id, *uploaded, id);
    else
        self->failUpload(file, failure, id);
}

// Finds the row by its local id and fills in the server's file, which turns it from uploading into
// uploaded. The list is read afresh, so changes made during the upload are kept.
void AppStore::finishUpload(const QString &fileID, const ChatFile &file, const QString &id)
{
    SessionState &st = state(id);
    QList<DraftFile> files = st.draftFiles();
    const auto found
        = std::find_if(files.begin(), files.end(), [&fileID](const DraftFile &f) { return f.id == fileID; });
    if (found == files.end())
        return; // removed while it uploaded
    found->file = file;
    st.setDraftFiles(std::move(files));
    // Called only once the file is known to the server; attachFiles does not report the edit
    // itself.
    draftEdited(id);
}

// Takes the row out of the draft first, then decides whether to tell the user. A cancelled upload
// therefore loses its row without a message.
void AppStore::failUpload(const DraftFile &file, const std::exception_ptr &error, const QString &id)
{
    SessionState &st = state(id);
    QList<DraftFile> files = st.draftFiles();
    if (files.removeIf([&file](const DraftFile &f) { return f.id == file.id; }) == 0)
        Q_EMIT st.changed(SessionState::Field::draftFiles);
    else
        st.setDraftFiles(std::move(files));
    try {
        // The type behind an exception_ptr can only be seen by throwing it again, hence the try
        // around it.
        if (error)
            std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return;
    } catch (...) {
    }
    showError(file.name + QStringLiteral(" did not upload: ") + userFacingMessage(error));
}

// Does not stop a running upload. When that one ends, finishUpload finds no row and drops the
// result.
void AppStore::removeDraftFile(const QString &fileID, const QString &id)
{
    SessionState &st = state(id);
    QList<DraftFile> files = st.draftFiles();
    if (files.removeIf([&fileID](const DraftFile &f) { return f.id == fileID; }) == 0)
        return;
    st.setDraftFiles(std::move(files));
    draftEdited(id);
}

// Takes over the server's list for the uploaded files but keeps rows still uploading, which the
// server cannot know yet. With a uploaded and b uploading, a server list of c gives c, b.
void AppStore::applyDraftFiles(const QString &id, const QList<ChatFile> &files)
{
    SessionState &st = state(id);
    QList<ChatFile> uploaded;
    QList<DraftFile> uploading;
    for (const DraftFile &file : st.draftFiles()) {
        if (file.file)
            uploaded.append(*file.file);
        else
            uploading.append(file);
    }
    // Compared without the uploading rows, and in order. Returning here keeps the rows and their
    // ids as they are.
    if (uploaded == files)
        return;
    QList<DraftFile> next;
    // These rows get new local ids. The uploading ones appended below keep theirs, because
    // finishUpload searches by them.
    for (const ChatFile &file : files)
        next.append(DraftFile { QUuid::createUuid().toString(QUuid::WithoutBraces), file.name, file.size, file });
    next.append(uploading);
    st.setDraftFiles(std::move(next));
}

// Compares the image ids in order, so a mere reordering also counts as a change. An empty list
// clears the draft at once; anything else is fetched in the background and appears only when the
// fetch is through.
void AppStore::applyDraftImages(const QString &id, const QList<ChatImage> &images, double updatedAt)
{
    SessionState &st = state(id);
    QStringList current;
    for (const DraftImage &image : st.draftImages())
        current.append(image.id);
    QStringList wanted;
    for (const ChatImage &image : images)
        wanted.append(image.id);
    if (current == wanted)
        return;
    if (images.isEmpty()) {
        st.setDraftImages({});
        return;
    }
    fetchDraftImages(id, images, updatedAt);
}

namespace {

// Decoding, redrawing and encoding an image takes tens of milliseconds or more:
// done on the image workers, one image at a time, so the order holds.
OffThread<ImageAttachment::Prepared> prepareOffThread(QByteArray bytes)
{
    // The bytes are moved into the job, so the worker owns them and the calling coroutine need not
    // keep its buffer.
    return offThread<ImageAttachment::Prepared>(
        [bytes = std::move(bytes)] {
            lowerThreadPriority();
            return ImageAttachment::prepareWithBytes(bytes);
        },
        imageWorkers());
}

} // namespace

// Collects the images in the wanted order and sets them in one go at the end. An image that cannot
// be loaded is reported and left out: of a, b, c with b failing, a and c remain.
QCoro::Task<void> AppStore::fetchDraftImages(QString id, QList<ChatImage> images, double updatedAt)
{
    QPointer<AppStore> self(this);
    const std::shared_ptr<SessionsAPI> api = m_config.api;
    QList<DraftImage> next;
    // Bytes of the images prepared here, so seeding them decodes nothing on this thread.
    QHash<QString, QByteArray> preparedBytes;
    for (const ChatImage &wanted : images) {
        if (!self)
            co_return;
        // Read again for each image, since the draft can change during the awaits. An image
        // already held is reused without a download.
        const QList<DraftImage> held = self->state(id).draftImages();
        const auto known = std::find_if(
            held.cbegin(), held.cend(), [&wanted](const DraftImage &image) { return image.id == wanted.id; });
        if (known != held.cend()) {
            next.append(*known);
            continue;
        }
        std::optional<QByteArray> bytes;
        std::exception_ptr failure;
        try {
            if (!api)
                throw ServerError::unreachable();
            QCoro::Task<QByteArray> call = api->imageData(wanted.id);
            bytes = co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!bytes) {
            self->showError(failureBanner(QStringLiteral("load a draft image"), failure));
            continue;
        }
        std::optional<ImageAttachment::Prepared> prepared;
        try {
            prepared = co_await prepareOffThread(std::move(*bytes));
        } catch (const ImageAttachmentError &) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!prepared) {
            self->showError(failureBanner(QStringLiteral("load a draft image"), failure));
            continue;
        }
        // Must come before the next line, which moves the image and its id away.
        preparedBytes.insert(prepared->image.id, prepared->bytes);
        next.append(std::move(prepared->image));
    }
    if (!self)
        co_return;
    // The time stamp ties this fetch to one server draft. If it began for stamp 100 and the record
    // now says 120, or has none, the whole result is dropped.
    const std::optional<double> newest = self->m_syncs.value(id).serverDraftUpdatedAt;
    if (!newest || *newest != updatedAt)
        co_return; // a newer draft arrived meanwhile
    // The cache is filled before the draft changes, so the images are there when the composer asks
    // for them. Reused images have no bytes here and are seeded without.
    for (const DraftImage &image : next) {
        const auto held = preparedBytes.constFind(image.id);
        if (held != preparedBytes.cend())
            self->imageCache().seed(image, *held);
        else
            self->imageCache().seed(image);
    }
    self->state(id).setDraftImages(std::move(next));
}

// Adds each image to the draft as soon as it is ready, next to those already there, where
// fetchDraftImages replaces the whole list.
QCoro::Task<void> AppStore::restoreImages(QString id, QList<ChatImage> images)
{
    QPointer<AppStore> self(this);
    const std::shared_ptr<SessionsAPI> api = m_config.api;
    for (const ChatImage &wanted : images) {
        if (!self)
            co_return;
        std::optional<QByteArray> bytes;
        std::exception_ptr failure;
        try {
            if (!api)
                throw ServerError::unreachable();
            QCoro::Task<QByteArray> call = api->imageData(wanted.id);
            bytes = co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        try {
            // Throwing a download failure again sends it through the same handlers as a failed
            // preparation. Past this point bytes holds a value.
            if (failure)
                std::rethrow_exception(failure);
            const ImageAttachment::Prepared prepared = co_await prepareOffThread(std::move(*bytes));
            if (!self)
                co_return;
            self->imageCache().seed(prepared.image, prepared.bytes);
            SessionState &st = self->state(id);
            // The draft is read after the awaits, so images the user added meanwhile are kept.
            st.setDraftImages(ImageAttachment::adding(prepared.image, st.draftImages()));
        } catch (const ImageAttachmentError &e) {
            if (self)
                self->showError(e.message());
        } catch (...) {
            if (self)
                self->showError(failureBanner(QStringLiteral("restore a queued image"), std::current_exception()));
        }
    }
    // Reported once after the loop, not per image, and also when some of them failed.
    if (self)
        self->draftEdited(id);
}

} // namespace halvery
