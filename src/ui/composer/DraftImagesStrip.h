#pragma once

// The draft's images above the editor: a sideways-scrolling row of 56-px
// thumbnails, numbered "Image 1", "Image 2", … in draft order, each opening
// the image when clicked (or with Space or Return) and with a remove button
// at its corner. Thumbnails are scaled once per image id on a worker thread
// from the image cache's decoded image. A change of the draft's images adds
// and removes only the thumbnails that changed; the rest keep their widgets.

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QScrollArea>

#include <functional>

class QAbstractButton;
class QHBoxLayout;

namespace halvery {

class AppStore;
class ChatImageCache;
class SessionState;
struct DraftImage;

class DraftImagesStrip final : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kThumbnail = 56;

    DraftImagesStrip(AppStore &store, QString id, QWidget *parent = nullptr);

    void setRemoveDisabled(bool disabled);
    // The thumbnail of an id once scaled (null before).
    [[nodiscard]] QPixmap thumbnail(const QString &id) const { return m_thumbnails.value(id); }
    [[nodiscard]] int pendingScales() const { return int(m_scaling.size()); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    struct Item
    {
        QString imageID;
        QAbstractButton *thumb = nullptr;
        QAbstractButton *remove = nullptr;
    };
    // Brings the thumbnails in step with the draft's images: new ones made,
    // gone ones deleted, all in draft order, numbered and in the tab chain.
    void syncItems();
    [[nodiscard]] Item makeItem(const QString &imageID);
    void requestThumbnail(const QString &id);

    QPointer<AppStore> m_store;
    QString m_id;
    QPointer<SessionState> m_state;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QList<Item> m_items; // in draft order
    QHash<QString, QPixmap> m_thumbnails;
    QSet<QString> m_scaling;
    bool m_disabled = false;
};

} // namespace halvery
