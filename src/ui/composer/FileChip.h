#pragma once

// One attached file: its kind (a spinner while it uploads), its name
// (shortened in the middle), its size, and a remove button when removable.
// At most 220 px wide.

#include "net/text/MarkedText.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace halvery {

class KitButton;

enum class FileChipState { uploading, uploaded };

class FileChip final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 220;

    // `name`: the file's name as the server or the picker gives it, marked.
    FileChip(MarkedText name, qint64 size, FileChipState state, bool isRemoveDisabled, std::function<void()> onRemove,
        QWidget *parent = nullptr);

    // "1.2 MB": SI units, as file managers show file sizes.
    [[nodiscard]] static QString sizeText(qint64 size);
    [[nodiscard]] KitButton *removeButton() const { return m_remove; }
    [[nodiscard]] QString shownName() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void place();

    MarkedText m_name;
    qint64 m_size;
    FileChipState m_state;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    KitButton *m_remove = nullptr;
    int m_spinTimer = 0;
    int m_spinStep = 0;
};

} // namespace halvery
