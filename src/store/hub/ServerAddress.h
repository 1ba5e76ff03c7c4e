#pragma once

// The base URL of one server, observable: the store and its pairing model
// read the server's address from here. Writing an equal URL notifies nobody.

#include <QtCore/QObject>
#include <QtCore/QUrl>

namespace halvery {

class ServerAddress : public QObject
{
    Q_OBJECT
public:
    explicit ServerAddress(QUrl url, QObject *parent = nullptr)
        : QObject(parent)
        , m_url(std::move(url))
    {
    }
    [[nodiscard]] const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url)
    {
        if (url == m_url)
            return;
        m_url = url;
        Q_EMIT urlChanged(m_url);
    }

Q_SIGNALS:
    void urlChanged(const QUrl &url);

private:
    QUrl m_url;
};

} // namespace halvery
