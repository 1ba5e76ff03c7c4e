/*
 * Pasted and dragged data become attachments of the session's draft, and the draft image the model
 * reports as opened is shown in a sheet. Paste and drop both check that the composer can compose,
 * have the mime data sorted into an Incoming, and hand the intake a closure that gathers it under
 * the session's id. The handlers' boolean results say whether the event was taken; false leaves it
 * to the editor. The sheet follows the model in both directions: the model opens and closes it,
 * and closing it by hand clears the model.
 */
#include "ui/composer/ComposerPane.h"

// The pane's attachments: the paste that takes images and files before the
// editor's own paste, one drop handler for the field and the editor, the
// drop highlight, and the sheet of an opened draft image.

#include "store/app/AppStore.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/AttachmentRouting.h"
#include "store/images/ChatImageCache.h"
#include "store/session/SessionState.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/kit/OutsideClickCloser.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/ZoomableImageView.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

bool ComposerPane::isAttachmentPaste(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_V)
        return false;
    // The mask drops bits such as the keypad flag, so the exact comparison below sees the four
    // real modifiers: Ctrl+Shift+V leaves two bits set and fails.
    const Qt::KeyboardModifiers held
        = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::ControlModifier || held == Qt::MetaModifier;
}

bool ComposerPane::pasteAttachments(QKeyEvent *event)
{
    if (!isAttachmentPaste(*event) || !m_store || !m_editor->hasFocus() || !model().canCompose())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    std::optional<AttachmentRouting::Incoming> incoming = AttachmentRouting::pasted(*data);
    if (!incoming || incoming->isEmpty())
        return false;
    AttachmentIntake::of(*m_store).add(m_id, [incoming = std::move(*incoming)] { return incoming.gather(); });
    return true;
}

// Does not check whether the composer can compose; the caller must do so first.
void ComposerPane::attachIncoming(const QMimeData &data, bool isDrop)
{
    if (!m_store)
        return;
    std::optional<AttachmentRouting::Incoming> incoming
        = isDrop ? AttachmentRouting::dropped(data) : AttachmentRouting::pasted(data);
    if (!incoming || incoming->isEmpty())
        return;
    AttachmentIntake::of(*m_store).add(m_id, [incoming = std::move(*incoming)] { return incoming.gather(); });
}

namespace {

// Whether a drag carries something to attach (files, URLs, images, video);
// plain text alone stays the editor's.
bool offersAttachments(const QMimeData &data)
{
    // True for web links as well as local files.
    if (data.hasUrls())
        return true;
    if (AttachmentRouting::movieType(data.formats()))
        return true;
    const QStringList &types = AttachmentRouting::imageDataTypes();
    return std::any_of(types.cbegin(), types.cend(), [&](const QString &type) { return data.hasFormat(type); });
}

} // namespace

bool ComposerPane::handleDropEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and move events both derive from QDropEvent, so one cast serves them.
        auto *drag = static_cast<QDropEvent *>(event);
        if (!drag->mimeData() || !offersAttachments(*drag->mimeData()))
            return false; // the editor's, or refused
        const bool can = model().canCompose();
        setDropTargeted(can);
        if (can) {
            // Copy is forced because a proposed move could let the drag's source remove its
            // original.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            // Refused, yet still reported as handled, so the editor does not take the drag
            // instead.
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        setDropTargeted(false);
        return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Qt sends no DragLeave after a drop, so the highlight is cleared here, ahead of every
        // return.
        setDropTargeted(false);
        if (!drop->mimeData() || !offersAttachments(*drop->mimeData()))
            return false;
        if (!model().canCompose()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        attachIncoming(*drop->mimeData(), true);
        return true;
    }
    default:
        return false;
    }
}

void ComposerPane::setDropTargeted(bool targeted)
{
    // Drag moves arrive in quick succession; only a real change repaints. A property not yet set
    // reads as false.
    if (m_field->property("isDropTargeted").toBool() == targeted)
        return;
    m_field->setProperty("isDropTargeted", targeted);
    m_field->update();
}

void ComposerPane::refreshDraftImageSheet()
{
    if (!m_store || !m_state)
        return;
    const std::optional<ChatImage> opened = model().openedDraftChatImage();
    if (!opened) {
        if (m_imageSheet) {
            // Closing emits finished, which would call closeDraftImage() on the model;
            // disconnecting first keeps that for closes made by the user.
            m_imageSheet->disconnect(this);
            m_imageSheet->close();
        }
        return;
    }
    if (!m_imageSheet) {
        auto *sheet = new QDialog(window());
        sheet->setObjectName(QStringLiteral("composer.imageSheet"));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new ZoomableImageView(sheet);
        view->setObjectName(QStringLiteral("composer.imageSheet.view"));
        layout->addWidget(view);
        connect(sheet, &QDialog::finished, this, [this] { model().closeDraftImage(); });
        // An image still decoding shows once the cache has it.
        connect(&m_store->imageCache(), &ChatImageCache::revisionChanged, sheet, [this, view] {
            if (view->image().isNull())
                refreshDraftImageSheet();
        });
        // A media sheet: a plain click outside it or on the image closes it.
        OutsideClickCloser::shared().add(sheet, true, true, [guard = QPointer<QDialog>(sheet)] {
            if (guard)
                guard->reject();
        });
        m_imageSheet = sheet;
    }
    auto *view = m_imageSheet->findChild<ZoomableImageView *>();
    // An image evicted from the cache is decoded again on a worker, not here.
    const QImage image = m_store->imageCache().decodedImage(opened->id);
    const QSize windowSize = window()->size() * 0.8;
    // The image fits within 80% of the window but is never enlarged. In a 1000x800 window the
    // limit is 800x640: a 1600x1200 image becomes 800x600, while a 200x100 one keeps its size in a
    // 200x150 sheet. An undecoded image gets 400x300 for now.
    const QSizeF fitted = image.isNull()
        ? QSizeF(400, 300)
        : QSizeF(image.size().scaled(windowSize, Qt::KeepAspectRatio)).boundedTo(QSizeF(image.size()));
    view->setImage(image, fitted);
    m_imageSheet->resize(fitted.toSize().expandedTo(QSize(200, 150)));
    if (!m_imageSheet->isVisible())
        SheetPresentation::open(m_imageSheet);
}

} // namespace halvery
