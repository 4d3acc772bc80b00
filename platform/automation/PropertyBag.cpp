/*
 * Implements the property rules over three storage hooks, an in-memory bag and a bag kept in a
 * JSON file. readProperty and writeProperty call only storedValue, storeValue and removeValue, so
 * each bag decides how names are found and which values it accepts. The memory bag keeps an
 * ordered list of name and value entries and searches it from the front without regard to case.
 * The file bag refuses values it cannot write, turns the list into typed JSON in fileText, and
 * rebuilds it in parse. load and save only wrap these two around a file read or write.
 */
#include "platform/automation/PropertyBag.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <limits>

namespace platform::automation {

QVariant PropertyBag::readProperty(const QString &name, const QVariant &defaultValue) const
{
    std::optional<QVariant> value = storedValue(name);
    return value ? *value : defaultValue;
}

void PropertyBag::writeProperty(const QString &name, const QVariant &value,
                                const QVariant &defaultValue)
{
    // A value is dropped only when it equals the default and both are valid or both are empty. An
    // empty value written against a real default is therefore still stored.
    if (value == defaultValue && value.isValid() == defaultValue.isValid())
        removeValue(name);
    else
        storeValue(name, value);
}

QStringList MemoryPropertyBag::names() const
{
    QStringList result;
    // The list order is the order of first writes, because a later write to a known name changes
    // only the value of its entry.
    for (const Entry &entry : m_entries)
        result.append(entry.name);
    return result;
}

void MemoryPropertyBag::clear()
{
    m_entries.clear();
}

qsizetype MemoryPropertyBag::indexOf(const QString &name) const
{
    // A linear search that answers the first entry whose name matches in any case, so every lookup
    // costs one pass over the entries.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QVariant> MemoryPropertyBag::storedValue(const QString &name) const
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    // A stored empty QVariant comes back as a present value, which is not the same as an absent
    // one.
    return m_entries[index].value;
}

void MemoryPropertyBag::storeValue(const QString &name, const QVariant &value)
{
    const qsizetype index = indexOf(name);
    // A later write spelt in another case reuses the first entry and keeps its spelling.
    if (index < 0)
        m_entries.append({name, value});
    else
        m_entries[index].value = value;
}

void MemoryPropertyBag::removeValue(const QString &name)
{
    const qsizetype index = indexOf(name);
    // Removing one entry leaves the others in their order of first write.
    if (index >= 0)
        m_entries.removeAt(index);
}

// The file: {"format": "pelmora-properties", "version": 1, "properties": [{"name": "Caption",
// "type": "string", "value": "Sales"}, ...]}. The type travels with each value so that 2.0
// stays a double and 1 an integer; 64-bit integers and doubles that are not finite are written
// as text because JSON numbers cannot hold them exactly.
namespace {

const QString formatTag = QStringLiteral("pelmora-properties");
constexpr int fileVersion = 1;

enum class FileType { Empty, Bool, Int, Int64, Double, String };

struct TypeName
{
    FileType type;
    const char *name;
};

// One table serves both directions: nameOf writes these names into the file and typeFromName reads
// them back.
constexpr TypeName typeNames[] = {
    // clang-format off
    {FileType::Empty, "empty"},   {FileType::Bool, "bool"},     {FileType::Int, "int"},
    {FileType::Int64, "int64"},   {FileType::Double, "double"}, {FileType::String, "string"},
    // clang-format on
};

QString nameOf(FileType type)
{
    for (const TypeName &entry : typeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

std::optional<FileType> typeFromName(const QString &name)
{
    for (const TypeName &entry : typeNames) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return std::nullopt;
}

// Answers nullopt for any type the file cannot hold, and storeValue refuses those. UInt, Long and
// LongLong map to Int64 because they may not fit an int. For example, quint32 4000000000 is
// written as the text "4000000000".
std::optional<FileType> fileTypeOf(const QVariant &value)
{
    if (!value.isValid())
        return FileType::Empty;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return FileType::Bool;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FileType::Int;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return FileType::Int64;
    case QMetaType::Float:
    case QMetaType::Double:
        return FileType::Double;
    case QMetaType::QString:
        return FileType::String;
    default:
        return std::nullopt;
    }
}

// Int64 goes out as decimal text. A JSON number is a double, so a value such as 9007199254740993
// would lose its last digit.
QJsonValue toJson(const QVariant &value, FileType type)
{
    switch (type) {
    case FileType::Empty:
        return QJsonValue(QJsonValue::Null);
    case FileType::Bool:
        return value.toBool();
    case FileType::Int:
        return value.toInt();
    case FileType::Int64:
        return QString::number(value.toLongLong());
    case FileType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
        // Non-finite doubles become one of three fixed texts, which fromJson turns back into NaN
        // or an infinity.
        return std::isnan(number) ? QStringLiteral("nan")
               : number > 0       ? QStringLiteral("inf")
                                  : QStringLiteral("-inf");
    }
    case FileType::String:
        return value.toString();
    }
    return QJsonValue();
}

[[noreturn]] void corrupt(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("The property file %1 is corrupt: %2").arg(path, reason));
}

[[noreturn]] void wrongValue(const QString &path, const QString &name, FileType type)
{
    corrupt(path, QStringLiteral("the value of %1 is not a valid %2").arg(name, nameOf(type)));
}

// Every case throws through wrongValue on a JSON value of the wrong kind. Each return after a
// check is therefore reached only with valid input.
QVariant fromJson(const QJsonValue &json, FileType type, const QString &path, const QString &name)
{
    const auto wrong = [&] { wrongValue(path, name, type); };
    switch (type) {
    case FileType::Empty:
        if (!json.isNull())
            wrong();
        return QVariant();
    case FileType::Bool:
        if (!json.isBool())
            wrong();
        return json.toBool();
    case FileType::Int: {
        // JSON numbers arrive as doubles, so only whole numbers within int range pass. For
        // example, 3.0 gives 3, while 2.5 or 3e10 throw.
        const double number = json.toDouble();
        if (!json.isDouble() || number != std::floor(number)
            || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            wrong();
        return int(number);
    }
    case FileType::Int64: {
        bool ok = false;
        // A JSON number here fails, because toString of a non-string is empty and toLongLong then
        // reports failure.
        const qlonglong number = json.toString().toLongLong(&ok);
        if (!json.isString() || !ok)
            wrong();
        return number;
    }
    case FileType::Double: {
        if (json.isDouble())
            return json.toDouble();
        const QString text = json.toString();
        if (text == QLatin1String("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (text == QLatin1String("inf"))
            return std::numeric_limits<double>::infinity();
        if (text == QLatin1String("-inf"))
            return -std::numeric_limits<double>::infinity();
        // wrongValue never returns, so the Double case cannot fall through into the String case.
        wrongValue(path, name, type);
    }
    case FileType::String:
        if (!json.isString())
            wrong();
        return json.toString();
    }
    return QVariant();
}

} // namespace

void FilePropertyBag::storeValue(const QString &name, const QVariant &value)
{
    // The check comes before storing, so a refused value leaves the bag unchanged.
    if (!fileTypeOf(value)) {
        throw Error(QStringLiteral("The property %1 cannot be kept in a property file: values "
                                   "of type %2 are not supported")
                        .arg(name, QString::fromLatin1(value.metaType().name())));
    }
    MemoryPropertyBag::storeValue(name, value);
}

void FilePropertyBag::load(const QString &path)
{
    const files::ReadResult read = files::readFile(path, files::kinds::propertyBag);
    // The reader's own reason is thrown unchanged.
    if (!read.ok())
        throw Error(read.reason);
    parse(read.bytes, path);
}

void FilePropertyBag::parse(const QByteArray &bytes, const QString &path)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        corrupt(path, parseError.errorString());

    // object() of a non-object document is empty. The combined test therefore reports an array,
    // and an object without the tag, in the same way.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QLatin1String("format")).toString() != formatTag)
        corrupt(path, QStringLiteral("it is not a property file"));
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version must be a whole number of at least 1, so 1.5 or 0 is corrupt. A larger version
    // gets its own message instead of being called corrupt.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble())
        || version.toDouble() < 1)
        corrupt(path, QStringLiteral("it has no valid version"));
    if (version.toDouble() > fileVersion) {
        throw Error(QStringLiteral("The property file %1 has version %2; this program reads "
                                   "version %3 and older")
                        .arg(path)
                        .arg(version.toDouble())
                        .arg(fileVersion));
    }
    const QJsonValue properties = root.value(QLatin1String("properties"));
    if (!properties.isArray())
        corrupt(path, QStringLiteral("it has no list of properties"));

    // Entries are gathered apart and assigned only after the whole array has passed. A throw part
    // way leaves the current contents as they were.
    QList<Entry> loaded;
    QSet<QString> seen; // the names so far, case-folded: a file of many stays quick to read
    for (const QJsonValue &item : properties.toArray()) {
        // A non-object item becomes an empty object, so it fails as a property with no name.
        const QJsonObject entry = item.toObject();
        const QString name = entry.value(QLatin1String("name")).toString();
        if (!item.isObject() || name.isEmpty())
            corrupt(path, QStringLiteral("a property has no name"));
        const std::optional<FileType> type =
            typeFromName(entry.value(QLatin1String("type")).toString());
        if (!type)
            corrupt(path, QStringLiteral("the property %1 has no valid type").arg(name));
        // Case-folded names match the case-insensitive lookup, so "Caption" and "caption" in one
        // file count as a duplicate.
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            corrupt(path, QStringLiteral("the property %1 appears twice").arg(name));
        seen.insert(folded);
        // Entries keep the file's order, which names() then reports.
        loaded.append({name, fromJson(entry.value(QLatin1String("value")), *type, path, name)});
    }
    m_entries = loaded;
}

QByteArray FilePropertyBag::fileText() const
{
    QJsonArray properties;
    for (const Entry &entry : m_entries) {
        // String is only a fallback for a value that has no file type. storeValue keeps such
        // values out of the bag.
        const FileType type = fileTypeOf(entry.value).value_or(FileType::String);
        properties.append(QJsonObject{{QStringLiteral("name"), entry.name},
                                      {QStringLiteral("type"), nameOf(type)},
                                      {QStringLiteral("value"), toJson(entry.value, type)}});
    }
    const QJsonObject root{{QStringLiteral("format"), formatTag},
                           {QStringLiteral("version"), fileVersion},
                           {QStringLiteral("properties"), properties}};
    return QJsonDocument(root).toJson();
}

void FilePropertyBag::save(const QString &path) const
{
    QString reason;
    // The writer fills reason on failure, and that reason is thrown unchanged.
    if (!files::writeFile(path, fileText(), files::kinds::propertyBag, &reason))
        throw Error(reason);
}

} // namespace platform::automation
