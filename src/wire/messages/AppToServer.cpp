#include "wire/messages/AppToServer.h"

namespace halvery {

QString AppToServer::type() const
{
    return std::visit([](const auto &message) { return wire::tagOf<std::decay_t<decltype(message)>>(); }, value);
}

AppToServer AppToServer::unknownTag(const QString &tag, const QJsonObject &)
{
    throw wire::DecodeError(QStringLiteral("type"), QStringLiteral("Unknown AppToServer type ") + tag);
}

} // namespace halvery
