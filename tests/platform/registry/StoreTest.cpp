/*
 * Tests a registry-style store of keys and string values kept on disk under one directory, with a
 * separate tree of backslash-separated keys for each root. The fixture builds a Store over a fresh
 * QTemporaryDir, and several tests open a second Store over the same directory to read back what
 * the first one wrote. A key must exist through createKey before setValue or changeValues on it
 * succeed. Names match without regard to case yet keep their first spelling, and listings follow
 * creation order.
 */
#include "platform/registry/Store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace platform::registry;

namespace {

// Gives each test a fresh temporary directory and a Store over it, so no test sees another's keys.
class StoreTest : public testing::Test
{
protected:
    // Declared before store, so it is initialised first and the directory exists by the time store
    // is built from its path.
    QTemporaryDir dir;
    Store store{dir.path()};
    const Root hkcu = Root::CurrentUser;
};

} // namespace

// rootName and rootFromName are inverses over every root in the table, and the name lookup ignores
// case, so the lower-case spelling resolves too.
TEST(Root, NamesMapBothWaysWithoutRegardToCase)
{
    const std::pair<Root, QString> table[] = {
        {Root::ClassesRoot, "HKEY_CLASSES_ROOT"},
        {Root::CurrentUser, "HKEY_CURRENT_USER"},
        {Root::LocalMachine, "HKEY_LOCAL_MACHINE"},
        {Root::Users, "HKEY_USERS"},
        {Root::PerformanceData, "HKEY_PERFORMANCE_DATA"},
        {Root::CurrentConfig, "HKEY_CURRENT_CONFIG"},
        {Root::DynData, "HKEY_DYN_DATA"},
    };
    for (const auto &[root, name] : table) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(rootName(root), name);
        EXPECT_EQ(rootFromName(name), root);
        EXPECT_EQ(rootFromName(name.toLower()), root);
    }
    // Only whole names resolve: the bare prefix, an unknown name, a short form and a name with a
    // trailing backslash all give nullopt.
    for (const char *other : {"", "HKEY_", "HKEY_FOO", "HKLM", "HKEY_LOCAL_MACHINE\\"})
        EXPECT_EQ(rootFromName(other), std::nullopt) << other;
}

TEST_F(StoreTest, CreatesReadsAndWritesKeysAndValues)
{
    const QString base = "SOFTWARE\\Keswire\\PelmoraApp";
    EXPECT_FALSE(store.keyExists(hkcu, base));
    EXPECT_FALSE(store.setValue(hkcu, base, "Appearance", "1")); // the key must exist
    // The failed write did not create the key as a side effect.
    EXPECT_FALSE(store.keyExists(hkcu, base));

    // One call creates each missing key along the path, so the parents exist as keys in their own
    // right.
    ASSERT_TRUE(store.createKey(hkcu, base));
    EXPECT_TRUE(store.keyExists(hkcu, "SOFTWARE")); // every key on the path
    EXPECT_TRUE(store.keyExists(hkcu, "SOFTWARE\\Keswire"));
    EXPECT_TRUE(store.createKey(hkcu, base)); // again: nothing missing, still true
    // subKeys lists only direct children.
    EXPECT_EQ(store.subKeys(hkcu, "SOFTWARE"), QStringList{"Keswire"});

    EXPECT_EQ(store.queryValue(hkcu, base, "Appearance"), std::nullopt);
    ASSERT_TRUE(store.setValue(hkcu, base, "Appearance", "1"));
    ASSERT_TRUE(store.setValue(hkcu, base, "Appearance", "0")); // replaced
    ASSERT_TRUE(store.setValue(hkcu, base, "DataFormat", ""));
    EXPECT_EQ(store.queryValue(hkcu, base, "Appearance"), "0");
    EXPECT_EQ(store.queryValue(hkcu, base, "DataFormat"), ""); // empty, not missing
    EXPECT_EQ(store.queryValue(hkcu, base, "Missing"), std::nullopt);
    // A missing key reads like a missing value, as nullopt rather than a failure.
    EXPECT_EQ(store.queryValue(hkcu, "SOFTWARE\\Missing", "Appearance"), std::nullopt);

    // The empty name is the default value; the empty path is the root itself.
    EXPECT_EQ(store.queryValue(hkcu, base, ""), std::nullopt);
    // The default value goes under the empty name, and the next line writes straight onto the root
    // through the empty path without any createKey.
    ASSERT_TRUE(store.setValue(hkcu, base, "", "default"));
    ASSERT_TRUE(store.setValue(hkcu, "", "AtRoot", "top"));
    EXPECT_EQ(store.queryValue(hkcu, base, ""), "default");
    EXPECT_EQ(store.queryValue(hkcu, "", "AtRoot"), "top");
    // The root counts as an existing key although it was never created.
    EXPECT_TRUE(store.keyExists(hkcu, ""));

    // Each root is a tree of its own, and everything is on disk for the next program.
    EXPECT_FALSE(store.keyExists(Root::LocalMachine, base));
    // A second Store over the same directory sees the writes, so each successful call has already
    // reached disk.
    const Store again(dir.path());
    EXPECT_EQ(again.queryValue(hkcu, base, "Appearance"), "0");
    // valueNames follows creation order, so the default value's empty name comes last because it
    // was set last.
    EXPECT_EQ(again.valueNames(hkcu, base), QStringList({"Appearance", "DataFormat", ""}));
}

// Leading and trailing backslashes are trimmed and case is ignored, so the first five forms reach
// one key, but an empty segment between two separators makes a path invalid for every operation.
TEST_F(StoreTest, PathFormsAddressTheSameKey)
{
    ASSERT_TRUE(store.createKey(hkcu, "A\\B"));
    ASSERT_TRUE(store.setValue(hkcu, "A\\B", "v", "1"));
    for (const char *path : {"A\\B", "\\A\\B", "A\\B\\", "\\\\A\\B\\\\", "a\\b"}) {
        EXPECT_TRUE(store.keyExists(hkcu, path)) << path;
        EXPECT_EQ(store.queryValue(hkcu, path, "v"), "1") << path;
    }
    // Each path has a doubled separator inside: reads say no, and create, write and delete all
    // refuse instead of skipping the empty segment.
    for (const char *path : {"A\\\\B", "X\\\\Y", "\\A\\\\\\B"}) {
        EXPECT_FALSE(store.keyExists(hkcu, path)) << path;
        EXPECT_FALSE(store.createKey(hkcu, path)) << path;
        EXPECT_FALSE(store.setValue(hkcu, path, "v", "2")) << path;
        EXPECT_FALSE(store.deleteKey(hkcu, path)) << path;
    }
    // The refused createKey on X\\Y left no partial X behind.
    EXPECT_EQ(store.subKeys(hkcu, ""), QStringList{"A"}); // nothing made of the bad paths
    EXPECT_EQ(store.queryValue(hkcu, "A\\B", "v"), "1");
}

TEST_F(StoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(store.createKey(hkcu, "Software\\Keswire"));
    // The first two segments match the existing keys despite their case, so only the new leaf is
    // created.
    ASSERT_TRUE(store.createKey(hkcu, "SOFTWARE\\keswire\\Chart2d"));
    ASSERT_TRUE(store.createKey(hkcu, "software\\ÉTÉ"));
    // Case folding covers accented letters, so the key created with upper-case É is found under
    // its lower-case spelling.
    EXPECT_TRUE(store.keyExists(hkcu, "SOFTWARE\\été"));
    // Listings show each key as first created, not as later looked up.
    EXPECT_EQ(store.subKeys(hkcu, ""), QStringList{"Software"});
    EXPECT_EQ(store.subKeys(hkcu, "software"), QStringList({"Keswire", "ÉTÉ"}));
    EXPECT_EQ(store.subKeys(hkcu, "software\\KESWIRE"), QStringList{"Chart2d"});

    ASSERT_TRUE(store.setValue(hkcu, "Software\\Keswire", "UnderLine", "True"));
    // This replaces the value but keeps the name spelled as first written, as the listing below
    // shows.
    ASSERT_TRUE(store.setValue(hkcu, "software\\keswire", "UNDERLINE", "False"));
    EXPECT_EQ(store.valueNames(hkcu, "Software\\Keswire"), QStringList{"UnderLine"});
    EXPECT_EQ(store.queryValue(hkcu, "Software\\Keswire", "Underline"), "False");
    EXPECT_TRUE(store.deleteValue(hkcu, "SOFTWARE\\KESWIRE", "underline"));
    EXPECT_TRUE(store.valueNames(hkcu, "Software\\Keswire").isEmpty());
}

// Ten texts, used both as values and as value names, survive being read back by a second Store:
// blanks at the ends, mixed line endings, backslashes, equals signs, quotes, characters beyond the
// Basic Multilingual Plane, an embedded NUL and 100000 characters.
TEST_F(StoreTest, ValuesAndNamesRoundTripAnyText)
{
    const QString texts[] = {
        "",
        "  leading and trailing blanks  ",
        "two\nlines\r\nand a third\r",
        "back\\slash\\",
        "a=b=c",
        "\"double\" and 'single' quotes",
        "tab\tand {\"json\": [1, 2]}",
        "€ 日本語 😀 ü",
        QString("nul") + QChar(0) + "inside",
        QString(100000, u'x'),
    };
    ASSERT_TRUE(store.createKey(hkcu, "Texts"));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        ASSERT_TRUE(store.setValue(hkcu, "Texts", "value " + QString::number(i), texts[i]));
        // The empty text used as a name writes the default value.
        ASSERT_TRUE(store.setValue(hkcu, "Texts", texts[i], QString::number(i))); // as a name
    }
    const Store again(dir.path());
    for (int i = 0; i < int(std::size(texts)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.queryValue(hkcu, "Texts", "value " + QString::number(i)), texts[i]);
        EXPECT_EQ(again.queryValue(hkcu, "Texts", texts[i]), QString::number(i));
    }
    // Ten texts give twenty names, so no text name collided with another or with a numbered name.
    EXPECT_EQ(again.valueNames(hkcu, "Texts").size(), 2 * qsizetype(std::size(texts)));
}

// Both subkeys and values list in creation order, not alphabetically.
TEST_F(StoreTest, ListsAndDeletesInTheOrderCreated)
{
    for (const char *name : {"Zeta", "alpha", "Mid"})
        ASSERT_TRUE(store.createKey(hkcu, QString("K\\") + name));
    for (const char *name : {"z", "a", "m"})
        ASSERT_TRUE(store.setValue(hkcu, "K", name, name));
    EXPECT_EQ(store.subKeys(hkcu, "K"), QStringList({"Zeta", "alpha", "Mid"}));
    EXPECT_EQ(store.valueNames(hkcu, "K"), QStringList({"z", "a", "m"}));

    // Deleting matches the name regardless of case; a second delete of the same name reports
    // false.
    EXPECT_TRUE(store.deleteValue(hkcu, "K", "A"));
    EXPECT_FALSE(store.deleteValue(hkcu, "K", "A")); // gone already
    EXPECT_FALSE(store.deleteValue(hkcu, "Missing", "z"));
    EXPECT_EQ(store.valueNames(hkcu, "K"), QStringList({"z", "m"}));
    ASSERT_TRUE(store.setValue(hkcu, "K", "a", "again"));
    // A value set again after deletion goes to the end of the order.
    EXPECT_EQ(store.valueNames(hkcu, "K"), QStringList({"z", "m", "a"}));

    // Listing a missing key gives an empty list rather than failing.
    EXPECT_TRUE(store.subKeys(hkcu, "Missing").isEmpty());
    EXPECT_TRUE(store.valueNames(hkcu, "Missing").isEmpty());
}

TEST_F(StoreTest, DeletesOnlyExistingKeysWithoutSubkeys)
{
    ASSERT_TRUE(store.createKey(hkcu, "K\\Leaf"));
    ASSERT_TRUE(store.setValue(hkcu, "K\\Leaf", "v", "1"));

    // K holds no values, so the subkey alone blocks the delete.
    EXPECT_FALSE(store.deleteKey(hkcu, "K")); // has a subkey
    EXPECT_TRUE(store.keyExists(hkcu, "K\\Leaf"));
    EXPECT_FALSE(store.deleteKey(hkcu, "K\\Missing"));
    EXPECT_FALSE(store.deleteKey(hkcu, "Missing\\Leaf"));
    EXPECT_FALSE(store.deleteKey(hkcu, "")); // the root stays
    // A lone backslash trims to the empty path, the root, so this is refused too.
    EXPECT_FALSE(store.deleteKey(hkcu, "\\"));

    EXPECT_TRUE(store.deleteKey(hkcu, "k\\LEAF"));
    EXPECT_FALSE(store.keyExists(hkcu, "K\\Leaf"));
    ASSERT_TRUE(store.createKey(hkcu, "K\\Leaf"));
    EXPECT_TRUE(store.valueNames(hkcu, "K\\Leaf").isEmpty()); // its values went with it
    EXPECT_TRUE(store.deleteKey(hkcu, "K\\Leaf"));
    // With its last subkey gone, K can be deleted.
    EXPECT_TRUE(store.deleteKey(hkcu, "K"));
    EXPECT_TRUE(store.subKeys(hkcu, "").isEmpty());
}

// changeValues applies a list of changes to one key in order: a QString sets the value, nullopt
// deletes it.
TEST_F(StoreTest, ChangesManyValuesInOneWrite)
{
    ASSERT_TRUE(store.createKey(hkcu, "Counts"));
    ASSERT_TRUE(store.setValue(hkcu, "Counts", "Kept", "k"));
    ASSERT_TRUE(store.setValue(hkcu, "Counts", "Lower", "1"));
    ASSERT_TRUE(store.setValue(hkcu, "Counts", "Gone", "2"));
    // Names without regard to case, in order: a value set, deleted and set again is there.
    const QList<std::pair<QString, std::optional<QString>>> changes = {
        {"LOWER", QString("0")},   {"gone", std::nullopt},  {"New", QString("n")},
        {"Again", QString("a")},   {"AGAIN", std::nullopt}, {"again", QString("b")},
        {"Missing", std::nullopt},
    };
    // Traced in order: LOWER replaces Lower's value under its old spelling, gone deletes Gone, New
    // is appended, Again is added then deleted, and again is then added anew after New with this
    // spelling; deleting the absent Missing does not fail the batch.
    EXPECT_TRUE(store.changeValues(hkcu, "Counts", changes));
    const QList<std::pair<QString, QString>> expected = {
        {"Kept", "k"}, {"Lower", "0"}, {"New", "n"}, {"again", "b"}};
    EXPECT_EQ(store.values(hkcu, "Counts"), expected);
    // On a missing key the whole batch fails, and that key still yields no values afterwards.
    EXPECT_FALSE(store.changeValues(hkcu, "Nowhere", changes)); // the key must exist
    EXPECT_TRUE(store.values(hkcu, "Nowhere").isEmpty());
}
