#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace halvery {

class KitButton;
class HeaderIconButton;

enum class AlertCardKind { caution, error, notice };

// Every in-window alert: a rounded, tinted card with a leading symbol, an optional
// headline, a content widget, an optional action button and an optional close button.
// Height-for-width; painted by hand except for its buttons and content.
class AlertCard : public QWidget
{
    Q_OBJECT
public:
    AlertCard(AlertCardKind kind, const QString &symbol, QWidget *parent = nullptr);

    void setKind(AlertCardKind kind);
    [[nodiscard]] AlertCardKind kind() const { return m_kind; }
    void setSymbol(const QString &symbol);
    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setTitle(const std::optional<QString> &title);
    // The card's body; the card takes ownership.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }
    // Plain selectable text as the body.
    void setText(const QString &text);
    void setAnnouncement(const std::optional<QString> &announcement);
    void setHelp(const std::optional<QString> &help);
    // The action button shows only with both a title and an action.
    void setAction(const std::optional<QString> &title, std::function<void()> action,
        const std::optional<QString> &help = std::nullopt, const std::optional<QString> &hint = std::nullopt,
        const std::optional<QString> &actionID = std::nullopt);
    void setOnClose(std::function<void()> onClose);
    void setFloating(bool floating);
    [[nodiscard]] bool isFloating() const { return m_floating; }

    [[nodiscard]] KitButton *actionButton() const { return m_actionButton; }
    [[nodiscard]] HeaderIconButton *closeButton() const { return m_closeButton; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }

    // The action button of a card: title with a key hint beside it, or a plain text button.
    [[nodiscard]] static KitButton *makeActionButton(
        const QString &title, const std::optional<QString> &hint, std::function<void()> action, QWidget *parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 8;
    static constexpr int kShadowMargin = 8;

Q_SIGNALS:
    // An announcement for assistive technologies: when first shown and on every change.
    void announced(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int layoutFor(int width, bool apply) const;
    // After a change of content: the new size hint, and the parts placed
    // again when the card is on screen.
    void relayout();
    void applyFonts();
    [[nodiscard]] QMargins outerMargins() const;

    AlertCardKind m_kind;
    QString m_symbol;
    QLabel *m_title = nullptr;
    QPointer<QWidget> m_content;
    KitButton *m_actionButton = nullptr;
    HeaderIconButton *m_closeButton = nullptr;
    std::function<void()> m_onClose;
    std::optional<QString> m_announcement;
    bool m_announcedOnce = false;
    bool m_floating = false;
};

} // namespace halvery
