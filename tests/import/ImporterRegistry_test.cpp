/*
 * Checks how registered importers become registry records, how an extension finds its record, and
 * which entries the file dialog's filter list gets. Importers are added through the fixture, then
 * the tests build records directly or ask for the current registry, which follows the class
 * directory. An object keeps the records it took at its construction. The filter list is shared by
 * the whole process: a build after Clear fills it, and a further build leaves it unchanged.
 */
#include "registry/ImporterRegistry.h"

#include <optional>

#include "tests/support/FakeImporter.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::BuildImporterRegistry;
using korvane::CurrentImporterRegistry;
using korvane::FindImporter;
using korvane::GetImportFilterList;
using korvane::IsSupportedExtension;

namespace {

using ImporterRegistryTest = ImportTest;

TEST_F(ImporterRegistryTest, FirstImporterOfAnExtensionWins) {
    AddImporter({L"obj", L"objx"});
    AddImporter({L"OBJ"});
    const auto records = BuildImporterRegistry();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].description, L"Fake (*.obj;*.objx)");
    // Both importers claim obj in different case. Comparing addresses proves that the lookup
    // ignores case and returns the earlier record.
    EXPECT_EQ(FindImporter(records, L"Obj"), &records[0]);
    EXPECT_EQ(FindImporter(records, L""), nullptr);
    EXPECT_EQ(FindImporter(records, L"ply"), nullptr);
    // No importer here offers ofl; the list format counts as supported regardless, and in upper
    // case too.
    EXPECT_TRUE(IsSupportedExtension(records, L"OFL"));
    EXPECT_TRUE(IsSupportedExtension(records, L"objx"));
    EXPECT_FALSE(IsSupportedExtension(records, L"stl"));
}

TEST_F(ImporterRegistryTest, PlyListOnlyGivesARecordWithoutExtensions) {
    // The name ply-list earns the importer a record but is no file extension, so it appears
    // neither in the extensions nor in the description.
    AddImporter({L"ply-list"});
    AddImporter({});                      // no extensions: no record
    AddImporter({L"stl"}, false);         // no extension interface: no record
    const auto records = BuildImporterRegistry();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].extensions.empty());
    EXPECT_TRUE(records[0].description.empty());
}

TEST_F(ImporterRegistryTest, FilterListEntriesInOrder) {
    GetImportFilterList().Clear();
    AddImporter({L"obj"});
    AddImporter({L"ply", L"ply-list", L"plyx"});
    BuildImporterRegistry();
    const FilterList& filter = GetImportFilterList();
    // An entry takes two strings, a description and its pattern, so five entries give a Count of
    // 10. The pattern for the supported formats joins the importers' extensions in order, without
    // ply-list, and ends with ofl.
    const std::vector<std::wstring> expected = {
        L"All supported Formats", L"*.obj;*.ply;*.plyx;*.ofl",
        L"Fake (*.obj)", L"*.obj",
        L"Fake (*.ply;*.plyx)", L"*.ply;*.plyx",
        L"Object File List (*.ofl)", L"*.ofl",
        L"All Files (*.*)", L"*.*",
    };
    ASSERT_EQ(filter.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < filter.Count(); ++i) EXPECT_EQ(filter[i], expected[i]) << i;

    AddImporter({L"stl"});
    BuildImporterRegistry();  // built once per process
    EXPECT_EQ(filter.Count(), static_cast<int>(expected.size()));
}

// Objects take the registry the class directory gives now; an importer added or removed
// between two objects is seen by the second, also when a new descriptor takes a freed one's
// address.
TEST_F(ImporterRegistryTest, CurrentRegistryFollowsTheClassDirectory) {
    AddImporter({L"obj"});
    Korvane before(false);
    ASSERT_EQ(CurrentImporterRegistry().size(), 1u);
    AddImporter({L"ply"});
    EXPECT_NE(FindImporter(CurrentImporterRegistry(), L"ply"), nullptr);
    Korvane after(false);
    EXPECT_EQ(Access::Importers(before).size(), 1u);  // built at its construction, never again
    EXPECT_EQ(Access::Importers(after).size(), 2u);

    std::optional<FakeImporterDesc> slot;  // one address for two descriptors in turn
    slot.emplace(std::vector<std::wstring>{L"stl"});
    GetClassDirectory().Add(&*slot);
    EXPECT_NE(FindImporter(CurrentImporterRegistry(), L"stl"), nullptr);
    GetClassDirectory().Remove(&*slot);
    // Emplace destroys the old descriptor and builds the new one in the same storage, so its
    // address is unchanged. Remove has to come first, or the directory would point to a destroyed
    // object. A registry that compared addresses alone would still find stl here.
    slot.emplace(std::vector<std::wstring>{L"off"});
    GetClassDirectory().Add(&*slot);
    EXPECT_EQ(FindImporter(CurrentImporterRegistry(), L"stl"), nullptr);
    EXPECT_NE(FindImporter(CurrentImporterRegistry(), L"off"), nullptr);
    // The slot is local to this test, so its descriptor must leave the directory before the slot
    // is destroyed.
    GetClassDirectory().Remove(&*slot);
    EXPECT_EQ(CurrentImporterRegistry().size(), 2u);
}

}  // namespace
