#include "wire/messages/AppToServer.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

AppToServer::AppToServer() = default;
AppToServer::AppToServer(const AppToServer &other) = default;
AppToServer::AppToServer(AppToServer &&other) noexcept = default;
AppToServer &AppToServer::operator=(const AppToServer &other) = default;
AppToServer &AppToServer::operator=(AppToServer &&other) noexcept = default;
AppToServer::~AppToServer() = default;
bool AppToServer::operator==(const AppToServer &other) const = default;


QString AppToServer::type() const
{
    return std::visit([](const auto &message) { return wire::tagOf<std::decay_t<decltype(message)>>(); }, value);
}

AppToServer AppToServer::unknownTag(const QString &tag, const QJsonObject &)
{
    throw wire::DecodeError(QStringLiteral("type"), QStringLiteral("Unknown AppToServer type ") + tag);
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::PromptImage::wireFields()
{
    using namespace wire;
    return std::make_tuple(req("mediaType", &PromptImage::mediaType), req("data", &PromptImage::data));
}

HALVERY_WIRE_CODEC(halvery::PromptImage)
HALVERY_WIRE_CODEC(halvery::AppToServer)
