#pragma once

// The strip under the board's top row while the board shown is an earlier
// snapshot: a clock glyph in amber, "Snapshot i of n · label · HH:MM" (cut in
// the middle first), and two chips: Apply (writes the snapshot back; disabled
// with "The session is working" while it cannot) and Back to current. An amber
// wash spans the whole pane; the content keeps to the board's row column with
// 16 points of padding left and right and 8 above and below.

#include "wire/board/BoardView.h"

#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

namespace halvery {

class AppStore;
class BoardElidedText;
class SideChip;

class BoardSnapshotStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingY = 8;
    static constexpr int kSpacing = 8;
    static constexpr int kGlyph = 14;

    BoardSnapshotStrip(AppStore &store, QString sessionID, QWidget *parent = nullptr);

    void setSnapshot(const BoardSnapshotState &snapshot);
    void setAlone(bool isAlone);
    // The zone the clock time is read in (the computer's own unless a test sets one).
    void setTimeZone(const QTimeZone &zone);

    [[nodiscard]] SideChip *applyChip() const { return m_apply; }
    [[nodiscard]] SideChip *backChip() const { return m_back; }
    [[nodiscard]] QString description() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The board column the strip's row lays out in (reported as "boardSnapshotStrip").
    [[nodiscard]] QRectF columnFrame() const;

Q_SIGNALS:
    // The row was laid out again (the column may have moved inside the strip).
    void placed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void place();
    void press(const QString &key);

    AppStore &m_store;
    QString m_id;
    BoardSnapshotState m_snapshot;
    bool m_alone = false;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    BoardElidedText *m_text = nullptr;
    SideChip *m_apply = nullptr;
    SideChip *m_back = nullptr;
    QRect m_glyphRect;
};

} // namespace halvery
