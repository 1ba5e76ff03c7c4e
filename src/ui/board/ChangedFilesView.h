#pragma once

// The files a session changed, at the foot of its board: "Files changed this turn", then
// a folded section "Files changed earlier (N)" that shows ten files until asked for all.
// A file row shows its line counts and its path; pressing it opens the file's diff in
// place (a Markdown file can switch to its new text rendered), and a second button asks
// the server's Mac to open the file in its editor. Painted in the board list's files row;
// which files are open lives in ChangedFileDiffs, so it survives the view being rebuilt.
//
// Links in a rendered file are agent-written text: they open only through the host's link
// action, never on their own.

#include "ui/board/ChangedFileDiffs.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/theme/AppTypography.h"
#include "ui/tools/EditDiffView.h"
#include "wire/board/BoardView.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace halvery {

class SessionState;

class ChangedFilesView
{
public:
    static constexpr int kEarlierShown = 10;
    static constexpr double kIndent = 18;
    static constexpr double kSpacing = 4;

    // What the store allows: the editor button shows only while the server offers
    // "openFile", and works only while the store is writable.
    struct EditorAccess
    {
        bool isAvailable = true;
        bool isReadOnly = false;
        bool operator==(const EditorAccess &) const = default;
    };

    explicit ChangedFilesView(ChangedFileDiffs *diffs = &ChangedFileDiffs::shared());

    // A new session starts with the earlier section folded. With the session's
    // state the fold lives there, so a row shown afresh (scrolled away and
    // back) keeps it; without one the view keeps it.
    void setFiles(const QString &sessionID, const QList<ChangedFileView> &changed,
        const QList<ChangedFileView> &earlier, SessionState *state = nullptr);
    void setEditorAccess(const EditorAccess &access);
    void setAppearance(const AppTypography &typography, bool isDark, const QColor &tint = {});
    // The open keys or modes changed: lay out again.
    void invalidate() { m_width = -1; }
    [[nodiscard]] bool needsLayout() const { return m_width < 0; }

    [[nodiscard]] bool isEmpty() const { return m_changed.isEmpty() && m_earlier.isEmpty(); }
    [[nodiscard]] bool isEarlierOpen() const;
    [[nodiscard]] bool isEarlierListFull() const;

    double layOut(double width);
    [[nodiscard]] double height() const { return m_height; }
    QPointF origin;

    struct Button
    {
        enum class Kind { earlier, showAll, file, editor, mode } kind = Kind::file;
        QRectF rect; // relative to origin
        QString name; // accessible name
        QString hint;
        QString help;
        bool isEnabled = true;
        QString key; // file and editor: the file's open key; mode: the open key
        QString path; // file and editor: the file's full path
        ChangedFileDiffMode mode = ChangedFileDiffMode::diff;
        bool isSelected = false; // the current mode
    };
    [[nodiscard]] const QList<Button> &buttons() const { return m_buttons; }
    [[nodiscard]] int buttonAt(QPointF point) const;
    // Presses a button; `openFile` sends the editor request (session id, full path).
    void activate(int button, const std::function<void(const QString &session, const QString &path)> &openFile);

    // A link of a rendered file under the point; the host opens it through its link action.
    [[nodiscard]] std::optional<QUrl> linkAt(QPointF point) const;

    struct PaintState
    {
        int hoveredButton = -1;
        int pressedButton = -1;
    };
    void paint(QPainter &painter, const PaintState &state) const;
    void paint(QPainter &painter) const { paint(painter, PaintState {}); }

    // The texts shown, one per line, for tests and accessibility.
    [[nodiscard]] QStringList shownTexts() const;

private:
    struct FileBody
    {
        QString key;
        bool isMarkdown = false;
        ChangedFileDiffMode mode = ChangedFileDiffMode::diff;
        EditDiffView diff;
        std::unique_ptr<ChatMarkdownElement> rendered;
        QRectF frame;
    };
    struct Label // a painted run of text
    {
        QString text;
        QFont font;
        QColor color;
        QRectF rect; // relative to origin
    };

    void addFile(const ChangedFileView &file, const QString &key, double x, double width, double &y);
    void addLabel(const QString &text, const QFont &font, const QColor &color, QPointF at, double maxWidth,
        Qt::TextElideMode elide = Qt::ElideNone);
    FileBody &body(const QString &key);

    ChangedFileDiffs *m_diffs;
    QPointer<SessionState> m_state;
    QString m_sessionID;
    QList<ChangedFileView> m_changed;
    QList<ChangedFileView> m_earlier;
    EditorAccess m_access;
    AppTypography m_typography;
    bool m_isDark = false;
    QColor m_tint;
    bool m_isEarlierOpen = false;
    bool m_isEarlierListFull = false;

    std::vector<std::unique_ptr<FileBody>> m_bodies; // kept across layouts, by key
    std::vector<FileBody *> m_shownBodies;
    QList<Button> m_buttons;
    QList<Label> m_labels;
    QList<std::pair<QRectF, bool>> m_chevrons; // rect, expanded
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery
