/*
 * Turns channel frames into bytes and back, and holds the texts of reset codes and channel errors.
 * encoded() writes the six-byte header with putHeader and appends a body of hand-built JSON,
 * fixed-width integers or raw bytes. decode() goes the other way: it reads the header, cuts it off
 * and builds the variant alternative for the kind. The reading helpers call refuse(), so a bad
 * frame leaves decode() as a ChannelFrameError. The kind numbers are written out in encoded(),
 * encodedParts(), dataHeader() and decode(), and have to agree in all four.
 */
#include "net/relay/ChannelFrame.h"
#include "net/relay/RelayChannelError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>

#include <cmath>

namespace halvery {

namespace {

// Limits heads on reading only: 65536 bytes still pass, and encoded() does not apply it.
constexpr qsizetype kMaxHeadSize = 65536;

// Indexed by ChannelResetCode, so the order must follow the enum. A new code also needs the loop
// bound in channelResetCodeFromText raised.
const char *const kResetTexts[] = { "cancelled", "refused", "too_large", "bad_frame", "upstream_error" };

// Joins several lambdas into one visitor for std::visit. A lambda naming the exact type wins over
// an auto one, which therefore serves as the fallback.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};

// ------------------------------------------------------------- writing

QByteArray jsonNumber(qint64 n)
{
    return QByteArray::number(n);
}

// Writes headers as an array of pairs, such as [["a","1"],["a","2"]], so order and repeated names
// survive. value() gives an empty text where an entry has fewer than two items, instead of reading
// out of range.
QByteArray headersJSON(const HeaderList &headers)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (i)
            out += ',';
        const QStringList &entry = headers[i];
        out += '[';
        out += ChannelFrame::jsonString(entry.value(0));
        out += ',';
        out += ChannelFrame::jsonString(entry.value(1));
        out += ']';
    }
    out += ']';
    return out;
}

using Pair = std::pair<const char *, std::optional<QByteArray>>;

// Joins the present pairs into one object, in order.
QByteArray head(std::initializer_list<Pair> pairs)
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, value] : pairs) {
        // An empty optional leaves its key out altogether rather than writing null. Present values
        // go in as they are, so they must already be JSON.
        if (!value)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += key;
        out += "\":";
        out += *value;
    }
    out += '}';
    return out;
}

std::optional<QByteArray> optionalString(const std::optional<QString> &text)
{
    return text ? std::optional(ChannelFrame::jsonString(*text)) : std::nullopt;
}

// Sets the buffer to just the six header bytes, so it must run before the body is appended. The
// stream id is big-endian in bytes 2 to 5: 258 becomes 00 00 01 02.
void putHeader(QByteArray &out, quint8 kind, bool fin, quint32 streamID)
{
    out.resize(6);
    out[0] = char(kind);
    out[1] = char(fin ? 1 : 0);
    qToBigEndian(streamID, out.data() + 2);
}

// ------------------------------------------------------------- reading

[[noreturn]] void refuse()
{
    throw ChannelFrameError();
}

QJsonObject parseHead(const QByteArray &body)
{
    if (body.size() > kMaxHeadSize)
        refuse();
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        refuse();
    return doc.object();
}

// A head's text. JSON escapes can spell a lone surrogate ("\ud800"), which
// no UTF-8 form carries: such a text could not be written back unchanged.
QString text(const QJsonValue &v)
{
    // A missing key gives an undefined value, which is no string either, so an absent required
    // field is refused here.
    if (!v.isString())
        refuse();
    QString s = v.toString();
    if (!s.isValidUtf16())
        refuse();
    return s;
}

QString requiredString(const QJsonObject &o, const char *key)
{
    return text(o.value(QLatin1String(key)));
}

std::optional<QString> optionalStringField(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Null counts as absent, but a value of another type, such as 5, is refused by text().
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return text(v);
}

qint64 requiredInt(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        refuse();
    const double d = v.toDouble();
    // 9.0e15 lies just under 2^53, where doubles still hold whole numbers exactly and the cast to
    // qint64 cannot overflow. So 200 and 200.0 pass while 200.5 is refused.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9.0e15)
        refuse();
    return qint64(d);
}

HeaderList requiredHeaders(const QJsonObject &o)
{
    const QJsonValue v = o.value(QLatin1String("headers"));
    if (!v.isArray())
        refuse();
    HeaderList headers;
    for (const QJsonValue &entry : v.toArray()) {
        if (!entry.isArray())
            refuse();
        const QJsonArray pair = entry.toArray();
        if (pair.size() != 2)
            refuse();
        headers.append(QStringList { text(pair[0]), text(pair[1]) });
    }
    return headers;
}

} // namespace

QString channelResetCodeText(ChannelResetCode code)
{
    return QString::fromLatin1(kResetTexts[int(code)]);
}

std::optional<ChannelResetCode> channelResetCodeFromText(const QString &text)
{
    for (int i = 0; i < 5; ++i) {
        if (text == QLatin1String(kResetTexts[i]))
            return ChannelResetCode(i);
    }
    return std::nullopt;
}

// Escapes byte by byte over the UTF-8 form, with the short escapes where JSON has them. Bytes of
// multi-byte characters are 0x80 or more and go through unchanged, as do "/" and 0x7F.
QByteArray ChannelFrame::jsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char c : utf8) {
        const uchar u = uchar(c);
        switch (u) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // The compare needs the unsigned value: as a signed char, a byte such as 0xC3 would be
            // negative and be taken for a control character.
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

quint32 ChannelFrame::streamID() const
{
    return std::visit(Overloaded { [](const frame::Window &) { return quint32(0); },
                          [](const frame::Error &) { return quint32(0); }, [](const auto &f) { return f.streamID; } },
        value);
}

// Heads come out with their keys in the order listed here, which QJsonObject would replace with
// sorted order. The visitor has no generic fallback, so a new alternative in the variant does not
// compile until it is given its bytes here.
QByteArray ChannelFrame::encoded() const
{
    QByteArray out;
    std::visit(Overloaded {
                   [&](const frame::Request &f) {
                       putHeader(out, 0x01, f.fin, f.streamID);
                       out += head({ { "method", jsonString(f.method) }, { "path", jsonString(f.path) },
                           { "headers", headersJSON(f.headers) } });
                   },
                   [&](const frame::Response &f) {
                       putHeader(out, 0x02, f.fin, f.streamID);
                       out += head({ { "status", jsonNumber(f.status) }, { "headers", headersJSON(f.headers) } });
                   },
                   [&](const frame::Data &f) {
                       putHeader(out, 0x03, f.fin, f.streamID);
                       out += f.body;
                   },
                   [&](const frame::Reset &f) {
                       putHeader(out, 0x04, false, f.streamID);
                       out += head({ { "code", jsonString(channelResetCodeText(f.code)) },
                           { "message", optionalString(f.message) } });
                   },
                   [&](const frame::Window &f) {
                       putHeader(out, 0x05, false, 0);
                       char inc[4];
                       qToBigEndian(f.increment, inc);
                       out.append(inc, 4);
                   },
                   [&](const frame::WsOpen &f) {
                       putHeader(out, 0x10, false, f.streamID);
                       out += head({ { "path", jsonString(f.path) }, { "headers", headersJSON(f.headers) } });
                   },
                   [&](const frame::WsOpened &f) {
                       putHeader(out, 0x11, false, f.streamID);
                       out += head({ { "status", jsonNumber(f.status) }, { "error", optionalString(f.error) } });
                   },
                   [&](const frame::WsText &f) {
                       putHeader(out, 0x12, f.fin, f.streamID);
                       out += f.body;
                   },
                   [&](const frame::WsBinary &f) {
                       putHeader(out, 0x13, f.fin, f.streamID);
                       out += f.body;
                   },
                   [&](const frame::WsClose &f) {
                       putHeader(out, 0x14, false, f.streamID);
                       // The body is the code in big-endian, then the reason: 1000 and "ok" give
                       // 03 E8 6F 6B.
                       char code[2];
                       qToBigEndian(f.code, code);
                       out.append(code, 2);
                       out += f.reason.toUtf8();
                   },
                   [&](const frame::WsPing &f) {
                       putHeader(out, 0x15, false, f.streamID);
                       out += f.body;
                   },
                   [&](const frame::WsPong &f) {
                       putHeader(out, 0x16, false, f.streamID);
                       out += f.body;
                   },
                   [&](const frame::Error &f) {
                       putHeader(out, 0x7F, false, 0);
                       out += head({ { "code", jsonString(f.code) }, { "message", optionalString(f.message) } });
                   },
                   [&](const frame::Unknown &f) { putHeader(out, f.type, false, f.streamID); },
               },
        value);
    return out;
}

std::optional<std::pair<QByteArray, QByteArrayView>> ChannelFrame::encodedParts() const
{
    // Takes the body by reference because the returned view points into it. The view holds only
    // while this frame lives and its body is untouched, so a takeBody() in between would break it.
    const auto parts = [](quint8 kind, bool fin, quint32 id, const QByteArray &body) {
        QByteArray header;
        putHeader(header, kind, fin, id);
        return std::make_optional(std::make_pair(header, QByteArrayView(body)));
    };
    if (const auto *f = as<frame::Data>())
        return parts(0x03, f->fin, f->streamID, f->body);
    if (const auto *f = as<frame::WsText>())
        return parts(0x12, f->fin, f->streamID, f->body);
    if (const auto *f = as<frame::WsBinary>())
        return parts(0x13, f->fin, f->streamID, f->body);
    return std::nullopt;
}

QByteArray ChannelFrame::takeBody()
{
    // std::exchange leaves an empty body behind, so the frame keeps its kind and other fields, and
    // a second call gives nothing.
    return std::visit(
        Overloaded { [](frame::Data &f) { return std::exchange(f.body, {}); },
            [](frame::WsText &f) { return std::exchange(f.body, {}); },
            [](frame::WsBinary &f) { return std::exchange(f.body, {}); },
            [](frame::WsPing &f) { return std::exchange(f.body, {}); },
            [](frame::WsPong &f) { return std::exchange(f.body, {}); }, [](auto &) { return QByteArray(); } },
        value);
}

std::optional<std::pair<quint32, bool>> ChannelFrame::dataHeader(QByteArrayView header)
{
    // Looks at the first six bytes only, so the body need not be there. 03 01 00 00 00 07 gives
    // stream 7 with fin set; the other flag bits are ignored.
    if (header.size() < kHeaderSize || quint8(header[0]) != 0x03)
        return std::nullopt;
    return std::make_pair(qFromBigEndian<quint32>(header.constData() + 2), (quint8(header[1]) & 1) != 0);
}

ChannelFrame ChannelFrame::decode(QByteArray bytes)
{
    try {
        if (bytes.size() < 6)
            refuse();
        // Kind, flags and id have to be read before the buffer is moved into body and its header
        // cut off.
        const quint8 kind = quint8(bytes[0]);
        const bool fin = (quint8(bytes[1]) & 1) != 0;
        const quint32 id = qFromBigEndian<quint32>(bytes.constData() + 2);
        // Dropping the header of a buffer of our own moves its start: the
        // body is not copied.
        QByteArray body = std::move(bytes);
        body.remove(0, 6);
        switch (kind) {
        case 0x01: {
            const QJsonObject o = parseHead(body);
            return frame::Request { id, fin, requiredString(o, "method"), requiredString(o, "path"),
                requiredHeaders(o) };
        }
        case 0x02: {
            const QJsonObject o = parseHead(body);
            return frame::Response { id, fin, requiredInt(o, "status"), requiredHeaders(o) };
        }
        case 0x03:
            return frame::Data { id, fin, std::move(body) };
        case 0x04: {
            const QJsonObject o = parseHead(body);
            const auto code = channelResetCodeFromText(requiredString(o, "code"));
            if (!code)
                refuse();
            return frame::Reset { id, *code, optionalStringField(o, "message") };
        }
        case 0x05:
            // The body must be exactly the four bytes of the increment, and the id the 0 that
            // encoded() writes.
            if (id != 0 || body.size() != 4)
                refuse();
            return frame::Window { qFromBigEndian<quint32>(body.constData()) };
        case 0x10: {
            const QJsonObject o = parseHead(body);
            return frame::WsOpen { id, requiredString(o, "path"), requiredHeaders(o) };
        }
        case 0x11: {
            const QJsonObject o = parseHead(body);
            return frame::WsOpened { id, requiredInt(o, "status"), optionalStringField(o, "error") };
        }
        case 0x12:
            return frame::WsText { id, fin, std::move(body) };
        case 0x13:
            return frame::WsBinary { id, fin, std::move(body) };
        case 0x14: {
            // A WebSocket control payload holds at most 125 bytes; two are the code, which leaves
            // 123 for the reason. A close without a code is refused.
            if (body.size() < 2 || body.size() > 125)
                refuse();
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Storing into a QString runs the conversion, so hasError() tells something only after
            // this line. Stateless makes a UTF-8 sequence cut short at the end count as an error.
            const QString reason = decoder.decode(QByteArrayView(body).sliced(2));
            if (decoder.hasError())
                refuse();
            return frame::WsClose { id, qFromBigEndian<quint16>(body.constData()), reason };
        }
        case 0x15:
            return frame::WsPing { id, std::move(body) };
        case 0x16:
            return frame::WsPong { id, std::move(body) };
        case 0x7F: {
            const QJsonObject o = parseHead(body);
            return frame::Error { requiredString(o, "code"), optionalStringField(o, "message") };
        }
        default:
            // An unrecognised kind is no error: its number and stream id are kept, while fin and
            // the body are dropped.
            return frame::Unknown { kind, id };
        }
    } catch (const ChannelFrameError &) {
        throw;
    } catch (...) {
        // Whatever else is thrown, such as std::bad_alloc, comes out as the one type callers have
        // to catch.
        throw ChannelFrameError();
    }
}

const char *RelayChannelError::what() const noexcept
{
    // Indexed by m_kind, so the order here must match its values. The texts are literals and
    // outlive the exception.
    static const char *const names[] = { "relay: closed", "relay: mac offline", "relay: room full",
        "relay: unknown device", "relay: pairing expired", "relay: pairing locked", "relay: needs update",
        "relay: bad handshake", "relay: timeout" };
    return names[int(m_kind)];
}

} // namespace halvery
