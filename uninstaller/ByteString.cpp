/*
 * Implements a byte string over std::string whose int positions and counts are read as unsigned
 * 32-bit values, so a negative one fails each bounds check. Operations out of range leave the
 * string as it is, return -1, or return a fixed value such as 0xFF. Case-insensitive searches and
 * comparisons uppercase copies of both sides through upper. Files are read and written through
 * platform::files, with integer status codes as results.
 */
#include "uninstaller/ByteString.h"

#include "platform/runtime/Files.h"

#include <QFile>
#include <QString>

#include <memory>
#include <cstring>
#include <string_view>

namespace uninstaller {

namespace {

// Folds ASCII a to z and three further byte values to their upper forms and leaves every other
// byte unchanged.
unsigned char upper(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return byte - ('a' - 'A');
    switch (byte) {
    case 0xE5:
        return 0xC5;
    case 0xE4:
        return 0xC4;
    case 0xF6:
        return 0xD6;
    default:
        return byte;
    }
}

// Positions and counts as the unsigned 32-bit numbers they were, so -1 is past every end.
std::uint64_t u(int value)
{
    // u(-1) is 4294967295, past every length. A 64-bit result keeps u(pos) + u(count) from
    // overflowing.
    return std::uint32_t(value);
}

} // namespace

ByteString::ByteString(const char *text)
{
    assign(text);
}

// With a count of zero the result is empty, whatever bytes points to.
ByteString ByteString::fromBytes(const char *bytes, std::uint32_t count)
{
    ByteString result;
    if (count)
        result.m_bytes.assign(bytes, count);
    return result;
}

void ByteString::assign(const char *text)
{
    if (text)
        m_bytes.assign(text);
    else
        m_bytes.clear();
}

// Past the end, or at a negative position, the result is 0xFF.
unsigned char ByteString::at(int pos) const
{
    return u(pos) < length() ? static_cast<unsigned char>(m_bytes[std::size_t(pos)]) : 0xFF;
}

void ByteString::append(char byte)
{
    m_bytes.push_back(byte);
}

// A count of 0 means the text up to its NUL.
void ByteString::append(const char *text, int count)
{
    if (!text)
        return;
    m_bytes.append(text, count == 0 ? std::strlen(text) : std::size_t(std::uint32_t(count)));
}

void ByteString::append(const ByteString &other)
{
    m_bytes.append(other.m_bytes);
}

void ByteString::insert(const char *text, int pos, int count)
{
    // pos may equal the length, which appends; past that nothing is inserted.
    if (!text || u(pos) > length())
        return;
    m_bytes.insert(std::size_t(pos), text,
                   count == 0 ? std::strlen(text) : std::size_t(std::uint32_t(count)));
}

void ByteString::erase(int pos, int count)
{
    // The whole range must lie within the string or nothing is erased: with length 5, erase(3, 2)
    // removes two bytes and erase(3, 3) does nothing.
    if (u(pos) + u(count) > length())
        return;
    m_bytes.erase(std::size_t(pos), std::size_t(u(count)));
}

ByteString ByteString::substring(int start, int count) const
{
    // An out-of-range request gives a copy of the whole string, not an empty one.
    if (u(start) + u(count) > length())
        return *this;
    ByteString result;
    result.m_bytes = m_bytes.substr(std::size_t(start), std::size_t(u(count)));
    return result;
}

int ByteString::findChar(char byte, int start) const
{
    if (u(start) >= length())
        return -1;
    const std::size_t found = m_bytes.find(byte, std::size_t(start));
    return found == std::string::npos ? -1 : int(found);
}

int ByteString::find(const char *text, int start, bool caseSensitive) const
{
    const std::uint64_t n = text ? std::strlen(text) : 0;
    // An empty needle, a start past the end, or a needle longer than the rest of the string all
    // give -1.
    if (n == 0 || u(start) >= length() || n > length() - u(start))
        return -1;
    // Copies, so that uppercasing leaves both originals unchanged.
    ByteString haystack(*this);
    ByteString needle(text);
    if (!caseSensitive) {
        haystack.toUpper();
        needle.toUpper();
    }
    const std::size_t found = haystack.m_bytes.find(needle.m_bytes, std::size_t(start));
    return found == std::string::npos ? -1 : int(found);
}

bool ByteString::equals(const ByteString &other, bool caseSensitive) const
{
    if (caseSensitive)
        return m_bytes == other.m_bytes;
    ByteString a(*this);
    ByteString b(other);
    a.toUpper();
    b.toUpper();
    return a.m_bytes == b.m_bytes;
}

bool ByteString::equals(const char *text, bool caseSensitive) const
{
    return equals(ByteString(text), caseSensitive);
}

std::uint32_t ByteString::readBigEndian32(int offset) const
{
    // All four bytes must lie within the string: with length 8, offset 4 reads bytes 4 to 7 and
    // offset 5 gives 0xFFFFFFFF. The first byte is the most significant, so 00 00 01 02 reads as
    // 258.
    if (u(offset) + 3 >= length())
        return 0xFFFFFFFFu;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | at(offset + i);
    return value;
}

// Lines end in CR LF. *pos moves past the CR LF, or to the length when the rest has none; an error
// leaves *pos as it is and puts its message text in out.
void ByteString::readLine(int *pos, ByteString &out, bool raw) const
{
    if (!pos) {
        out.assign("Invalid param");
        return;
    }
    if (!isValidPos(*pos)) {
        out.assign("Out of bounds");
        return;
    }
    const std::size_t start = std::size_t(*pos);
    std::size_t end = m_bytes.find("\r\n", start);
    if (end == std::string::npos) {
        out.m_bytes = m_bytes.substr(start);
        *pos = int(length());
        return;
    }
    // The rest is only the CR LF, so the line is empty.
    if (start + 2 == length()) {
        out.m_bytes.clear();
        *pos = int(length());
        return;
    }
    std::size_t lineEnd = end;
    // Unless raw, the line stops at its first NUL, yet *pos still moves past the CR LF.
    if (!raw) {
        // Searched within the line only: a search to the end would make reading every line of
        // a large block quadratic.
        const std::size_t nul = std::string_view(m_bytes).substr(start, end - start).find('\0');
        if (nul != std::string_view::npos)
            lineEnd = start + nul;
    }
    out.m_bytes = m_bytes.substr(start, lineEnd - start);
    *pos = int(end + 2);
}

void ByteString::toUpper()
{
    for (char &byte : m_bytes)
        byte = char(upper(static_cast<unsigned char>(byte)));
}

// Returns 1 on success, -3 when the file cannot be opened, -2 when its size is unknown or offset
// is at or past the end (the string is then emptied), and -1 when the seek or the read falls
// short. With size 100, offset 10 and maximum 50, bytes 10 to 59 are read; a maximum of 0 means no
// limit.
int ByteString::loadFile(const char *path, std::uint32_t offset, std::uint32_t maximum)
{
    const std::unique_ptr<QIODevice> file =
        platform::files::openForReading(QFile::decodeName(path), platform::files::kinds::program);
    if (!file)
        return -3;
    const qint64 size = file->size();
    if (size < 0 || std::uint64_t(size) <= offset) {
        m_bytes.clear();
        return -2;
    }
    std::uint64_t count = std::uint64_t(size) - offset;
    if (maximum != 0 && maximum < count)
        count = maximum;
    m_bytes.assign(std::size_t(count), '\0');
    const bool read = file->seek(qint64(offset))
                      && file->read(m_bytes.data(), qint64(m_bytes.size())) == qint64(count);
    return read ? 1 : -1;
}

int ByteString::saveFile(const char *path) const
{
    platform::files::PendingFile file(QFile::decodeName(path));
    if (!file.open())
        return -3;
    const QByteArray bytes(m_bytes.data(), qsizetype(m_bytes.size()));
    // Returns -3 when the file cannot be opened, -2 when the write falls short or the commit
    // fails, and 1 otherwise.
    return file.write(bytes) == bytes.size() && file.commit() ? 1 : -2;
}

QString ByteString::toText() const
{
    return QString::fromUtf8(m_bytes.data(), qsizetype(m_bytes.size()));
}

ByteString ByteString::fromText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return fromBytes(bytes.constData(), std::uint32_t(bytes.size()));
}

} // namespace uninstaller
