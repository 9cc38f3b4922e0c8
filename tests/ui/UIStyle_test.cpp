// The shared style file: label colons, flat groups, tooltips, the group colour, "_ad" widgets.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <fstream>

#include "host/ColorManager.h"
#include "host/Notify.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/ui/UiTest.h"
#include "ui/UIStyle.h"

namespace {

// Adds a style file and a widget lookup to the rollup fixture. Writing the file changes nothing
// that is already open, so the tests follow Style with a restyle, by a direct call or through the
// notification, and then read the widgets again.
class UIStyleTest : public RollupTest {
protected:
    // Each call replaces the whole file, so earlier settings do not add up. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a restyle
    // reads it.
    void Style(const std::string& ini) {
        std::filesystem::create_directories(folder / "korvane");
        std::ofstream(folder / "korvane" / "doZidid.ini") << ini;
    }
    template <class T = QWidget>
    T* Widget(int map, const char* name) {
        return panel->GetMapWidget(Block(*object), map)->findChild<T*>(QString::fromLatin1(name));
    }
};

}  // namespace

TEST_F(UIStyleTest, CaptionsTakeColonsAndStatusTextsNever) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    struct Row {
        int map;
        const char* name;
        const char* on;   // with labelColons on (the default)
        const char* off;  // with it off
    };
    const Row rows[] = {
        {kMapCache, "label_keep", "Keep free:", "Keep free"},
        {kMapMain, "label_scale", "Scale:", "Scale"},
        {kMapPlayback, "label_startFrame", "Start Frame:", "Start Frame"},
        // Values and units: the same either way.
        {kMapMain, "label_version", "v1.2", "v1.2"},
        {kMapCache, "label_freeMem", "GB", "GB"},
        {kMapCache, "limitReached", "", ""},
        {kMapMain, "usedFile", "none", "none"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Widget<QLabel>(row.map, row.name)->text(), row.on) << row.name;
    Style("[UIStyle]\nlabelColons=0\n");
    Access::Rollups(*object).Restyle();
    // The captions already carry a colon from the first pass, so this also shows that a restyle
    // takes it off again.
    for (const Row& row : rows)
        EXPECT_EQ(Widget<QLabel>(row.map, row.name)->text(), row.off) << row.name;
}

TEST_F(UIStyleTest, TheRestyleNotificationRestylesTheOpenRollups) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    Style("[UIStyle]\nlabelColons=0\n");
    // The presenter is not called here: the broadcast has to reach the open rollups by itself.
    BroadcastNotification(NOTIFY_UI_RESTYLE);
    EXPECT_EQ(Widget<QLabel>(kMapCache, "label_keep")->text(), "Keep free");
}

TEST_F(UIStyleTest, FlatGroupsAndTheirMargins) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    auto* group = Widget<QGroupBox>(kMapPlayback, "group_playbackType");
    EXPECT_FALSE(group->isFlat());
    // The margins are left, top, right and bottom. A flat group loses the 4 at each side and keeps
    // the 8 at the top.
    EXPECT_EQ(group->layout()->contentsMargins(), QMargins(4, 8, 4, 0));
    EXPECT_EQ(panel->GetMapWidget(Block(*object), kMapPlayback)->layout()->spacing(), 6);
    Style("[UIStyle]\nflatGroups=1\n");
    Access::Rollups(*object).Restyle();
    EXPECT_TRUE(group->isFlat());
    EXPECT_EQ(group->layout()->contentsMargins(), QMargins(0, 8, 0, 0));
}

TEST_F(UIStyleTest, ToolTipsOffClearsEveryTooltip) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    // Makes sure there is a tooltip to clear; otherwise the empty ones below would prove nothing.
    ASSERT_FALSE(Widget(kMapMain, "reloadFile")->toolTip().isEmpty());
    Style("[Misc]\ntoolTips=0\n");
    Access::Rollups(*object).Restyle();
    // findChildren goes through all levels, so the check covers nested widgets in all four rollups
    // and not just the named fields.
    for (int map : {kMapMain, kMapCache, kMapPlayback, kMapIcon})
        for (QWidget* w : panel->GetMapWidget(Block(*object), map)->findChildren<QWidget*>())
            EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

TEST_F(UIStyleTest, GroupTitleColourFromColour112AndAlignment) {
    AddImporter({L"fake"});
    // Both colours are set before the rollups open, since the style is applied as they are built.
    GetColorManager()->SetColor(112, RGB(200, 150, 170));
    GetColorManager()->SetColor(1, RGB(10, 20, 30));
    MakeObject();
    Edit();
    auto* group = Widget<QGroupBox>(kMapMain, "fileOrSequence");
    // The title does not take colour 112 as it is: 200, 150, 170 comes out as the darker 65, 3, 5.
    EXPECT_EQ(group->palette().color(QPalette::Active, QPalette::Text), QColor(65, 3, 5));
    EXPECT_EQ(group->alignment(), Qt::AlignLeft);
    Style("[UIStyle]\ncoloredGroups=0\ncenteredGroupText=1\n");
    Access::Rollups(*object).Restyle();
    // With coloured groups off, the title takes colour 1 unchanged.
    EXPECT_EQ(group->palette().color(QPalette::Disabled, QPalette::Text), QColor(10, 20, 30));
    EXPECT_EQ(group->alignment(), Qt::AlignCenter);
}

TEST_F(UIStyleTest, TheGroupColourIsTheTitlesAndADisabledFieldIsGrey) {
    AddImporter({L"fake"});
    GetColorManager()->SetColor(112, RGB(200, 150, 170));
    MakeObject();
    Edit();
    auto* group = Widget<QGroupBox>(kMapPlayback, "group_playbackType");
    ASSERT_EQ(group->palette().color(QPalette::Active, QPalette::Text), QColor(65, 3, 5));
    // In Qt a child inherits its parent's palette, so the group's title colour could spread to the
    // fields inside it. The application's palette is what they should match instead.
    const QPalette application = QApplication::palette();
    for (const char* name : {"playbackStart", "playbackRate", "playbackType"}) {
        QWidget* field = Widget(kMapPlayback, name);
        for (const QPalette::ColorGroup state : {QPalette::Active, QPalette::Disabled})
            EXPECT_EQ(field->palette().color(state, QPalette::Text), application.color(state, QPalette::Text))
                << name << " " << state;
    }
    // If the two colours were equal, the loop could not tell a grey field from an active one.
    EXPECT_NE(application.color(QPalette::Disabled, QPalette::Text), application.color(QPalette::Active, QPalette::Text));
}

TEST_F(UIStyleTest, AdWidgetsAreLeftAlone) {
    MakeObject();  // no importer: the warning rollup
    Edit();
    auto* label = Widget<QLabel>(kMapWarning, "noImporterMsg_ad");
    const QString text = label->text();
    const QString sheet = label->styleSheet();
    // Colons are asked for, so a label that still ends without one was passed over and not merely
    // left at a setting of off.
    Style("[UIStyle]\nlabelColons=1\n");
    ApplyUIStyle(panel->GetMapWidget(Block(*object), kMapWarning));
    EXPECT_EQ(label->text(), text);
    EXPECT_FALSE(text.endsWith(':'));
    EXPECT_EQ(label->styleSheet(), sheet);
    // The label brings its own colour in its style sheet, and that has to survive the styling too.
    EXPECT_TRUE(sheet.startsWith("QLabel {color: rgb("));
}
