/*
 * Tests TSettings, a wrapper over QSettings, together with the read-only and writable group views
 * that prefix keys, and the fixed product identity values. Each case gets a fresh INI file in a
 * temporary folder. The store holds a pointer to that QSettings, so a case can look at the raw
 * keys through qs. The writable view derives from the read-only one.
 */
#include "kernel/product.h"
#include "kernel/settings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Norvo::SettingsGroupRO;
using Norvo::SettingsGroupRW;
using Norvo::TSettings;

// Members are initialised in declaration order, and each uses the one above it: the folder, then
// the INI settings in it, then the wrapper.
class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings qs{dir.filePath("test.ini"), QSettings::IniFormat};
    TSettings<QSettings> store{&qs};
};

// Slashes around the group and the key are trimmed and repeated slashes collapse, so "//a/b//"
// plus "c/" is stored as "a/b/c". A group made only of slashes adds no prefix.
TEST_F(SettingsTest, GroupPrefixTable)
{
    struct Case {
        const char* group;
        const char* key;
        const char* storeKey;
    };
    const Case cases[] = {
        {"/Style/", "/UIScale/", "Style/UIScale"},
        {"Style", "UIScale", "Style/UIScale"},
        {"//a/b//", "c/", "a/b/c"},
        {"", "LangNo", "LangNo"},
        {"///", "/LangNo", "LangNo"}, // only slashes: no prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        // Cleared between cases so allKeys shows only this case's single key.
        qs.clear();
        SettingsGroupRW rw(&store, c.group);
        rw.setValue(c.key, 1.5);
        EXPECT_EQ(qs.allKeys(), QStringList{c.storeKey});
        EXPECT_EQ(SettingsGroupRO(&store, c.group).value(c.key, 0).toDouble(), 1.5);
    }
}

TEST_F(SettingsTest, MissingKeyGivesDefault)
{
    SettingsGroupRO ro(&store, "Style");
    EXPECT_EQ(ro.value("UIScale", 2.0).toDouble(), 2.0);
    // Without a default, a missing key yields an invalid QVariant.
    EXPECT_FALSE(ro.value("UIScale").isValid());
}

TEST_F(SettingsTest, WritableViews)
{
    ASSERT_TRUE(store.isWritable());
    EXPECT_FALSE(SettingsGroupRO(&store, "Style").isWritable());
    EXPECT_TRUE(SettingsGroupRW(&store, "Style").isWritable());
    // Through the base class too.
    const SettingsGroupRO& view = SettingsGroupRW(&store, "Style");
    EXPECT_TRUE(view.isWritable());
}

// setValue, remove and clear each mark the store modified, and sync clears the mark.
TEST_F(SettingsTest, StoreForwardsAndTracksChanges)
{
    EXPECT_FALSE(store.hasKeys());
    EXPECT_FALSE(store.isModified());
    store.setValue("a/b", 3);
    EXPECT_TRUE(store.isModified());
    EXPECT_TRUE(store.contains("a/b"));
    EXPECT_TRUE(store.hasKeys());
    store.sync();
    EXPECT_FALSE(store.isModified());
    EXPECT_EQ(store.status(), QSettings::NoError);
    // The value reached the file.
    QSettings reread(dir.filePath("test.ini"), QSettings::IniFormat);
    EXPECT_EQ(reread.value("a/b").toInt(), 3);

    store.remove("a/b");
    EXPECT_TRUE(store.isModified());
    EXPECT_FALSE(store.contains("a/b"));
    store.sync();
    store.setValue("x", 1);
    store.clear();
    EXPECT_TRUE(store.isModified());
    EXPECT_FALSE(store.hasKeys());
}

TEST(ProductIdentity, Values)
{
    EXPECT_EQ(Norvo::productCode(), 56);
    EXPECT_EQ(Norvo::productName(), "Linecast");
    EXPECT_EQ(Norvo::productVersion(), "6.1");
    EXPECT_EQ(Norvo::productFullVersion(), "6.1.422.28371 plugin");
    EXPECT_EQ(Norvo::organizationName(), "NORVO");
}

} // namespace
