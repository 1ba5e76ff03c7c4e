#pragma once

// The frames carried inside a relay channel, one per transport message:
// a six-byte header (kind, flags, stream id) and a body by kind, some with a
// JSON head written byte for byte.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <optional>
#include <variant>

namespace halvery {

enum class ChannelResetCode { cancelled, refused, tooLarge, badFrame, upstreamError };

[[nodiscard]] QString channelResetCodeText(ChannelResetCode code);
[[nodiscard]] std::optional<ChannelResetCode> channelResetCodeFromText(const QString &text);

class ChannelFrameError : public std::exception
{
public:
    const char *what() const noexcept override { return "bad channel frame"; }
};

using HeaderList = QList<QStringList>;

namespace frame {
struct Request
{
    quint32 streamID = 0;
    bool fin = false;
    QString method;
    QString path;
    HeaderList headers;
    bool operator==(const Request &) const = default;
};
struct Response
{
    quint32 streamID = 0;
    bool fin = false;
    qint64 status = 0;
    HeaderList headers;
    bool operator==(const Response &) const = default;
};
struct Data
{
    quint32 streamID = 0;
    bool fin = false;
    QByteArray body;
    bool operator==(const Data &) const = default;
};
struct Reset
{
    quint32 streamID = 0;
    ChannelResetCode code = ChannelResetCode::cancelled;
    std::optional<QString> message;
    bool operator==(const Reset &) const = default;
};
struct Window
{
    quint32 increment = 0;
    bool operator==(const Window &) const = default;
};
struct WsOpen
{
    quint32 streamID = 0;
    QString path;
    HeaderList headers;
    bool operator==(const WsOpen &) const = default;
};
struct WsOpened
{
    quint32 streamID = 0;
    qint64 status = 0;
    std::optional<QString> error;
    bool operator==(const WsOpened &) const = default;
};
struct WsText
{
    quint32 streamID = 0;
    bool fin = false;
    QByteArray body;
    bool operator==(const WsText &) const = default;
};
struct WsBinary
{
    quint32 streamID = 0;
    bool fin = false;
    QByteArray body;
    bool operator==(const WsBinary &) const = default;
};
struct WsClose
{
    quint32 streamID = 0;
    quint16 code = 0;
    QString reason;
    bool operator==(const WsClose &) const = default;
};
struct WsPing
{
    quint32 streamID = 0;
    QByteArray body;
    bool operator==(const WsPing &) const = default;
};
struct WsPong
{
    quint32 streamID = 0;
    QByteArray body;
    bool operator==(const WsPong &) const = default;
};
struct Error
{
    QString code;
    std::optional<QString> message;
    bool operator==(const Error &) const = default;
};
struct Unknown
{
    quint8 type = 0;
    quint32 streamID = 0;
    bool operator==(const Unknown &) const = default;
};
} // namespace frame

struct ChannelFrame
{
    using Variant = std::variant<frame::Request, frame::Response, frame::Data, frame::Reset, frame::Window,
        frame::WsOpen, frame::WsOpened, frame::WsText, frame::WsBinary, frame::WsClose, frame::WsPing, frame::WsPong,
        frame::Error, frame::Unknown>;
    Variant value;

    ChannelFrame() = default;
    template <class T>
    ChannelFrame(T v)
        : value(std::move(v))
    {
    }
    bool operator==(const ChannelFrame &) const = default;

    template <class T> [[nodiscard]] const T *as() const { return std::get_if<T>(&value); }
    template <class T> [[nodiscard]] T *as() { return std::get_if<T>(&value); }

    // The stream id of the frame; 0 for window and error.
    [[nodiscard]] quint32 streamID() const;

    // The frame's bytes. Never fails and checks no sizes.
    [[nodiscard]] QByteArray encoded() const;
    // The same in two parts, for frames whose body is raw bytes (data and
    // WebSocket frames): the six-byte header and the body, so a sender can
    // seal both without joining them. Nothing for other frames.
    [[nodiscard]] std::optional<std::pair<QByteArray, QByteArrayView>> encodedParts() const;
    // Moves the raw body out of a data, WebSocket, ping or pong frame (the
    // buffer the frame was read in); nothing for other frames.
    [[nodiscard]] QByteArray takeBody();
    // Reads one frame; throws ChannelFrameError on anything malformed.
    [[nodiscard]] static ChannelFrame decode(QByteArray bytes);
    // Every frame starts with a header of this size: kind, flags, stream id.
    static constexpr qsizetype kHeaderSize = 6;
    // A data frame's stream id and `fin` from its header; nothing for a
    // header of any other kind.
    [[nodiscard]] static std::optional<std::pair<quint32, bool>> dataHeader(QByteArrayView header);

    // A JSON string as heads write it (exposed for tests).
    [[nodiscard]] static QByteArray jsonString(const QString &text);
};

} // namespace halvery
