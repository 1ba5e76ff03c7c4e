#pragma once

// The delete glyph as a small widget, for board rows that are widgets (the
// pinned status line): the marker in the board's monospaced body font, a red
// cross badge while hovered, and a click that deletes its target through the
// store. Like the painted glyph it follows the drawing context: no badge and
// no delete while the store is read-only or a snapshot is shown; on a
// read-only store the button is disabled as well.

#include "wire/board/BoardTarget.h"

#include <QtWidgets/QAbstractButton>

namespace halvery {

class AppStore;

class DeleteGlyphButton final : public QAbstractButton
{
    Q_OBJECT
public:
    DeleteGlyphButton(AppStore &store, QString glyph, QWidget *parent = nullptr);

    void setTarget(const QString &sessionID, const BoardTarget &target);
    // The board shown is a snapshot (or the store is read-only).
    void setReadOnly(bool readOnly);
    void setBodySize(double size);
    [[nodiscard]] bool showsBadge() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void remove();

    AppStore &m_store;
    QString m_glyph;
    QString m_id;
    std::optional<BoardTarget> m_target;
    bool m_readOnly = false;
    bool m_hovered = false;
    double m_body = 15;
};

} // namespace halvery
