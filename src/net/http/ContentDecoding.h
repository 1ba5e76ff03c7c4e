#pragma once

// A reply body's content coding undone as its bytes arrive: gzip (one
// member or several) and deflate (zlib-wrapped, or bare as some servers send
// it), with the decoded size bounded before it is written. The client asks
// for these two only; any other coding cannot be read.

#include <QtCore/QByteArray>

#include <memory>

namespace halvery {

class ContentDecoding
{
public:
    enum class Result {
        ok,
        tooLarge, // the decoded body would pass the limit
        corrupt, // the bytes are not of the coding
    };

    // The Accept-Encoding the client sends.
    static constexpr const char *kAccepted = "gzip, deflate";

    // For a Content-Encoding header's value: none for identity (or no
    // header); fails `isSupported` for a coding other than the two.
    explicit ContentDecoding(const QByteArray &contentEncoding);
    ~ContentDecoding();
    ContentDecoding(const ContentDecoding &) = delete;
    ContentDecoding &operator=(const ContentDecoding &) = delete;

    // Whether the body arrives as it stands.
    [[nodiscard]] bool isIdentity() const { return m_coding == Coding::identity; }
    [[nodiscard]] bool isSupported() const { return m_coding != Coding::unsupported; }

    // Decodes `bytes` onto the end of `out`, which never grows past
    // `maximum` bytes.
    [[nodiscard]] Result add(const QByteArray &bytes, QByteArray &out, qint64 maximum);
    // Whether what came ends where its coding ends (a stream cut short does
    // not, though every byte its header announced arrived).
    [[nodiscard]] bool isComplete() const;

private:
    enum class Coding { identity, gzip, deflate, unsupported };
    struct Stream;

    Coding m_coding = Coding::identity;
    std::unique_ptr<Stream> m_stream;
    bool m_ended = false; // the last stream reached its end
    bool m_started = false; // a byte came
    bool m_failed = false;
};

} // namespace halvery
