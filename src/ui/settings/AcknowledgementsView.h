#pragma once

// The licences list ("App" and "Server" sections, other parts nowhere; "No
// licenses" when the bundle has none) and one entry's licence page: the
// source as a link when it forms a URL, else selectable text, then the
// selectable licence text in a view of its own that lays out only what shows.

#include "store/settings/Acknowledgements.h"

#include <QtWidgets/QWidget>

class QPlainTextEdit;

#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace halvery {

class AcknowledgementsView : public QWidget
{
    Q_OBJECT
public:
    using Open = std::function<void(const Acknowledgement &)>;
    AcknowledgementsView(const QList<Acknowledgement> &entries, Open open, QWidget *parent = nullptr);
};

class AcknowledgementLicensePage : public QWidget
{
    Q_OBJECT
public:
    explicit AcknowledgementLicensePage(const Acknowledgement &entry, QWidget *parent = nullptr);
    // The source's address when it forms one (http, https), else none.
    [[nodiscard]] static std::optional<QUrl> sourceURL(const QString &source);
    // The licence text's view.
    [[nodiscard]] QPlainTextEdit *text() const { return m_text; }

private:
    QPlainTextEdit *m_text = nullptr;
};

} // namespace halvery
