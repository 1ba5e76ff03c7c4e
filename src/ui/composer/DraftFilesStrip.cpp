/*
 * Shows a session's draft files as wrapped chips, made anew when the files, the look or the
 * disabled flag change. One routine, flow(), both measures and places, so the height told to the
 * layout agrees with the positions set on a rebuild or resize. Store and state are guarded
 * pointers, and a rebuild does nothing once either is gone.
 */
#include "ui/composer/DraftFilesStrip.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/composer/FileChip.h"
#include "ui/theme/AppLook.h"

namespace halvery {

namespace {
constexpr int kSpacing = 8;
constexpr int kTop = 8;
} // namespace

DraftFilesStrip::DraftFilesStrip(AppStore &store, QString id, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
{
    setObjectName(QStringLiteral("composer.files"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::draftFiles)
            rebuild();
    });
    // The chips are made again in the new text size.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &DraftFilesStrip::rebuild);
    rebuild();
}

void DraftFilesStrip::setRemoveDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    rebuild();
}

void DraftFilesStrip::rebuild()
{
    if (!m_state || !m_store)
        return;
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const DraftFile &file : m_state->draftFiles()) {
        // The chip's callback captures a guarded store and copies of both ids, so it relies on
        // neither the strip nor the file entry.
        QPointer<AppStore> store = m_store;
        const QString sessionID = m_id;
        const QString fileID = file.id;
        auto *chip = new FileChip(
            MarkedText::name(file.name), file.size, file.file ? FileChipState::uploaded : FileChipState::uploading,
            m_disabled,
            [store, sessionID, fileID] {
                if (store)
                    store->removeDraftFile(fileID, sessionID);
            },
            this);
        // A child added to a parent that is already visible stays hidden until shown.
        chip->show();
        m_chips.append(chip);
    }
    // The width may be unchanged, in which case no resize event would place the new chips.
    flow(width(), true);
    updateGeometry();
}

int DraftFilesStrip::flow(int width, bool place) const
{
    int x = 0;
    int y = kTop;
    int lineHeight = 0;
    for (FileChip *chip : m_chips) {
        const QSize size = chip->sizeHint();
        // At width 200, chips of 90, 90 and 120 start at 0, 98 and, since 196 + 120 is too wide, 0
        // on the next line. The test for x > 0 keeps an overlong first chip from leaving an empty
        // line above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + kSpacing;
            lineHeight = 0;
        }
        if (place)
            chip->setGeometry(x, y, std::min(size.width(), std::max(0, width)), size.height());
        x += size.width() + kSpacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    // Without chips even the top margin goes, so an empty strip has no height.
    return m_chips.isEmpty() ? 0 : y + lineHeight;
}

int DraftFilesStrip::heightForWidth(int width) const
{
    return flow(width, false);
}

QSize DraftFilesStrip::sizeHint() const
{
    return QSize(200, heightForWidth(std::max(width(), 200)));
}

QSize DraftFilesStrip::minimumSizeHint() const
{
    return QSize(0, heightForWidth(std::max(width(), 1)));
}

void DraftFilesStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    flow(width(), true);
}

} // namespace halvery
