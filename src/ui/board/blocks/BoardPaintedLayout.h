#pragma once

// The laid-out drawing of a board element: painting steps in order, click
// targets (later ones on top), links inside texts, find anchors and the texts
// shown. Element views fill one per width and paint and hit-test from it.

#include "ui/board/list/BoardElement.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvery {

// Inline board Markdown laid out in a width: marks as fonts, links tinted.
struct BoardInlineText
{
    std::shared_ptr<QTextLayout> layout;
    QString plain;
    struct Link
    {
        int start = 0;
        int length = 0;
        QUrl url;
        QString written; // see BoardInlineSpan::linkWritten
    };
    QList<Link> links;
    double height = 0;
    double naturalWidth = 0;
    double firstLineHeight = 0;

    // `markdown` false takes the text verbatim (commands, output).
    [[nodiscard]] static BoardInlineText make(
        const QString &text, const QFont &font, double width, const QColor &tint, bool markdown = true);
    // Breaks the shaped text into lines again at `width` (its glyphs are kept).
    void breakLines(double width, const QFont &font);

private:
    void layOutLines(double width, const QFont &font);
};

class BoardPaintedLayout
{
public:
    // Starts a layout afresh; the texts the last one laid out are kept for this one.
    void clear();

    // A text laid out at `width`, for this layout: the same text, font, tint and
    // kind the last layout (or this one) made is broken into lines again at the
    // new width instead of being shaped anew.
    [[nodiscard]] BoardInlineText inlineText(
        const QString &text, const QFont &font, double width, const QColor &tint, bool markdown);

    void paintStep(std::function<void(QPainter &)> step) { m_steps.push_back(std::move(step)); }
    // Where the next step goes; a step inserted there later paints under what followed
    // (a highlight sized once its content is laid out).
    [[nodiscard]] std::size_t mark() const { return m_steps.size(); }
    void insertStep(std::size_t at, std::function<void(QPainter &)> step)
    {
        m_steps.insert(m_steps.begin() + qsizetype(std::min(at, m_steps.size())), std::move(step));
    }
    // Draws a text at `origin` in `color`, with `formats` over it (find matches); its
    // links become targets.
    void text(const BoardInlineText &text, QPointF origin, const QColor &color,
        const QList<QTextLayout::FormatRange> &formats = {});
    // A named target is also a button read on its own by assistive technology:
    // `name` is its identifier, `label` what it reads (the name when empty),
    // `hint` what it does.
    void target(const QRectF &rect, std::function<void()> action, const QString &help = {}, const QString &name = {},
        const QString &label = {}, const QString &hint = {});
    // A control shown but taking no clicks now (a disabled button): no target,
    // but read on its own as a disabled button, named as `target` names it.
    void disabledTarget(const QRectF &rect, const QString &name, const QString &label = {}, const QString &hint = {});
    // A part that is only read (a text, an image, a spinner): `name` is its
    // identifier, numbered like a target's, `label` what it reads.
    void readPart(const QRectF &rect, AccessibleRowPart::Kind kind, const QString &name, const QString &label);
    // A click target that opens something over the list (see BoardElementHit::press): it is
    // told where the target lies in the list's viewport. With a `label` it is also read on
    // its own by assistive technology, as `target` reads a named target, and pressed there.
    void pressTarget(const QRectF &rect, std::function<void(QRectF, QWidget *)> press, const QString &help = {},
        const QString &name = {}, const QString &label = {}, const QString &hint = {});
    // An area that answers hits itself (flowed text: links, options, its menu). It is
    // asked before the targets; a hit with neither link nor action passes on, and
    // its menu stays with whatever is hit below.
    using HitProvider = std::function<BoardElementHit(QPointF)>;
    void hitArea(const QRectF &rect, HitProvider provider) { m_hitAreas.push_back({ rect, std::move(provider) }); }
    // A region that draws differently under the pointer (a delete glyph's badge):
    // its paint steps read `hovered()` and compare it with `key`.
    void hoverRegion(const QRectF &rect, const QString &key) { m_hoverRegions.push_back({ rect, key }); }
    // The key of the region under the pointer, shared with the paint steps;
    // it outlives clear() so a new layout keeps the hover.
    [[nodiscard]] std::shared_ptr<const QString> hovered() const { return m_hovered; }
    // The pointer moved (none: it left); true when another region is now hovered.
    bool hoverAt(std::optional<QPointF> point);
    void anchor(const QString &key, double y);
    void shows(const QString &text) { m_texts.append(text); }
    // A part read on its own by assistive technology.
    void accessible(BoardAccessiblePart part);
    // `name`, or, when a part already has it, `name` numbered by its place ("board.delete.2").
    [[nodiscard]] QString partIdentifier(const QString &name) const;
    [[nodiscard]] const QList<BoardAccessiblePart> &accessibleParts() const { return m_accessible; }
    // A text the user can select in.
    void selectable(BoardSelectableText text) { m_selectables.append(std::move(text)); }
    [[nodiscard]] const QList<BoardSelectableText> &selectables() const { return m_selectables; }
    // Where the keyboard focus ring of a target lies (the Menu key opens there).
    void focusFrame(const BoardFocusTarget &target, const QRectF &frame) { m_focusFrames.append({ target, frame }); }
    [[nodiscard]] std::optional<QRectF> focusFrame(const BoardFocusTarget &target) const;
    // A part that reports its frame to the window under a name while its row is in view.
    void namedFrame(const QString &name, const QRectF &frame) { m_namedFrames.append({ name, frame }); }
    [[nodiscard]] const QList<BoardNamedFrame> &namedFrames() const { return m_namedFrames; }
    // Where the next hit area goes; one inserted there later is asked after the
    // areas that followed (a row's own clicks under the texts laid out inside it).
    [[nodiscard]] std::size_t hitAreaMark() const { return m_hitAreas.size(); }
    void insertHitArea(std::size_t at, const QRectF &rect, HitProvider provider)
    {
        m_hitAreas.insert(
            m_hitAreas.begin() + qsizetype(std::min(at, m_hitAreas.size())), HitArea { rect, std::move(provider) });
    }

    void paint(QPainter &painter) const;
    [[nodiscard]] BoardElementHit hitTest(QPointF point) const;
    [[nodiscard]] const QHash<QString, double> &anchors() const { return m_anchors; }
    [[nodiscard]] const QStringList &texts() const { return m_texts; }
    // The click targets by accessible name (tests press them).
    [[nodiscard]] std::optional<QRectF> targetRect(const QString &name, int occurrence = 0) const;

private:
    struct Target
    {
        QRectF rect;
        std::function<void()> action;
        QString help;
        QString name;
        std::function<void(QRectF, QWidget *)> press;
    };
    struct LinkTarget
    {
        QRectF rect; // of the whole text
        BoardInlineText text;
        QPointF origin;
    };
    struct KeptText
    {
        QString text;
        QFont font;
        QColor tint;
        bool markdown = true;
        double width = 0;
        BoardInlineText made;

        [[nodiscard]] bool isOf(const QString &t, const QFont &f, const QColor &c, bool m) const
        {
            return markdown == m && tint == c && text == t && font == f;
        }
    };
    // The texts of the last layout, taken as this one asks for them again, and
    // those of this layout. Nothing else holds them once the last layout's steps
    // and targets are cleared, so they are broken into lines again in place.
    std::vector<KeptText> m_keptTexts;
    std::vector<KeptText> m_usedTexts;
    std::vector<std::function<void(QPainter &)>> m_steps;
    std::vector<Target> m_targets;
    std::vector<LinkTarget> m_linkTexts;
    struct HitArea
    {
        QRectF rect;
        HitProvider provider;
    };
    std::vector<HitArea> m_hitAreas;
    QHash<QString, double> m_anchors;
    QStringList m_texts;
    QList<BoardSelectableText> m_selectables;
    QList<BoardAccessiblePart> m_accessible;
    // How many parts have each identifier or start with it and a dot ("board.delete"
    // counts "board.delete" and "board.delete.2"), so a new name is numbered at once.
    QHash<QString, qsizetype> m_identifierUses;
    QList<std::pair<BoardFocusTarget, QRectF>> m_focusFrames;
    QList<BoardNamedFrame> m_namedFrames;
    struct HoverRegion
    {
        QRectF rect;
        QString key;
    };
    std::vector<HoverRegion> m_hoverRegions;
    std::shared_ptr<QString> m_hovered = std::make_shared<QString>();
};

} // namespace halvery
