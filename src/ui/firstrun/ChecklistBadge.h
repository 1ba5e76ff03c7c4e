#pragma once

// The badge of a first-run checklist row: a small spinner while checking, or
// a check mark, an exclamation mark or a minus sign, then the label, in the
// kind's tint on a capsule of that tint at 12 % opacity.

#include "store/firstrun/ChecklistRow.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace halvery {

class ChecklistBadge : public QWidget
{
    Q_OBJECT
public:
    ChecklistBadge(ChecklistBadgeKind kind, const QString &label, QWidget *parent = nullptr);

    [[nodiscard]] ChecklistBadgeKind kind() const { return m_kind; }
    [[nodiscard]] QString label() const { return m_label; }
    // The tint of a kind: green when done, amber when missing, else secondary.
    [[nodiscard]] static QColor tint(ChecklistBadgeKind kind, bool isDark);
    // The symbol drawn before the label; none while checking.
    [[nodiscard]] static QString symbol(ChecklistBadgeKind kind);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ChecklistBadgeKind m_kind;
    QString m_label;
    QTimer m_spin; // turns the spinner while checking and shown
    int m_angle = 0;
};

} // namespace halvery
