/*
 * Brings images and files into a session's draft and keeps the opened image in step with it. Both
 * kinds of input are prepared by AttachmentRouting and end in attachImages, which edits a copy of
 * the session's image list and writes it back once, or in attachSortedFiles, which hands the
 * remaining files to the store. A bad item does not stop the other images. An attach without a
 * failure moves the focus to the editor.
 */
#include "store/composer/ComposerModel.h"

// The draft's images and files: adding them within their limits, the
// banner of the first failure, removing, and the opened image.

#include "store/app/AppStore.h"
#include "store/composer/AttachmentRouting.h"
#include "store/images/ChatImageCache.h"
#include "store/session/SessionState.h"

namespace halvery {

std::optional<ImageAttachmentError> ComposerModel::attach(const QList<QByteArray> &images) const
{
    if (!canCompose() || images.isEmpty())
        return std::nullopt;
    return attachImages(AttachmentRouting::prepareImages(images));
}

std::optional<ImageAttachmentError> ComposerModel::attachImages(const QList<PreparedImage> &images) const
{
    // Checked again although attach has done so, because attachPrepared comes here directly, with
    // a list that may be empty.
    if (!canCompose() || images.isEmpty())
        return std::nullopt;
    QList<DraftImage> list = m_state.draftImages();
    const qsizetype count = list.size();
    // Each text is measured once: the draft's now, the new ones as they were made.
    qint64 listSize = 0;
    for (const DraftImage &image : std::as_const(list))
        listSize += ImageAttachment::textSize(image);
    std::optional<ImageAttachmentError> failure;
    for (const PreparedImage &prepared : images) {
        try {
            // A failed preparation is thrown so that it meets the same catch as a refusal by
            // adding; this must come before the image is dereferenced.
            if (prepared.error)
                throw *prepared.error;
            const DraftImage &image = *prepared.image;
            // Without the source bytes there is no ready text size either, so the image's text is
            // measured and the cache is seeded from the image itself.
            const bool made = !prepared.bytes.isEmpty();
            const qsizetype before = list.size();
            // The list is assigned only when adding returns, so a refusal leaves the images
            // accepted so far untouched. An unchanged length afterwards means nothing was added,
            // and the cache is left alone.
            list = ImageAttachment::adding(
                image, made ? prepared.textSize : ImageAttachment::textSize(image), list, listSize);
            // A new image goes to the cache as the bytes it was made from: its
            // text is not decoded here.
            if (list.size() != before && made)
                m_store.imageCache().seedDraft(image, prepared.bytes);
            else if (list.size() != before)
                seedImageCache(image);
        } catch (const ImageAttachmentError &error) {
            if (!failure)
                failure = error;
        }
    }
    // Written back even after a failure: of three images with the second refused, the first and
    // third stay in the draft. The store hears of an edit only when the length has changed.
    m_state.setDraftImages(list);
    if (list.size() != count)
        m_store.draftEdited(m_id);
    if (failure) {
        m_store.showError(failure->message());
        return failure;
    }
    clearBanner();
    m_state.incrementEditorFocusRequest();
    return std::nullopt;
}

std::optional<FileAttachmentError> ComposerModel::attachFiles(const QList<AttachedFileData> &files) const
{
    if (!canCompose() || files.isEmpty())
        return std::nullopt;
    const PreparedAttachments sorted = AttachmentRouting::prepare(PastedAttachments { {}, files, {} });
    return attachSortedFiles(sorted.fileImages, sorted.files);
}

std::optional<FileAttachmentError> ComposerModel::attachSortedFiles(
    const QList<PreparedImage> &images, const QList<AttachedFileData> &files) const
{
    if (!canCompose() || (images.isEmpty() && files.isEmpty()))
        return std::nullopt;
    // The result can be dropped because attachImages has already put its own failure in the
    // banner.
    if (!images.isEmpty())
        (void)attachImages(images);
    std::optional<FileAttachmentError> failure;
    for (const AttachedFileData &file : files) {
        // One file for each call, so a refusal concerns that file alone and the ones already taken
        // stay.
        const std::optional<FileAttachmentError> refused
            = m_store.attachFiles({ AppStore::AttachedFile { file.name, file.data } }, m_id);
        if (!refused)
            continue;
        if (!failure)
            failure = refused;
        // These two kinds end the loop; after another refusal the next file still gets its try.
        if (refused->kind == FileAttachmentError::Kind::offline || refused->kind == FileAttachmentError::Kind::tooMany)
            break;
    }
    if (failure) {
        m_store.showError(failure->bannerMessage());
        return failure;
    }
    // When images came along, attachImages has already set or cleared the banner, and clearing it
    // here would wipe out an image's failure.
    if (images.isEmpty())
        clearBanner();
    m_state.incrementEditorFocusRequest();
    return std::nullopt;
}

void ComposerModel::attachAttachments(const PastedAttachments &attachments) const
{
    attachPrepared(AttachmentRouting::prepare(attachments));
}

void ComposerModel::attachPrepared(const PreparedAttachments &prepared) const
{
    const bool imageFailed = attachImages(prepared.images).has_value();
    // Kept apart from the line above: joined to it with a short-circuiting "or", the files would
    // not be attached once an image had failed.
    const bool fileFailed = attachSortedFiles(prepared.fileImages, prepared.files).has_value();
    if (imageFailed || fileFailed || prepared.refusals.isEmpty())
        return;
    m_store.showError(prepared.refusals.first().bannerMessage());
}

void ComposerModel::removeImage(const QString &id) const
{
    QList<DraftImage> list = m_state.draftImages();
    list.removeIf([&](const DraftImage &image) { return image.id == id; });
    m_state.setDraftImages(list);
    m_store.draftEdited(m_id);
    // The opened id must not outlive its image.
    if (m_state.openedDraftImageID() == id)
        m_state.setOpenedDraftImageID(std::nullopt);
}

bool ComposerModel::openDraftImage(const QString &id) const
{
    const QList<DraftImage> &list = m_state.draftImages();
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const DraftImage &image) { return image.id == id; });
    if (it == list.cend())
        return false;
    // Seeded before the id is set, so that whoever reacts to the id finds the image in the cache.
    // An unknown id has returned above and changes nothing.
    seedImageCache(*it);
    m_state.setOpenedDraftImageID(id);
    return true;
}

void ComposerModel::closeDraftImage() const
{
    // Closing twice must not ask for the editor's focus a second time.
    if (!m_state.openedDraftImageID())
        return;
    m_state.setOpenedDraftImageID(std::nullopt);
    m_state.incrementEditorFocusRequest();
}

std::optional<ChatImage> ComposerModel::openedDraftChatImage() const
{
    const std::optional<QString> &opened = m_state.openedDraftImageID();
    if (!opened)
        return std::nullopt;
    // The id is looked up in the current list at each call, so an id whose image has left the
    // draft gives none.
    for (const DraftImage &image : m_state.draftImages()) {
        if (image.id == *opened)
            return ChatImage { image.id, image.mediaType };
    }
    return std::nullopt;
}

void ComposerModel::clearBanner() const
{
    m_store.clearError();
}

void ComposerModel::seedImageCache(const DraftImage &image) const
{
    // Draft-only: the strip and the image sheet show it without a server fetch.
    m_store.imageCache().seedDraft(image);
}

} // namespace halvery
