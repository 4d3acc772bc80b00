/*
 * Reads the uninstall information stored at the end of a program file. The file's last 4 bytes,
 * little-endian, give the offset of a block that runs up to those 4 bytes; `locateInformation`
 * checks it, and `decodeInformation` strips two layers, each with its own checksum.
 * `splitUninstallContent` then takes a header line of NUL-separated fields and five
 * marker-delimited text sections, followed by a binary registry tree parsed by `RegistryParser`.
 * `readUninstallInformation` works on bytes already in memory, and `loadUninstallInformation`
 * reads the tail and then the block from a file.
 */
#include "uninstaller/InfoReader.h"

#include "platform/runtime/Files.h"

#include <QFile>

#include <memory>
#include <new>
#include <string>

namespace uninstaller {

namespace {

// A layer shorter than these 10 bytes can't be decoded, so a block holding two layers needs at
// least 20.
constexpr int layerTail = 10;     // two key bytes and the 8-byte checksum
constexpr int maximumDepth = 256; // deeper key nesting is not a real product's

// The markers must appear in this order; a section is the text between one marker's end and the
// next marker.
const char *const markers[] = {"Shared:\r\n", "Backups:\r\n", "Files:\r\n", "Directories:\r\n",
                               "Registry:\r\n"};

// A line ends at its CR LF or its first NUL (readLine keeps the NULs of a last line).
ByteString cutAtNul(const ByteString &line)
{
    // Nothing from the NUL on is kept, so "a\0b" gives "a".
    const int nul = line.findChar('\0', 0);
    return nul < 0 ? line : line.substring(0, nul);
}

// Lines shorter than `shortest`, measured after the cut at NUL, are dropped; `shortest` 0 keeps
// every line, empty ones included.
std::vector<ByteString> sectionLines(const ByteString &section, std::uint32_t shortest)
{
    std::vector<ByteString> lines;
    int pos = 0;
    ByteString line;
    while (section.isValidPos(pos)) {
        section.readLine(&pos, line, false);
        line = cutAtNul(line);
        if (line.length() >= shortest)
            lines.push_back(line);
    }
    return lines;
}

// Leading blanks, an optional sign, digits up to the first other byte; modulo 2^32.
std::uint32_t decimal32(const ByteString &field)
{
    // Parsing stops at the first byte that is not a digit, so "12ab" gives 12 and a field without
    // digits gives 0. A minus sign wraps the value: "-12" gives 2^32 - 12 = 4294967284.
    int i = 0;
    while (field.at(i) == ' ' || field.at(i) == '\t')
        ++i;
    bool negative = false;
    if (field.at(i) == '-' || field.at(i) == '+')
        negative = field.at(i++) == '-';
    std::uint32_t value = 0;
    while (field.at(i) >= '0' && field.at(i) <= '9')
        value = value * 10u + std::uint32_t(field.at(i++) - '0');
    return negative ? 0u - value : value;
}

// Every separator starts a new field, so n separators give n + 1 fields, empty ones included:
// "a\t\tb" gives a, an empty field and b, and "a\t" gives a and an empty field.
std::vector<ByteString> splitFields(const ByteString &line, char separator)
{
    std::vector<ByteString> fields;
    int start = 0;
    for (;;) {
        const int end = line.findChar(separator, start);
        if (end < 0) {
            fields.push_back(line.isValidPos(start)
                                 ? line.substring(start, int(line.length()) - start)
                                 : ByteString());
            return fields;
        }
        fields.push_back(line.substring(start, end - start));
        start = end + 1;
    }
}

BackupRecord backupRecord(const ByteString &line)
{
    std::vector<ByteString> fields = splitFields(line, '\t');
    // Fields missing from a short line become empty, and fields after the sixth are dropped.
    fields.resize(6);
    BackupRecord record;
    record.backupPath = fields[0];
    record.installedPath = fields[1];
    record.versionMS = decimal32(fields[2]);
    record.versionLS = decimal32(fields[3]);
    record.writeTimeHigh = decimal32(fields[4]);
    record.writeTimeLow = decimal32(fields[5]);
    return record;
}

// Reads the registry part with one running position, never past its end.
class RegistryParser
{
public:
    explicit RegistryParser(const ByteString &data) : m_data(data) {}

    // Reads one key's body in this order: a big-endian 32-bit value count, then a NUL-ended name
    // and a 32-bit flag for each value; then a 32-bit subkey count, then a flag, a NUL-ended name
    // and, recursively, a body for each subkey. Any read past the end, or nesting deeper than
    // `maximumDepth`, fails the whole parse.
    bool keyBody(RegistryKeyRecord &key, int depth)
    {
        if (depth > maximumDepth)
            return false;
        std::uint32_t values = 0;
        if (!number(values))
            return false;
        // A count larger than the data ends in a failed read: each value consumes at least 5
        // bytes, so the loop can't outrun the data.
        for (std::uint32_t i = 0; i < values; ++i) {
            RegistryValueRecord value;
            std::uint32_t flag = 0;
            if (!name(value.name) || !number(flag))
                return false;
            // A value is marked for removal only when its flag is exactly 1, whereas a subkey is
            // marked for any nonzero flag.
            value.remove = flag == 1;
            key.values.push_back(std::move(value));
        }
        std::uint32_t keys = 0;
        if (!number(keys))
            return false;
        for (std::uint32_t i = 0; i < keys; ++i) {
            RegistryKeyRecord subkey;
            std::uint32_t flag = 0;
            if (!number(flag) || !name(subkey.name) || !keyBody(subkey, depth + 1))
                return false;
            subkey.remove = flag != 0;
            key.keys.push_back(std::move(subkey));
        }
        return true;
    }

private:
    bool number(std::uint32_t &value)
    {
        // The check is done in 64 bits so that adding 4 to a large position can't overflow.
        if (std::uint64_t(m_pos) + 4 > m_data.length())
            return false;
        value = m_data.readBigEndian32(m_pos);
        m_pos += 4;
        return true;
    }

    bool name(ByteString &text)
    {
        // The name must end with a NUL inside the data; that NUL is consumed but not kept.
        const int nul = m_data.findChar('\0', m_pos);
        if (nul < 0)
            return false;
        text = m_data.substring(m_pos, nul - m_pos);
        m_pos = nul + 1;
        return true;
    }

    const ByteString &m_data;
    int m_pos = 0;
};

// The bytes are assembled explicitly, so the result is the same on any host byte order.
std::uint32_t littleEndian32(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

} // namespace

bool decodeUninstallLayer(ByteString &layer)
{
    const std::uint32_t length = layer.length();
    if (length < std::uint32_t(layerTail))
        return false;
    // Read straight from the bytes and written into one buffer: a block as long as a whole
    // program (a file whose trailer names no information) is gone through in one pass.
    const auto *bytes = reinterpret_cast<const unsigned char *>(layer.data());
    unsigned char sums[8] = {};
    // The checksum covers every byte before the last 8, key bytes included: byte i is added into
    // `sums[i % 8]` modulo 256.
    for (std::uint32_t i = 0; i + 8 < length; ++i)
        sums[i % 8] = static_cast<unsigned char>(sums[i % 8] + bytes[i]);
    // The two key bytes sit just before the 8 checksum bytes.
    const unsigned char k1 = bytes[length - 10];
    const unsigned char k2 = bytes[length - 9];
    bool matches = true;
    for (std::uint32_t i = 0; i < 8; ++i)
        matches = matches && sums[i] == bytes[length - 8 + i];
    // The body is decoded even when the checksum fails; the function then returns false and
    // `decodeInformation` answers Corrupt.
    std::string body(length - std::uint32_t(layerTail), '\0');
    // The key starts at k1 + k2 and grows by k1 per byte, modulo 256. With k1 = 3 and k2 = 5,
    // bytes 0, 1 and 2 have 8, 11 and 14 subtracted.
    unsigned char key = static_cast<unsigned char>(k1 + k2);
    for (std::uint32_t i = 0; i < body.size(); ++i) {
        body[i] = char(static_cast<unsigned char>(bytes[i] - key));
        key = static_cast<unsigned char>(key + k1);
    }
    // The layer is replaced by its body without the 10-byte tail, so a second call works on the
    // next layer.
    layer = ByteString::fromBytes(body.data(), std::uint32_t(body.size()));
    return matches;
}

InfoStatus locateInformation(std::uint64_t fileSize, std::uint32_t trailer, std::uint64_t &offset,
                             std::uint64_t &count)
{
    // With fileSize 1000, a trailer of 900 gives offset 900 and count 96, while any trailer above
    // 996 is Corrupt.
    if (fileSize < 4 || std::uint64_t(trailer) > fileSize - 4)
        return InfoStatus::Corrupt;
    offset = trailer;
    count = fileSize - 4 - trailer;
    // Fewer than 20 bytes can't hold the tails of two layers.
    if (count < std::uint64_t(2 * layerTail))
        return InfoStatus::Corrupt;
    // The block must fit a `ByteString`, whose length is passed as 32 bits.
    return count > 0xFFFFFFFFu ? InfoStatus::OutOfMemory : InfoStatus::Ok;
}

InfoStatus decodeInformation(ByteString block, UninstallInformation &info)
{
    // The outer layer is removed first, then the inner one; either checksum failing makes the
    // block Corrupt.
    if (!decodeUninstallLayer(block) || !decodeUninstallLayer(block))
        return InfoStatus::Corrupt;
    return splitUninstallContent(block, info);
}

InfoStatus splitUninstallContent(const ByteString &content, UninstallInformation &info)
{
    // Resetting first means nothing from an earlier call survives, whatever the result.
    info = UninstallInformation();
    ByteString header;
    int pos = 0;
    // The header is the first line. Its NUL-separated fields are the product name, the command
    // code, the command line and the tab-separated roots; missing fields become empty, and empty
    // roots are skipped.
    if (content.isValidPos(0))
        content.readLine(&pos, header, true);
    std::vector<ByteString> fields = splitFields(header, '\0');
    fields.resize(4);
    info.productName = fields[0];
    info.commandCode = fields[1];
    info.commandLine = fields[2];
    for (const ByteString &root : splitFields(fields[3], '\t'))
        if (root.length())
            info.roots.push_back(root);

    ByteString *sections[] = {nullptr, &info.shared, &info.backups, &info.files, &info.directories};
    // `start` stays -1 until the first marker, so the header before it goes into no section. Each
    // search begins after the previous marker, so markers out of order, like a missing one, make
    // the content Corrupt.
    int start = -1;
    for (int i = 0; i < 5; ++i) {
        const int found = content.find(markers[i], start < 0 ? 0 : start, true);
        if (found < 0)
            return InfoStatus::Corrupt;
        if (sections[i])
            *sections[i] = content.substring(start, found - start);
        start = found + int(ByteString(markers[i]).length());
    }
    // Everything after the last marker is the binary registry part.
    info.registry = content.isValidPos(start)
                        ? content.substring(start, int(content.length()) - start)
                        : ByteString();

    // Only empty shared lines are dropped here, unlike the 3-byte minimum of the other sections.
    for (const ByteString &line : sectionLines(info.shared, 0))
        if (line.length()) // an empty name would be the key's default value
            info.sharedLines.push_back(line);
    info.backupLines = sectionLines(info.backups, 3);
    for (const ByteString &line : info.backupLines)
        info.backupRecords.push_back(backupRecord(line));
    info.fileLines = sectionLines(info.files, 3);
    info.directoryLines = sectionLines(info.directories, 3);

    // An empty registry part leaves `registryRoots` empty. Otherwise exactly `registryRootCount`
    // root bodies are read one after another from a single position, and any bytes after them are
    // ignored.
    if (info.registry.length()) {
        RegistryParser parser(info.registry);
        info.registryRoots.resize(registryRootCount);
        for (RegistryKeyRecord &root : info.registryRoots)
            if (!parser.keyBody(root, 0))
                return InfoStatus::Corrupt;
    }
    return InfoStatus::Ok;
}

InfoStatus readUninstallInformation(const char *bytes, std::size_t size, UninstallInformation &info)
{
    if (size < 4)
        return InfoStatus::Corrupt;
    const auto *tail = reinterpret_cast<const unsigned char *>(bytes + size - 4);
    const std::uint32_t trailer = littleEndian32(tail);
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    const InfoStatus located = locateInformation(size, trailer, offset, count);
    if (located != InfoStatus::Ok)
        return located;
    // `locateInformation` guarantees offset + count <= size - 4, so the block lies inside `bytes`.
    return decodeInformation(ByteString::fromBytes(bytes + offset, std::uint32_t(count)), info);
}

InfoStatus loadUninstallInformation(const char *path, UninstallInformation &info, QString *reason)
{
    const std::unique_ptr<QIODevice> file = platform::files::openForReading(
        QFile::decodeName(path), platform::files::kinds::program, reason);
    if (!file)
        return InfoStatus::Unreadable;
    unsigned char tail[4] = {};
    const qint64 size = file->size();
    // A negative size means the size could not be read, which is Unreadable; a file under 4 bytes,
    // or a failed seek or read of the tail, is Corrupt.
    if (size < 4 || !file->seek(size - 4) || file->read(reinterpret_cast<char *>(tail), 4) != 4)
        return size < 0 ? InfoStatus::Unreadable : InfoStatus::Corrupt;
    const std::uint32_t trailer = littleEndian32(tail);
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    const InfoStatus located = locateInformation(std::uint64_t(size), trailer, offset, count);
    if (located != InfoStatus::Ok)
        return located;
    // The whole block is held in memory; a count too large to allocate answers OutOfMemory instead
    // of throwing.
    std::string block;
    try {
        block.assign(std::size_t(count), '\0');
    } catch (const std::bad_alloc &) {
        return InfoStatus::OutOfMemory;
    }
    const bool read = file->seek(qint64(offset))
                      && file->read(block.data(), qint64(block.size())) == qint64(block.size());
    if (!read)
        return InfoStatus::Corrupt; // a short read, as the checksum would find it
    return decodeInformation(ByteString::fromBytes(block.data(), std::uint32_t(block.size())),
                             info);
}

} // namespace uninstaller
