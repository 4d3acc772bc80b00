/*
 * Tests two property bags: the memory bag keeps any value, and the file bag also saves its
 * properties to a JSON file and loads them back. Every write passes a default, and a value equal
 * to that default is not stored. Every read passes a default, and that default comes back when
 * nothing is stored. The file tests check that saved types survive a round trip and that values
 * the file cannot hold are refused. They also check that each malformed or missing file raises
 * platform::Error and leaves the bag's earlier contents as they were.
 */
#include "platform/automation/PropertyBag.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace platform::automation;

namespace {

// Writes raw bytes to a file in the temporary directory and returns the full path; a failed open
// is only recorded as a test failure, and the path is returned even then.
QString writeText(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}

// Compares the types first, so int 1 and double 1.0 differ here, and counts two NaNs as equal
// because a NaN never equals itself under ==.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

} // namespace

TEST(PropertyBag, DefaultsAreNotStoredAndNamesIgnoreCase)
{
    MemoryPropertyBag bag;
    bag.writeProperty("Caption", "Sales", "Sales");
    // Nothing is stored, so no name is listed and the read returns whatever default the reader
    // passes, here "Default" rather than "Sales".
    EXPECT_TRUE(bag.names().isEmpty());
    EXPECT_EQ(bag.readProperty("Caption", "Default"), "Default");

    bag.writeProperty("Caption", "Costs", "Sales");
    bag.writeProperty("CAPTION", "Margin", "Sales"); // the same property
    // The write under the upper-cased name replaces the earlier value, and the listed name keeps
    // the casing of the first write.
    EXPECT_EQ(bag.names(), QStringList({"Caption"}));
    EXPECT_EQ(bag.readProperty("caption", "Sales"), "Margin");

    // Writing the default again removes what was stored.
    bag.writeProperty("caption", "Sales", "Sales");
    EXPECT_TRUE(bag.names().isEmpty());

    // An empty value differs from a non-empty default and is kept.
    bag.writeProperty("Tag", QVariant(), "x");
    EXPECT_EQ(bag.names(), QStringList({"Tag"}));
    // The stored invalid QVariant comes back in place of the default "x".
    EXPECT_FALSE(bag.readProperty("Tag", "x").isValid());

    // Numbers compare by value: 1.0 equals an integer default of 1.
    bag.writeProperty("Count", 1.0, 1);
    EXPECT_EQ(bag.names(), QStringList({"Tag"}));
}

TEST(PropertyBag, FileRoundTripKeepsTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Covers the edges each stored type must survive: both bools, the int limits, a value wider
    // than 32 bits, doubles out to infinity and NaN, an empty string, a quoted multi-line
    // non-ASCII string and an invalid variant.
    const QVariant cases[] = {
        true,
        false,
        0,
        -5,
        std::numeric_limits<int>::max(),
        std::numeric_limits<int>::min(),
        int(0x8000000Fu), // a system colour
        0xFFFFFF,         // white
        qlonglong(1) << 60,
        2.0,
        0.1,
        -1e300,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        QString(),
        QStringLiteral("quotes \" and \\ backslash,\nline two, ñandú"),
        QVariant(),
    };
    FilePropertyBag bag;
    int n = 0;
    for (const QVariant &value : cases)
        bag.writeProperty(QStringLiteral("Value%1").arg(n++), value, QStringLiteral("sentinel"));
    const QString path = dir.filePath("control.properties");
    bag.save(path);

    FilePropertyBag loaded;
    loaded.writeProperty("Stale", 1, 0); // replaced by the file's contents
    loaded.load(path);
    // The names come back in the same order and casing as they were saved.
    EXPECT_EQ(loaded.names(), bag.names());
    n = 0;
    for (const QVariant &value : cases) {
        // Upper-cased names check that lookups after loading still ignore case.
        const QString name = QStringLiteral("VALUE%1").arg(n++);
        SCOPED_TRACE(name.toStdString());
        const QVariant read = loaded.readProperty(name, QStringLiteral("sentinel"));
        EXPECT_TRUE(sameValue(read, value))
            << read.metaType().name() << " " << read.toString().toStdString();
    }
}

TEST(PropertyBag, FileRefusesValuesItCannotKeep)
{
    FilePropertyBag bag;
    // A date has no form in the file bag, so the write throws and nothing is kept; the next write
    // gives the same date as its own default, so there is nothing to keep and no throw.
    EXPECT_THROW(bag.writeProperty("Day", QDate(2024, 1, 1), QVariant()), platform::Error);
    EXPECT_TRUE(bag.names().isEmpty());
    bag.writeProperty("Day", QDate(2024, 1, 1), QDate(2024, 1, 1)); // the default: nothing kept

    MemoryPropertyBag memory;
    // The memory bag never writes a file, so it keeps the date.
    memory.writeProperty("Day", QDate(2024, 1, 1), QVariant());
    EXPECT_EQ(memory.readProperty("day", QVariant()), QDate(2024, 1, 1));
}

TEST(PropertyBag, BadFilesAreErrorsAndLeaveTheBagAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A valid opening shared by later cases, so each case breaks only the part it is named for.
    const QByteArray head = R"({"format": "pelmora-properties", "version": 1, )";
    struct Case
    {
        const char *what;
        QByteArray content;
        const char *fragment;
    };
    // Each case pairs file content with a fragment that the error description must contain, next
    // to the file path.
    const Case cases[] = {
        {"empty", "", "corrupt"},
        {"cut short", head + R"("properties": [{"name": "A")", "corrupt"},
        {"not an object", "[1, 2]", "not a property file"},
        {"other format", R"({"format": "x", "version": 1, "properties": []})",
         "not a property file"},
        {"no version", R"({"format": "pelmora-properties", "properties": []})", "version"},
        {"newer version", R"({"format": "pelmora-properties", "version": 9, "properties": []})",
         "version 9"},
        {"no list", head + R"("properties": {}})", "no list of properties"},
        {"no name", head + R"("properties": [{"type": "int", "value": 1}]})", "no name"},
        {"unknown type", head + R"("properties": [{"name": "A", "type": "date", "value": 1}]})",
         "no valid type"},
        {"wrong value", head + R"("properties": [{"name": "A", "type": "int", "value": "x"}]})",
         "A is not a valid int"},
        {"fraction for int",
         head + R"("properties": [{"name": "A", "type": "int", "value": 1.5}]})",
         "A is not a valid int"},
        {"int out of range",
         head + R"("properties": [{"name": "A", "type": "int", "value": 3000000000}]})",
         "A is not a valid int"},
        {"twice", head + R"("properties": [{"name": "A", "type": "int", "value": 1},
                                           {"name": "a", "type": "int", "value": 2}]})",
         "appears twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeText(dir, "bad.properties", c.content);
        FilePropertyBag bag;
        // The checks after the catch require this property to survive every failed load unchanged.
        bag.writeProperty("Kept", 5, 0);
        try {
            bag.load(path);
            // Reached only if load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const platform::Error &error) {
            EXPECT_TRUE(error.description().contains(path)) << error.what();
            EXPECT_TRUE(error.description().contains(c.fragment)) << error.what();
        }
        EXPECT_EQ(bag.readProperty("Kept", 0), 5);
        EXPECT_EQ(bag.names(), QStringList({"Kept"}));
    }
}

TEST(PropertyBag, MissingFilesAreErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FilePropertyBag bag;
    // Loading a file that does not exist and saving into a directory that does not exist both
    // throw.
    EXPECT_THROW(bag.load(dir.filePath("none.properties")), platform::Error);
    EXPECT_THROW(bag.save(dir.filePath("no/such/dir/x.properties")), platform::Error);
}

// A file of many properties reads in time that grows with its size, not with its square (the
// check for names given twice once compared each name with all before it).
TEST(PropertyBag, ManyPropertiesReadQuickly)
{
    // Builds 100000 int properties named Property0 to Property99999, each with value 1.
    constexpr int count = 100000;
    QByteArray text = R"({"format": "pelmora-properties", "version": 1, "properties": [)";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "") + QByteArray(R"({"name": "Property)") + QByteArray::number(i)
                + R"(", "type": "int", "value": 1})";
    }
    text += "]}";
    FilePropertyBag bag;
    QElapsedTimer timer;
    timer.start();
    // parse reads the text directly, so the timing leaves out any disk access.
    bag.parse(text, "many.properties");
    // elapsed() is in milliseconds, so the bound is ten seconds.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(bag.names().size(), count);
    // The last property is found under an upper-cased name.
    EXPECT_EQ(bag.readProperty("PROPERTY99999", 0), 1);
}
