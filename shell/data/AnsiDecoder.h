#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace shell {

// GBK to text, the same as platform::FromAnsi (a bad unit becomes '?'), made quick for large
// data files: ASCII is copied straight, and only the runs that hold double-byte characters
// go through the converter, which one decoder opens once for all the pieces it is given.
class AnsiDecoder
{
public:
    AnsiDecoder();
    ~AnsiDecoder();
    AnsiDecoder(const AnsiDecoder&) = delete;
    AnsiDecoder& operator=(const AnsiDecoder&) = delete;

    QString Decode(const char* bytes, qsizetype size);
    QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
};

// One-off decoding of a whole text.
QString DecodeAnsiText(const QByteArray& bytes);

} // namespace shell
