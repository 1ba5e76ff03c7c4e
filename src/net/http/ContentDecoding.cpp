/*
 * Decodes a reply body chunk by chunk with zlib, appending the output to the caller's buffer. The
 * constructor fixes the coding, add() runs each chunk through a z_stream kept between calls, and
 * isComplete() tells at the end whether the last stream was finished. Bad input sets m_failed,
 * after which add() reports corrupt.
 */
#include "net/http/ContentDecoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace halvery {

struct ContentDecoding::Stream
{
    z_stream z {};
    // Set only once inflateInit2 has succeeded, so the destructor never ends a state that was not
    // set up.
    bool open = false;

    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

ContentDecoding::ContentDecoding(const QByteArray &contentEncoding)
{
    const QByteArray coding = contentEncoding.trimmed().toLower();
    if (coding.isEmpty() || coding == "identity")
        m_coding = Coding::identity;
    else if (coding == "gzip" || coding == "x-gzip")
        m_coding = Coding::gzip;
    else if (coding == "deflate")
        m_coding = Coding::deflate;
    else
        m_coding = Coding::unsupported;
}

// Defined here because unique_ptr needs the complete Stream type to delete it.
ContentDecoding::~ContentDecoding() = default;

ContentDecoding::Result ContentDecoding::add(const QByteArray &bytes, QByteArray &out, qint64 maximum)
{
    if (bytes.isEmpty())
        return m_failed ? Result::corrupt : Result::ok;
    if (m_coding == Coding::identity) {
        if (out.size() + bytes.size() > maximum)
            return Result::tooLarge;
        out.append(bytes);
        return Result::ok;
    }
    if (m_coding == Coding::unsupported || m_failed)
        return Result::corrupt;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (!m_stream || m_ended) {
            // A new gzip member may follow the last; after a deflate stream
            // nothing may.
            if (m_ended && m_coding == Coding::deflate) {
                m_failed = true;
                return Result::corrupt;
            }
            m_stream = std::make_unique<Stream>();
            int windowBits = 15 + 16; // gzip only
            // Example: 0x78 0x9C has low nibble 8, and 0x789C = 30876 = 31 * 996, so it reads as a
            // zlib header. Negative window bits tell zlib to expect no header or checksum.
            if (m_coding == Coding::deflate) {
                // zlib's wrapper, when its two bytes read as one; else bare.
                const bool wrapped = bytes.size() - at >= 2 && (uchar(bytes.at(at)) & 0x0F) == 8
                    && ((uint(uchar(bytes.at(at))) << 8) | uchar(bytes.at(at + 1))) % 31 == 0;
                windowBits = wrapped ? 15 : -15;
            }
            if (inflateInit2(&m_stream->z, windowBits) != Z_OK) {
                m_failed = true;
                return Result::corrupt;
            }
            m_stream->open = true;
            m_ended = false;
        }
        m_started = true;
        z_stream &z = m_stream->z;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + at));
        // avail_in is a 32-bit count, so a larger chunk goes in pieces through the outer loop.
        z.avail_in = uInt(std::min<qsizetype>(bytes.size() - at, 1 << 30));
        const qsizetype given = z.avail_in;
        std::array<char, 64 * 1024> buffer {};
        int status = Z_OK;
        // A full buffer may mean more output is waiting, so inflate runs until it leaves room:
        // 150000 decoded bytes come out as 65536, 65536 and 18928.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            status = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible, as when the previous round
            // filled the buffer exactly and nothing was left.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                m_failed = true;
                return Result::corrupt;
            }
            const qsizetype made = qsizetype(buffer.size()) - qsizetype(z.avail_out);
            if (out.size() + made > maximum)
                return Result::tooLarge;
            out.append(buffer.data(), made);
        } while (status != Z_STREAM_END && z.avail_out == 0);
        // Only what inflate consumed is skipped: with 100 bytes given and 30 left over, the 30
        // start the next gzip member.
        at += given - qsizetype(z.avail_in);
        if (status == Z_STREAM_END) {
            m_ended = true;
        } else if (z.avail_in > 0) {
            // inflate took nothing more and made nothing: it cannot go on.
            m_failed = true;
            return Result::corrupt;
        }
    }
    return Result::ok;
}

bool ContentDecoding::isComplete() const
{
    if (m_coding == Coding::identity)
        return true;
    // An empty body has nothing to decode.
    if (m_failed || !m_started)
        return !m_failed;
    // False again once a further gzip member has begun, since add() clears m_ended for it.
    return m_ended;
}

} // namespace halvery
