#pragma once

// The draft's files above the editor: one chip per file in draft order,
// wrapping onto further lines when a line is full (8 px apart).

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace halvery {

class AppStore;
class FileChip;
class SessionState;

class DraftFilesStrip final : public QWidget
{
    Q_OBJECT
public:
    DraftFilesStrip(AppStore &store, QString id, QWidget *parent = nullptr);

    void setRemoveDisabled(bool disabled);
    [[nodiscard]] QList<FileChip *> chips() const { return m_chips; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Places the chips for `width`; returns the height used.
    int flow(int width, bool place) const;

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    QList<FileChip *> m_chips;
    bool m_disabled = false;
};

} // namespace halvery
