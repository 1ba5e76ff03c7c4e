/*
 * Header lookup and replacement on a list that may hold a name several times: a lookup returns the
 * first match, a replacement goes to the end.
 */
#include "net/http/HTTPMessage.h"

namespace halvery {

std::optional<QByteArray> headerValue(const HTTPHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void setHeaderValue(HTTPHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({ name, value });
}

} // namespace halvery
