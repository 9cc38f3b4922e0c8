/*
 * Checks how an option text becomes an ImportOptions value, how that is written back, and how it
 * turns file coordinates into host ones. Parse starts from an importer's defaults, and ToText
 * needs the same defaults to leave out what matches them.
 */
#include "importers/common/ImportOptions.h"

#include <gtest/gtest.h>

namespace {

using importers::ImportOptions;
using importers::UpAxis;

struct NormaliseCase {
    std::wstring text;
    std::wstring canonical;
};

TEST(ImportOptions, NormalisedTextKeepsWhatDiffersFromTheDefaults) {
    const ImportOptions defaults;
    // Known keys come out in a fixed order, and bad values leave the default. Unknown keys are
    // kept in lower case: the repeated weld holds its first place but takes its last value.
    const NormaliseCase cases[] = {
        {L"", L""},
        {L"up=y;scale=1;normals=on;uvs=on;materials=on", L""},
        {L"materials=off;UP=z", L"up=z;materials=off"},
        {L" scale = 0.0100 ", L"scale=0.01"},
        {L"uvs=false;normals=NO;materials=0", L"normals=off;uvs=off;materials=off"},
        {L"weld=on;Tolerance=0.5;weld=off", L"weld=off;tolerance=0.5"},
        {L"up=x;scale=-1;scale=abc;normals=maybe", L""},
        {L";;=3;up", L""},
        {L"scale=2;scale=3", L"scale=3"},
    };
    for (const NormaliseCase& c : cases)
        EXPECT_EQ(ImportOptions::Parse(c.text, defaults).ToText(defaults), c.canonical) << c.text.c_str();
}

TEST(ImportOptions, ParsesIntoFieldsAndKeepsOtherKeys) {
    const ImportOptions options = ImportOptions::Parse(L"up=z;scale=2.5;uvs=off;weld=yes;name=a b", ImportOptions());
    EXPECT_EQ(options.up, UpAxis::Z);
    EXPECT_EQ(options.scale, 2.5f);
    EXPECT_TRUE(options.normals);
    EXPECT_FALSE(options.uvs);
    EXPECT_TRUE(options.Flag(L"WELD", false));
    EXPECT_FALSE(options.Flag(L"missing", false));
    EXPECT_TRUE(options.Flag(L"name", true));  // not a switch: the fallback
    EXPECT_EQ(options.Value(L"name"), L"a b");
}

TEST(ImportOptions, DefaultsComeFromTheImporter) {
    ImportOptions zUp;
    zUp.up = UpAxis::Z;
    EXPECT_EQ(ImportOptions::Parse(L"", zUp).up, UpAxis::Z);
    // The same up=y vanishes from the text in the first test, where Y is the default.
    EXPECT_EQ(ImportOptions::Parse(L"up=y", zUp).ToText(zUp), L"up=y");
}

TEST(ImportOptions, YUpIsAPositiveQuarterTurnAboutX) {
    ImportOptions options;
    options.scale = 2.0f;
    EXPECT_EQ(options.QuarterTurns(), 1);
    // (1, 2, 3) turns to (1, -3, 2) and is then doubled. The normal below is turned but not
    // scaled.
    EXPECT_EQ(options.ToHostPosition(Point3(1, 2, 3)), Point3(2, -6, 4));
    EXPECT_EQ(options.ToHostNormal(Point3(0, 1, 0)), Point3(0, 0, 1));
    options.up = UpAxis::Z;
    EXPECT_EQ(options.QuarterTurns(), 0);
    EXPECT_EQ(options.ToHostPosition(Point3(1, 2, 3)), Point3(2, 4, 6));
}

}  // namespace
