#include "wire/messages/AppToServer.h"

// Copying, moving and destroying messages, their tag, and the image record.
// Comparing them is in AppToServerCompare.cpp, the JSON form in
// AppToServerCodec.cpp and the cases' files: each part compiles on its own.

#include "wire/coding/WireRecordCodec.h"

#include <memory>

namespace halvery {

AppToServer::AppToServer() = default;
AppToServer::AppToServer(const AppToServer &other) = default;
AppToServer::AppToServer(AppToServer &&other) noexcept = default;
AppToServer::~AppToServer() = default;

// Assignment rebuilds the variant: the defaulted one compiles, for every
// case, a switch over every other case it may replace.
AppToServer &AppToServer::operator=(const AppToServer &other)
{
    if (this != &other)
        *this = AppToServer(other);
    return *this;
}

AppToServer &AppToServer::operator=(AppToServer &&other) noexcept
{
    if (this != &other) {
        std::destroy_at(&value);
        std::construct_at(&value, std::move(other.value));
    }
    return *this;
}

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
