#include "ui/composer/ComposerPane.h"

// The pane's suggestion popup: one refresh per keystroke, the rows of the
// draft's slash command, mention or folder, placed above the field.

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/ComposerHighlighter.h"
#include "ui/composer/ComposerMetrics.h"
#include "ui/composer/SlashSuggestions.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>

namespace halvery {

void ComposerPane::scheduleSuggestions()
{
    // A keystroke changes the draft and then its caret: one lookup refresh
    // and one popup update for both, before the next paint.
    if (m_suggestionsPending)
        return;
    m_suggestionsPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_suggestionsPending = false;
            if (!m_state)
                return;
            const ComposerModel composer = model();
            composer.refreshFolderSuggestionsIfNeeded();
            refreshSuggestions(composer);
        },
        Qt::QueuedConnection);
}

void ComposerPane::refreshVocabulary()
{
    if (!m_state || !m_store)
        return;
    m_editor->highlighter().setVocabulary(
        CommandVocabulary(m_state->commands()), model().mentionVocabulary(), AppLook::current().accent());
}

void ComposerPane::refreshSuggestions()
{
    if (m_state)
        refreshSuggestions(model());
}

void ComposerPane::refreshSuggestions(const ComposerModel &composer)
{
    const QList<ComposerSuggestion> rows = composer.canCompose() ? composer.suggestions() : QList<ComposerSuggestion>();
    if (rows != m_shownSuggestions) {
        m_shownSuggestions = rows;
        if (m_state->highlightedSuggestion() != 0)
            m_state->setHighlightedSuggestion(0);
    }
    if (rows.isEmpty()) {
        if (m_popup)
            m_popup->hide();
        return;
    }
    if (!m_popup) {
        m_popup = new SlashSuggestions(window());
        m_popup->setObjectName(QStringLiteral("composer.suggestions"));
        auto *shadow = new QGraphicsDropShadowEffect(m_popup);
        QColor color = AppPalette::color(PaletteColor::rowShadow, AppLook::current().isDark());
        color.setAlphaF(0.12);
        shadow->setColor(color);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, -2);
        m_popup->setGraphicsEffect(shadow);
        m_popup->setNow([store = m_store] { return store ? store->clock().nowMs() : 0.0; });
        m_popup->setOnAccept([this](const ComposerSuggestion &entry) {
            model().acceptSuggestion(entry);
            focusEditor();
        });
        window()->installEventFilter(this);
    }
    m_popup->setMatches(rows);
    m_popup->setHighlightedIndex(std::min<qint64>(rows.size() - 1, m_state->highlightedSuggestion()));
    placePopup();
    m_popup->setVisible(isVisible());
    m_popup->raise();
}

void ComposerPane::placePopup()
{
    if (!m_popup || !m_field)
        return;
    QWidget *host = window();
    if (m_popup->parentWidget() != host) {
        m_popup->setParent(host);
        host->installEventFilter(this);
    }
    const int gap = int(ComposerMetrics::desktop().popupGap);
    const QRect field(m_field->mapTo(host, QPoint(0, 0)), m_field->size());
    const int width = field.width();
    const int wanted = m_popup->heightForWidth(width);
    // Where the popup may stand: above the field, growing upward, as long as
    // it leaves a waiting permission request (and its Deny and Allow) in
    // reach; else above the request, else below the field; a popup that fits
    // nowhere takes the tallest room and scrolls.
    struct Room
    {
        int top = 0;
        int bottom = 0; // the row after the room
        bool growsUp = true;
        [[nodiscard]] int height() const { return std::max(0, bottom - top); }
    };
    QList<Room> rooms;
    if (m_permissionBlock->isVisibleTo(this)) {
        const QRect block(m_permissionBlock->mapTo(host, QPoint(0, 0)), m_permissionBlock->size());
        rooms << Room { block.bottom() + 1 + gap, field.top() - gap } << Room { 0, block.top() - gap }
              << Room { field.bottom() + 1 + gap, host->height(), false };
    } else {
        rooms << Room { 0, field.top() - gap };
    }
    const auto fits
        = std::find_if(rooms.cbegin(), rooms.cend(), [wanted](const Room &room) { return room.height() >= wanted; });
    const Room room = fits != rooms.cend() ? *fits
                                           : *std::max_element(rooms.cbegin(), rooms.cend(),
                                               [](const Room &a, const Room &b) { return a.height() < b.height(); });
    const int height = std::min(wanted, room.height());
    m_popup->setGeometry(field.left(), room.growsUp ? room.bottom - height : room.top, width, height);
}

} // namespace halvery
