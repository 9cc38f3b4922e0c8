// Path fitting with a fixed font: every character of the test font is 7 pixels wide.
#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "tests/ui/UiTest.h"
#include "ui/PathFitting.h"

namespace {

QFont FixedFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Turns a width in characters into pixels of the given font, so the rows below can be counted in
// characters.
int Px(const QFontMetrics& m, int characters) { return m.horizontalAdvance(QString(characters, QLatin1Char('x'))); }

}  // namespace

TEST(PathFitting, ShortensTheHeadThenTheTailThenGivesUp) {
    const QFontMetrics m(FixedFont());
    // If the system put a proportional font in place of the named one, no character count below
    // would hold, so the test stops here.
    ASSERT_EQ(m.horizontalAdvance("i"), m.horizontalAdvance("W"));  // the font is fixed-width
    const std::wstring path = L"C:\\Data\\Meshes\\Character\\walk_cycle.obj";
    struct Row {
        int characters;
        std::wstring result;
        bool dots;
    };
    // The path has 39 characters, so 40 leave it whole. At 29 the head is cut: 11 characters, 3
    // dots and the 15 of "\walk_cycle.obj". At 18 the head is gone, at 12 the name loses its front
    // (3 + 9), at 3 the dots remain, and below that a lone "!" comes back with false.
    const Row rows[] = {
        {40, path, false},
        {29, L"C:\\Data\\Mes...\\walk_cycle.obj", true},
        {18, L"...\\walk_cycle.obj", true},
        {12, L"...cycle.obj", true},
        {3, L"...", true},
        {2, L"!", false},
    };
    for (const Row& row : rows) {
        std::wstring text = path;
        EXPECT_EQ(CompactPathToWidth(text, Px(m, row.characters), m), row.dots) << row.characters;
        EXPECT_EQ(text, row.result) << row.characters;
    }
}

TEST(PathFitting, TrailingBackslashKeepsTheLastFolderAndSlashesBecomeBackslashes) {
    const QFontMetrics m(FixedFont());
    std::wstring folder = L"C:\\Data\\Meshes\\Character\\";
    // 20 characters hold "C:\Dat" (6), the dots (3) and "\Character\" (11).
    EXPECT_TRUE(CompactPathToWidth(folder, Px(m, 20), m));
    EXPECT_EQ(folder, L"C:\\Dat...\\Character\\");
    std::wstring posix = L"/data/a.obj";
    // The result tells whether dots were put in, not whether the text changed: the slashes are
    // converted here and it is still false.
    EXPECT_FALSE(CompactPathToWidth(posix, Px(m, 40), m));
    EXPECT_EQ(posix, L"\\data\\a.obj");
}

TEST(PathFitting, WrapsAfterBackslashes) {
    const QFontMetrics m(FixedFont());
    EXPECT_EQ(WrapPathAtSeparators(L"D:\\a\\b\\c.obj", Px(m, 40), m), L"D:\\a\\b\\c.obj");
    // "D:\a\" fills the 5 characters exactly; "b\c.obj" would need 7, so it breaks once more.
    EXPECT_EQ(WrapPathAtSeparators(L"D:\\a\\b\\c.obj", Px(m, 5), m), L"D:\\a\\\nb\\\nc.obj");
    EXPECT_EQ(WrapPathAtSeparators(L"D:\\\\a", Px(m, 40), m), L"D:\\a");  // empty components are skipped
    EXPECT_EQ(WrapPathAtSeparators(L"", Px(m, 40), m), L"");
    // A first component wider than a line starts the first line instead of an empty one.
    EXPECT_EQ(WrapPathAtSeparators(L"verylongname\\b", Px(m, 4), m), L"verylongname\\\nb");
}

TEST_F(RollupTest, FileButtonTooltipIsTheWrappedPathAndTheScriptLine) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    const std::wstring file = Write("c.fake", 3);
    Block(*object).SetValue(kParamFilename, 0,
                            MaxSDK::AssetManagement::AssetUser(file, MaxSDK::AssetManagement::kExternalLink));
    auto* button = panel->GetMapWidget(Block(*object), kMapMain)->findChild<QWidget*>("filename");
    const std::wstring tip = button->toolTip().toStdWString();
    // Just the end is compared, because the temporary folder in front of the name differs from run
    // to run and may be wrapped.
    EXPECT_TRUE(tip.ends_with(L"c.fake\n\nMXS-Property: filename <string>")) << platform::WideToUtf8(tip);
}
