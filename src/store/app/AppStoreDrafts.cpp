// Local draft edits on their way to the server and to the draft file: the
// delayed send, the cached copy kept while the server does not hold the
// draft, and the flush at quit.

#include "store/app/AppStore.h"

#include "net/socket/MessageSource.h"
#include "store/app/StoreLog.h"
#include "store/cache/SnapshotWriter.h"

namespace halvery {

namespace {

QList<ChatFile> uploadedFiles(const SessionState &st)
{
    QList<ChatFile> out;
    for (const DraftFile &file : st.draftFiles()) {
        if (file.file)
            out.append(*file.file);
    }
    return out;
}

QStringList imageIDs(const QList<DraftImage> &images)
{
    QStringList out;
    out.reserve(images.size());
    for (const DraftImage &image : images)
        out.append(image.id);
    return out;
}

QStringList fileIDs(const QList<ChatFile> &files)
{
    QStringList out;
    out.reserve(files.size());
    for (const ChatFile &file : files)
        out.append(file.id);
    return out;
}

QList<CachedDraftImage> cachedImages(const QList<DraftImage> &images)
{
    QList<CachedDraftImage> out;
    out.reserve(images.size());
    for (const DraftImage &image : images)
        out.append(CachedDraftImage { image.mediaType, image.data, image.pixelWidth, image.pixelHeight });
    return out;
}

} // namespace

bool AppStore::draftDiffersFromAcked(const SessionState &st, const SessionSync &sync) const
{
    if (st.draftText() != sync.syncedDraft.value_or(QString()))
        return true;
    if (imageIDs(st.draftImages()) != sync.syncedPhotoIDs.value_or(QStringList()))
        return true;
    return fileIDs(uploadedFiles(st)) != sync.syncedFileIDs.value_or(QStringList());
}

bool AppStore::hasUploadingFiles(const QString &id) const
{
    const SessionState *st = m_states.value(id);
    if (!st)
        return false;
    return std::any_of(
        st->draftFiles().cbegin(), st->draftFiles().cend(), [](const DraftFile &file) { return !file.file; });
}

void AppStore::draftEdited(const QString &id)
{
    // A server draft parked while the user edits stays parked: the user has
    // not seen it, so typing on never drops it (it lands, with what was
    // typed, when editing ends).
    (void)state(id);
    (void)syncRecord(id);
    QPointer<AppStore> self(this);
    timersOf(id).draftTask = m_clock.schedule(m_config.draftDelayMs, [self, id] {
        if (self)
            self->sendDraft(id);
    });
}

void AppStore::sendDraft(const QString &id)
{
    timersOf(id).draftTask.cancel();
    if (!m_sessionByID.contains(id))
        return;
    SessionState &st = state(id);
    const QString text = st.draftText();
    const QList<DraftImage> images = st.draftImages();
    const QList<ChatFile> files = uploadedFiles(st);
    const SessionSync sync = m_syncs.value(id);
    const bool textEqual = text == sync.syncedDraft.value_or(QString());
    const bool imagesEqual = imageIDs(images) == sync.syncedPhotoIDs.value_or(QStringList());
    const bool filesEqual = fileIDs(files) == sync.syncedFileIDs.value_or(QStringList());
    const bool differs = !textEqual || !imagesEqual || !filesEqual;
    saveDraftCopy(id, text, images, files, differs);
    if (m_isReadOnly || !differs)
        return;
    // Sent now it would replace a server draft the user has not been shown
    // (it waits, parked, until editing ends): kept in the draft file until then.
    if (st.receivedDraftWhileEditing())
        return;
    std::optional<QList<PromptImage>> sentImages;
    if (!imagesEqual) {
        sentImages.emplace();
        for (const DraftImage &image : images)
            sentImages->append(PromptImage { image.mediaType, image.data });
    }
    std::optional<QList<ChatFile>> sentFiles;
    if (!filesEqual)
        sentFiles = files;
    send(AppToServer { AppToServer::DraftSet { id, text, m_clientId, sentImages, sentFiles,
        sync.serverDraftUpdatedAt } });
}

void AppStore::saveDraftCopy(const QString &id, const QString &text, const QList<DraftImage> &images,
    const QList<ChatFile> &files, bool differsFromAcked)
{
    const SessionSync sync = m_syncs.value(id);
    CachedDraft draft;
    if (sync.sendCopy) {
        // A sent prompt without its echo stays in the file, ahead of the
        // draft typed since, whatever the server holds.
        draft = *sync.sendCopy;
        if (!text.trimmed().isEmpty())
            draft.text = draft.text.isEmpty() ? text : draft.text + QLatin1Char('\n') + text;
        for (const CachedDraftImage &image : cachedImages(images)) {
            if (!draft.images.contains(image))
                draft.images.append(image);
        }
        for (const ChatFile &file : files) {
            if (!draft.files.contains(file))
                draft.files.append(file);
        }
    } else {
        if (!differsFromAcked) {
            discardCachedDraft(id);
            return;
        }
        draft.text = text;
        draft.images = cachedImages(images);
        draft.files = files;
    }
    const bool typedOffline
        = m_isReadOnly || (sync.hasCachedDraft && (!sync.writtenDraft || sync.writtenDraft->typedOffline));
    if (sync.writtenDraft && sync.writtenDraft->text == draft.text && sync.writtenDraft->images == draft.images
        && sync.writtenDraft->files == draft.files && sync.writtenDraft->typedOffline == typedOffline)
        return;
    draft.baseUpdatedAt = sync.serverDraftUpdatedAt;
    draft.unsent = true;
    draft.typedOffline = typedOffline;
    writeDraftFile(id, draft);
}

void AppStore::writeDraftFile(const QString &id, const CachedDraft &draft)
{
    SessionSync &sync = syncRecord(id);
    const bool hadFile = sync.hasCachedDraft;
    const std::optional<CachedDraft> hadDraft = sync.writtenDraft;
    sync.hasCachedDraft = true;
    sync.writtenDraft = draft;
    const quint64 serial = sync.draftSerial = ++m_draftSerial;
    m_writer->saveDraft(id, draft, [this, id, serial, hadFile, hadDraft](const QString &error) {
        if (error.isEmpty())
            return;
        qCCritical(lcStore).noquote() << "draft save failed:" << error;
        // The old file stays, and so does what the record knew of it, unless
        // a newer draft operation followed; the next save tries again.
        const auto it = m_syncs.find(id);
        if (it == m_syncs.end() || it->draftSerial != serial)
            return;
        it->hasCachedDraft = hadFile;
        it->writtenDraft = hadDraft;
    });
}

void AppStore::removeDraftFile(const QString &id)
{
    SessionSync &sync = syncRecord(id);
    sync.hasCachedDraft = false;
    sync.writtenDraft.reset();
    sync.draftSerial = ++m_draftSerial;
    m_writer->discardDraft(id);
}

void AppStore::saveOpenDrafts()
{
    const QStringList ids = m_states.keys();
    for (const QString &id : ids) {
        SessionState *st = m_states.value(id);
        if (!st)
            continue;
        SessionSync &sync = syncRecord(id);
        timersOf(id).draftTask.cancel();
        const bool differs = draftDiffersFromAcked(*st, sync);
        saveDraftCopy(id, st->draftText(), st->draftImages(), uploadedFiles(*st), differs);
    }
    // The app is about to end: the drafts are on disk before this returns.
    m_writer->waitForWrites();
}

void AppStore::discardCachedDraft(const QString &id)
{
    const auto sync = m_syncs.find(id);
    if (sync == m_syncs.end() || !sync->hasCachedDraft)
        return;
    if (sync->sendCopy)
        return; // the file holds a sent prompt until its echo
    removeDraftFile(id);
}

} // namespace halvery
