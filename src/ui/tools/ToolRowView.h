#pragma once

// A tool row painted inside a chat cell: as a card (a single tool call) or as a fold line
// (a line of a tool run). The header line names the call: its symbol, the title cut in the
// middle with home folders as "~", the repeat count, a spinner while it runs, the copy
// menu once open and the button that opens a script's output; a line of board writes
// reads "Updated the board" instead. A Bash call shows the Bash header and, open, the Bash
// details of its calls (ToolBashLine) in place of the general title and details. Under
// the header the images of the first call that has any, whether open or not, and once
// open the details of every call (ToolCallDetails).
//
// The view is rebuilt from its row value; what must outlive a rebuild (copy check marks,
// offsets of scrolling boxes) lives in a Transient the cell keeps until it is reused.

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/chat/rows/ChatImagesRow.h"
#include "ui/kit/CopyCornerRules.h"
#include "ui/tools/DiffStatText.h"
#include "ui/tools/ToolBashLine.h"
#include "ui/tools/ToolCallDetails.h"
#include "ui/tools/ToolRow.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>
#include <vector>

namespace halvery {

class ToolRowView
{
public:
    struct Transient
    {
        QHash<QString, CopyConfirmation> copies; // "input:", "output:" or "bash<button>:" + item id
        QHash<QString, double> offsets; // scrolling result box per item id
        QSet<QString> unfoldedPrompts; // item ids
        void reset()
        {
            copies.clear();
            offsets.clear();
            unfoldedPrompts.clear();
        }
    };

    enum class Action {
        toggle,
        copyMenu,
        openOutput,
        image,
        copyInput,
        copyOutput,
        showMore,
        showDiff,
        prompt,
        bashHeader, // a button of the Bash header's running line
        bashDetails, // a button of a call's Bash details
    };
    struct Target
    {
        ChatRowCell::Button button;
        Action action = Action::toggle;
        QString itemID;
        int index = 0; // the image; the Bash part's button
    };

    void set(ToolRow row, const ChatCellEnvironment &environment);
    [[nodiscard]] const ToolRow &row() const { return m_row; }
    [[nodiscard]] ToolRow &row() { return m_row; }

    // Lays the row out `width` wide with its top-left at `origin`; gives its height.
    double layOut(QPointF origin, double width, const Transient &transient);
    [[nodiscard]] double height() const { return m_layout.height; }
    [[nodiscard]] const ChatCardLayout &cardLayout() const { return m_layout; }

    struct PaintState
    {
        double nowMs = 0;
        int selectedText = -1; // among texts()
        int selectionStart = 0;
        int selectionLength = 0;
        int hoveredTarget = -1; // among targets(): under the pointer or, without one, focused
        int pointerTarget = -1; // among targets(): under the pointer
        int focusedTarget = -1; // among targets(): with the keyboard focus
        std::optional<QPointF> pointer;
        const Transient *transient = nullptr;
    };
    void paint(QPainter &painter, const PaintState &state) const;

    [[nodiscard]] const QList<Target> &targets() const { return m_targets; }
    // A target's button as it reads at `nowMs`: a copy button reads "Copied" while
    // it confirms its copy.
    [[nodiscard]] static ChatRowCell::Button shown(const Target &target, const Transient &transient, double nowMs);
    // Runs a target's action; answers whether the row's look changed by itself (a local
    // flag, a copy), so the cell rebuilds it.
    bool run(const Target &target, Transient &transient, double nowMs);
    [[nodiscard]] QList<const ChatTextElement *> texts() const;
    // The header's find anchor ("find-c:" + id) and its top.
    [[nodiscard]] QString findAnchor() const;
    [[nodiscard]] double top() const { return m_origin.y(); }

    // Scrolling result boxes: the item id of the box under a point.
    [[nodiscard]] QString scrollerAt(QPointF point) const;
    [[nodiscard]] CappedResultScroller *scroller(const QString &itemID);
    void placeScrolled(const QString &itemID);
    bool scrollSideways(QPointF point, double dx);

    // What the header shows.
    enum class HeaderKind { general, board, bash };
    [[nodiscard]] HeaderKind headerKind() const { return m_headerKind; }
    [[nodiscard]] const QString &symbol() const { return m_symbol; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] const QString &countText() const { return m_countText; }
    [[nodiscard]] const std::optional<DiffStatText> &diffStat() const { return m_diffStat; }
    // The general header's spinner (a Bash header shows its running line instead).
    [[nodiscard]] bool showsSpinner() const { return m_isRunning && !m_bash; }
    // Whether paint() shows something that moves: the spinner, the running line's clock.
    [[nodiscard]] bool animates() const;
    // The Bash parts, for a Bash call.
    [[nodiscard]] const ToolBashLine *bashLine() const { return m_bash.get(); }
    [[nodiscard]] bool showsCopyMenu() const { return !m_menuButton.isNull(); }
    [[nodiscard]] bool showsOpenOutput() const { return !m_outputButton.isNull(); }
    [[nodiscard]] bool showsImages() const { return !m_images.images.isEmpty(); }
    [[nodiscard]] QString accessibilityValue() const;
    [[nodiscard]] QString accessibilityHint() const;
    [[nodiscard]] QString accessibleText() const;

    [[nodiscard]] const std::vector<std::unique_ptr<ToolCallDetails>> &details() const { return m_details; }
    [[nodiscard]] ToolCallDetails *details(const QString &itemID) const;
    // The header's copy menu entries ("Copy Input and Output", "Copy Full Details", ...).
    [[nodiscard]] QList<CopyMenuItem> copyMenuItems() const;

private:
    void placeHeader(const QRectF &header);
    void setBashActions();
    // The open-output button shows; the room the trailing buttons and the spacer take.
    [[nodiscard]] bool offersOutput() const;
    [[nodiscard]] double trailingRoom() const;
    [[nodiscard]] BashViewStyle bashStyle() const;
    [[nodiscard]] ChatImageCache *imageCache() const;
    void buildTargets();

    ToolRow m_row;
    ChatCellEnvironment m_env;
    HeaderKind m_headerKind = HeaderKind::general;
    QString m_symbol;
    QString m_title;
    QString m_countText;
    bool m_isError = false;
    bool m_isRunning = false;
    bool m_isOpen = false;
    QFont m_font;
    ChatTextElement m_titleText;
    std::optional<DiffStatText> m_diffStat;
    QRectF m_diffStatRect;
    QRectF m_icon;
    QRectF m_titleRect;
    QRectF m_countRect;
    QRectF m_spinner;
    QRectF m_menuButton;
    QRectF m_outputButton;
    ChatImagesRow m_images;
    QString m_imagesItemID;
    std::vector<std::unique_ptr<ToolCallDetails>> m_details;
    std::unique_ptr<ToolBashLine> m_bash;
    QPointF m_bashHeaderOrigin;
    std::optional<ChatCardFooter> m_footer;
    QStringList m_footerLines;
    ChatCardLayout m_layout;
    QPointF m_origin;
    QList<Target> m_targets;
};

} // namespace halvery
