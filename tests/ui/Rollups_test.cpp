// The rollups built for a real object: widget trees, binding both ways, enable states and texts.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "platform/SystemInfo.h"
#include "tests/support/KorvaneTestAccess.h"
#include "tests/ui/UiTest.h"
#include "ui/rkDoubleSpinBox.h"
#include "ui/rkSpinBox.h"

using korvane::BlendResult;

namespace {


// Searches the whole widget tree of one rollup. The result is null when the map has no open
// rollup, or when no child has both that name and the class T.
template <class T = QWidget>
T* Find(MaxSDK::RollupPanel& panel, Korvane& k, int map, const char* name) {
    MaxSDK::QMaxParamBlockWidget* rollup = panel.GetMapWidget(Block(k), map);
    return rollup ? rollup->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// What the rollups show of an object linked to nothing, as their refresh sets it (the forms'
// own texts are not restated here).
struct WidgetRow {
    int map;
    const char* name;
    const char* text;
};

// The importer is named after its extension in capitals, so "fake" shows as FAKE. Interpolation
// reads as disabled because a new object snaps to frames.
const WidgetRow kRefreshedTexts[] = {
    {kMapMain, "configImporter", "Configure FAKE-Importer..."},
    {kMapMain, "filename", "<None>"},
    {kMapMain, "usedFile", "none"},
    {kMapCache, "groupCache", " Mesh-Cache (empty) "},
    {kMapPlayback, "meshInterpolation", "Mesh-Interpolation disabled"},
};

// A group box keeps its words in title() and not in text(), hence the separate casts. A null
// pointer or a widget of another class gives an empty string.
QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

}  // namespace

TEST_F(RollupTest, TheRefreshedTextsOfAnObjectLinkedToNothing) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    // Stops here on a wrong count, because the titles below are read by index 0 to 3.
    ASSERT_EQ(panel->RollupCount(), 4);
    EXPECT_EQ(panel->RollupTitle(0), "Parameters");
    EXPECT_EQ(panel->RollupTitle(1), "Cache");
    EXPECT_EQ(panel->RollupTitle(2), "Playback");
    EXPECT_EQ(panel->RollupTitle(3), "Viewport Icon");
    for (const WidgetRow& row : kRefreshedTexts) {
        SCOPED_TRACE(row.name);
        QWidget* w = Find(*panel, *object, row.map, row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(TextOf(w), QString::fromLatin1(row.text));
    }
    // A QButtonGroup is a QObject but not a QWidget, so the default T of Find would not compile a
    // match for it; the class has to be named.
    EXPECT_NE(Find<QButtonGroup>(*panel, *object, kMapPlayback, "outOfRangeType"), nullptr);
    // The fixed locale keeps the decimal point a point, whatever the language of the machine.
    EXPECT_EQ(Find(*panel, *object, kMapMain, "scale")->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    // With the Ignored policy the width of the text no longer counts in the layout, so a long file
    // name cannot widen the rollup.
    EXPECT_EQ(Find(*panel, *object, kMapMain, "filename")->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(Find(*panel, *object, kMapMain, "scale")->maximumHeight(), 28);
}

TEST_F(RollupTest, TabOrderOfTheMainRollup) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    const char* order[] = {"importers", "configImporter", "enabled", "showTooltips", "filename",
                           "singleFile", "useSequenceMaterial", "showVertexColors", "scale", "reloadFile"};
    // Compares neighbours, so the ten names make nine pairs and the last name is checked only as a
    // successor.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* w = Find(*panel, *object, kMapMain, order[i]);
        QWidget* next = w->nextInFocusChain();
        // The focus chain also holds widgets that the Tab key does not stop at under a name of
        // their own: labels without focus, widgets that hand focus to a proxy, unnamed helpers and
        // the line edit inside a spin box. They are passed over until the next named stop.
        while (next->focusPolicy() == Qt::NoFocus || next->focusProxy() || next->objectName().isEmpty() ||
               next->objectName() == "qt_spinbox_lineedit")
            next = next->nextInFocusChain();
        EXPECT_EQ(next->objectName().toStdString(), order[i + 1]);
    }
}

TEST_F(RollupTest, NoImporterGivesTheWarningRollupOnly) {
    MakeObject();
    // The create panel's message ends with an extra sentence about object creation, which the
    // Modify panel's message lacks, so the task mode has to be set before the rollup opens.
    GetCOREInterface()->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    Edit();
    auto* label = Find<QLabel>(*panel, *object, kMapWarning, "noImporterMsg_ad");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().endsWith("Object-Creation is disabled."));
    EXPECT_EQ(panel->RollupTitle(0), "~~~ Warning ~~~");
    // The editing is ended and begun again around the change of mode, so the second message comes
    // from a rollup opened in Modify mode.
    object->EndEditParams(GetCOREInterface(), 0, nullptr);
    GetCOREInterface()->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    Edit();
    EXPECT_EQ(Find<QLabel>(*panel, *object, kMapWarning, "noImporterMsg_ad")->text(),
              "No supported Importers\nwere found.");
}

// Each control is driven from both ends: a value set in the block must show in the widget at once,
// and a change in the widget must land in the block. No refresh is called in between, so the
// binding alone has to carry it.
TEST_F(RollupTest, CheckBoxesSpinBoxesComboAndButtonGroupFollowTheBlockBothWays) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    IParamBlock2& block = Block(*object);
    struct CheckRow { int map; const char* name; ParamID id; };
    const CheckRow checks[] = {
        {kMapMain, "enabled", kParamEnabled}, {kMapMain, "showTooltips", kParamShowTooltips},
        {kMapMain, "singleFile", kParamSingleFile}, {kMapMain, "useSequenceMaterial", kParamUseSequenceMaterial},
        {kMapMain, "showVertexColors", kParamShowVertexColors}, {kMapMain, "monitorFile", kParamMonitorFile},
        {kMapMain, "monitorMaterial", kParamMonitorMaterial}, {kMapCache, "useCache", kParamUseCache},
        {kMapPlayback, "playbackSnapFrames", kParamPlaybackSnapFrames}, {kMapIcon, "showIcon", kParamShowIcon},
        {kMapIcon, "iconShowText", kParamIconShowText}, {kMapIcon, "iconShowTripod", kParamIconShowTripod},
        {kMapIcon, "iconShowORT", kParamIconShowORT}, {kMapIcon, "iconShowSeqNum", kParamIconShowSeqNum},
    };
    for (const CheckRow& row : checks) {
        SCOPED_TRACE(row.name);
        auto* box = Find<QCheckBox>(*panel, *object, row.map, row.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), block.GetInt(row.id) != 0);
        // Writes the opposite of what the box shows, so there is a real change whatever the
        // parameter's default is. The setChecked below flips it back, which leaves the parameter
        // as it was found.
        block.SetValue(row.id, 0, box->isChecked() ? 0 : 1);
        EXPECT_EQ(box->isChecked(), block.GetInt(row.id) != 0);
        box->setChecked(!box->isChecked());
        EXPECT_EQ(box->isChecked(), block.GetInt(row.id) != 0);
    }
    struct FloatRow { int map; const char* name; ParamID id; double value; };
    const FloatRow floats[] = {
        {kMapMain, "scale", kParamScale, 2.5},           {kMapPlayback, "playbackStart", kParamPlaybackStart, 3},
        {kMapPlayback, "playbackEnd", kParamPlaybackEnd, 7}, {kMapPlayback, "playbackRate", kParamPlaybackRate, -1.5},
        {kMapPlayback, "playbackFrame", kParamPlaybackFrame, 4}, {kMapIcon, "iconSize", kParamIconSize, 33},
    };
    for (const FloatRow& row : floats) {
        SCOPED_TRACE(row.name);
        auto* spin = Find<QDoubleSpinBox>(*panel, *object, row.map, row.name);
        ASSERT_NE(spin, nullptr);
        // The block stores a float and the spin box a double. The values in the table, such as 2.5
        // and -1.5, are exact in both, so the double comparison needs no tolerance.
        block.SetValue(row.id, 0, static_cast<float>(row.value));
        EXPECT_DOUBLE_EQ(spin->value(), row.value);
        // Adds 1 so that the widget's value differs from the one just set: 2.5 becomes 3.5 and
        // -1.5 becomes -0.5. Setting an equal value would emit no change and test nothing.
        spin->setValue(row.value + 1);
        EXPECT_FLOAT_EQ(block.GetFloat(row.id), static_cast<float>(row.value + 1));
    }
    // An integer spin box, so it stands outside the table of floats. Its maximum follows the
    // machine's memory in whole GB, and 1 and 0 are small enough to fit.
    auto* freeMem = Find<QSpinBox>(*panel, *object, kMapCache, "freeMem");
    block.SetValue(kParamFreeMem, 0, 1);
    EXPECT_EQ(freeMem->value(), 1);
    freeMem->setValue(0);
    EXPECT_EQ(block.GetInt(kParamFreeMem), 0);

    auto* type = Find<QComboBox>(*panel, *object, kMapPlayback, "playbackType");
    // The row in the list is the parameter's value, so the order of the four entries matters: 2 is
    // "Custom Range" and 3 is "Playback Graph".
    ASSERT_EQ(type->count(), 4);
    EXPECT_EQ(type->itemText(3), "Playback Graph");
    block.SetValue(kParamPlaybackType, 0, 2);
    EXPECT_EQ(type->currentText(), "Custom Range");
    type->setCurrentIndex(1);
    EXPECT_EQ(block.GetInt(kParamPlaybackType), 1);

    auto* group = Find<QButtonGroup>(*panel, *object, kMapPlayback, "outOfRangeType");
    // click() does nothing on a disabled button, and the buttons are disabled along with their
    // rollup. Without this line the click below would leave the value at 1.
    panel->GetMapWidget(block, kMapPlayback)->setEnabled(true);  // as with a sequence linked
    block.SetValue(kParamOutOfRangeType, 0, 1);
    EXPECT_TRUE(Find<QRadioButton>(*panel, *object, kMapPlayback, "radio_pingpong")->isChecked());
    Find<QRadioButton>(*panel, *object, kMapPlayback, "radio_hold")->click();
    EXPECT_EQ(block.GetInt(kParamOutOfRangeType), 2);
    // The id of a button in the group is the parameter's value: 1 for ping-pong, 2 for hold.
    EXPECT_EQ(group->checkedId(), 2);
}

TEST_F(RollupTest, ImporterListIsMatchedByItemDataAndNamesTheConfigureButton) {
    AddImporter({L"zzz"});
    AddImporter({L"obj", L"objx"});
    MakeObject();
    // Chosen before the rollups open, so the list has to pick the entry from the block while it is
    // being filled.
    Block(*object).SetValue(kParamImporters, 0, 1);
    Edit();
    auto* list = Find<QComboBox>(*panel, *object, kMapMain, "importers");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentData().toULongLong(), 1u);
    // The second importer handles two extensions, and the button takes the first, "obj".
    EXPECT_EQ(Find<QPushButton>(*panel, *object, kMapMain, "configImporter")->text(), "Configure OBJ-Importer...");
    // The row is found through its data, the importer's index, so the test does not rely on the
    // order of the rows. The data is a qulonglong, and the search value is given the same type.
    list->setCurrentIndex(list->findData(QVariant::fromValue<qulonglong>(0)));
    EXPECT_EQ(Block(*object).GetInt(kParamImporters), 0);
    EXPECT_EQ(Find<QPushButton>(*panel, *object, kMapMain, "configImporter")->text(), "Configure ZZZ-Importer...");
}

TEST_F(RollupTest, PlaybackTypeEnableTable) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    QWidget* rollup = panel->GetMapWidget(Block(*object), kMapPlayback);
    EXPECT_FALSE(rollup->isEnabled());  // a rollup without a sequence
    const char* widgets[] = {"label_startFrame", "playbackStart", "label_endFrame", "playbackEnd",
                             "label_playbackRate", "playbackRate", "label_frame", "playbackFrame"};
    // One row for each playback type and one column for each widget above; a label goes with its
    // field. Type 0 leaves the rate open, 1 adds the start, 2 adds the end as well, and 3 swaps
    // them all for the frame.
    const bool table[4][8] = {
        {false, false, false, false, true, true, false, false},
        {true, true, false, false, true, true, false, false},
        {true, true, true, true, true, true, false, false},
        {false, false, false, false, false, false, true, true},
    };
    for (int type = 0; type < 4; ++type) {
        Access::Rollups(*object).Playback()->ShowPlaybackType(type);
        // isEnabledTo leaves out the rollup's own state. The rollup is disabled here, so isEnabled
        // would be false for every widget and the table could not be checked.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Find(*panel, *object, kMapPlayback, widgets[i])->isEnabledTo(rollup), table[type][i])
                << "type " << type << " " << widgets[i];
    }
    Access::Rollups(*object).Playback()->ShowPlaybackType(7);  // unknown: nothing changes
    // Type 3 is the one that enables the frame field, so finding it enabled shows that the state
    // from the loop's last pass is still there.
    EXPECT_TRUE(Find(*panel, *object, kMapPlayback, "playbackFrame")->isEnabledTo(rollup));
}

// The status text adds why the file in use failed to import, and drops it for a file that imports.
TEST_F(RollupTest, MainStatusTextNamesTheShownFilesImportFailure) {
    AddImporter({L"fake"});
    Write("walk0001.fake", 3);
    // The importer expects a number and finds a word, so this file fails. It still counts as a
    // member of the sequence, which is why the text says 2 files.
    std::ofstream(folder / "walk0002.fake") << "three\n";
    MakeObject();
    Edit();
    auto* numFiles = Find<QLabel>(*panel, *object, kMapMain, "numFiles");
    IParamBlock2& block = Block(*object);
    block.SetValue(kParamMonitorFile, 0, 0);
    block.SetValue(kParamFilename, 0,
                   MaxSDK::AssetManagement::AssetUser(
                       platform::Utf8ToWide((folder / "walk0001.fake").string()),
                       MaxSDK::AssetManagement::kExternalLink));
    EXPECT_EQ(numFiles->text(), "2 Files in Sequence");
    // Goes to the broken file, back to the good one and to the broken one again, so the reason
    // must appear, vanish and return. Frame 1 shows walk0002, the second file.
    for (int frame : {1, 0, 1}) {
        GetCOREInterface()->SetTime(frame * GetTicksPerFrame(), false);
        // Asking for the validity makes the object update itself for the new time, and the status
        // text follows from that.
        object->ObjectValidity(frame * GetTicksPerFrame());
        EXPECT_EQ(numFiles->text(), frame == 1
                                        ? "2 Files in Sequence\nImport failed: not a vertex count"
                                        : "2 Files in Sequence")
            << frame;
    }
}

TEST_F(RollupTest, MainStatusTextsByFileCount) {
    AddImporter({L"fake"});
    // Pads each number to four digits, so 7 gives walk0007, 42 gives walk0042 and 120 gives
    // walk0120.
    for (int i = 1; i <= 120; ++i) Write("walk" + std::string(i < 10 ? "000" : i < 100 ? "00" : "0") + std::to_string(i) + ".fake", 3);
    Write("single.fake", 3);
    // The list names two of the 120 files. A count of 2 further down therefore comes from the list
    // and not from the numbered names in the folder.
    std::ofstream(folder / "list.ofl") << "walk0001.fake\nwalk0002.fake\n";
    MakeObject();
    Edit();
    auto* numFiles = Find<QLabel>(*panel, *object, kMapMain, "numFiles");
    auto* monitorFile = Find(*panel, *object, kMapMain, "monitorFile");
    auto* monitorMaterial = Find(*panel, *object, kMapMain, "monitorMaterial");
    IParamBlock2& block = Block(*object);
    block.SetValue(kParamMonitorFile, 0, 0);  // no watches on the temporary folder
    auto link = [&](const std::string& name) {
        block.SetValue(kParamFilename, 0,
                       MaxSDK::AssetManagement::AssetUser(platform::Utf8ToWide((folder / name).string()),
                                                          MaxSDK::AssetManagement::kExternalLink));
    };
    EXPECT_EQ(numFiles->text(), "No Files found to Import");
    // This asks whether the box can be used, not whether it is ticked: the parameter stays 0
    // throughout, while the enabled state changes with the linked file.
    EXPECT_FALSE(monitorFile->isEnabled());

    link("walk0001.fake");
    EXPECT_EQ(numFiles->text(), "120 Files in Sequence");
    EXPECT_TRUE(monitorFile->isEnabled());  // its files are watched as a single file is
    EXPECT_FALSE(monitorMaterial->isEnabled());
    EXPECT_EQ(Find<QLabel>(*panel, *object, kMapMain, "usedFile")->text(), "walk0001.fake");

    link("single.fake");
    EXPECT_EQ(numFiles->text(), "Single File (Cache disabled)");
    EXPECT_TRUE(monitorFile->isEnabled());

    link("list.ofl");
    EXPECT_EQ(numFiles->text(), "2 Files in Sequence");
    EXPECT_TRUE(monitorFile->isEnabled());
    // A list file is treated like a numbered sequence: its files can be monitored, its material
    // cannot.
    EXPECT_FALSE(monitorMaterial->isEnabled());

    link("single.fake");
    // The file goes after it was linked and monitoring is off, so the refresh has to be called by
    // hand for the text to change.
    std::filesystem::remove(folder / "single.fake");
    Access::Rollups(*object).RefreshAll(0);
    EXPECT_EQ(numFiles->text(), "Single File (File not found)");

    // A disabled object uses no file, even though the link itself is still set.
    block.SetValue(kParamEnabled, 0, 0);
    Access::Rollups(*object).RefreshStatus();
    EXPECT_EQ(Find<QLabel>(*panel, *object, kMapMain, "usedFile")->text(), "none");
}

TEST_F(RollupTest, TooltipsFollowShowTooltips) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    auto* reload = Find(*panel, *object, kMapMain, "reloadFile");
    auto* file = Find(*panel, *object, kMapMain, "filename");
    auto* rate = Find(*panel, *object, kMapPlayback, "playbackRate");
    EXPECT_EQ(reload->toolTip().toStdWString(), GetStringObject(125));
    EXPECT_EQ(file->toolTip().toStdWString(), GetStringObject(121));
    EXPECT_EQ(rate->toolTip().toStdWString(), GetStringObject(144));
    // No refresh follows: the parameter change alone has to clear the tooltips in the main and the
    // playback rollup.
    Block(*object).SetValue(kParamShowTooltips, 0, 0);
    EXPECT_TRUE(reload->toolTip().isEmpty());
    EXPECT_TRUE(file->toolTip().isEmpty());
    EXPECT_TRUE(rate->toolTip().isEmpty());
    EXPECT_FALSE(object->TooltipsShown());
}

// A finished caching run leaves the rollups to follow the object again: their tooltips too.
TEST_F(RollupTest, TooltipsFollowShowTooltipsAfterACachingRun) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    // Puts two names straight into the sequence without writing files, since the test is about the
    // state after the run and not about the meshes.
    Access::Sequence(*object).SetList(L"/m/a0001.fake", {L"/m/a0001.fake", L"/m/a0002.fake"});
    GetCOREInterface()->SetQuietMode(true);
    object->CacheMeshes();
    GetCOREInterface()->SetQuietMode(false);
    EXPECT_FALSE(object->CachingRuns());
    // Changed after the run has ended, so the empty tooltips show that the rollups react to the
    // block again.
    Block(*object).SetValue(kParamShowTooltips, 0, 0);
    EXPECT_TRUE(Find(*panel, *object, kMapMain, "reloadFile")->toolTip().isEmpty());
    EXPECT_TRUE(Find(*panel, *object, kMapCache, "cacheMeshes")->toolTip().isEmpty());
}

TEST_F(RollupTest, CacheTitleByMeshCount) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    auto* group = Find<QGroupBox>(*panel, *object, kMapCache, "groupCache");
    const std::pair<int, const char*> rows[] = {
        {0, " Mesh-Cache (empty) "}, {1, " Mesh-Cache (1 file cached) "}, {2, " Mesh-Cache (2 files cached) "}};
    for (const auto& [count, title] : rows) {
        // Each row starts from an empty cache, so its count is exactly the number of meshes put in
        // below.
        Access::Cache(*object).Clear();
        for (int i = 0; i < count; ++i) Access::Cache(*object).PutMesh(i, new Mesh());
        // The title does not follow the cache by itself; it changes when the rollups are
        // refreshed.
        Access::Rollups(*object).RefreshAll(0);
        EXPECT_EQ(group->title(), title);
    }
    Access::Cache(*object).Clear();
}

TEST_F(RollupTest, LimitReachedBelowFreeMem) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    // Made in 64 bits, because 16 GiB is 2^34 and would overflow a 32-bit integer.
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    Block(*object).SetValue(kParamFreeMem, 0, 3);
    auto* limit = Find<QLabel>(*panel, *object, kMapCache, "limitReached");
    // Free memory comes first, then the total: 5 / 2 gives 2.5 GiB free of 16, which is below the
    // 3 to be kept free.
    platform::SetMemoryStatusOverride(platform::MemoryStatus{kGiB * 5 / 2, 16 * kGiB});
    Access::Rollups(*object).RefreshMemoryDisplay();
    EXPECT_EQ(limit->text(), "Limit reached !");
    // Exactly 3 GiB free is not below the limit, so the warning goes away at equality.
    platform::SetMemoryStatusOverride(platform::MemoryStatus{3 * kGiB, 16 * kGiB});
    Access::Rollups(*object).RefreshMemoryDisplay();
    EXPECT_EQ(limit->text(), "");
    Access::Rollups(*object).RefreshAll(0);
    EXPECT_EQ(Find<QSpinBox>(*panel, *object, kMapCache, "freeMem")->maximum(), 16);
    // One byte short of 16 GiB counts as 15, since the maximum is the total rounded down to whole
    // GB.
    platform::SetMemoryStatusOverride(platform::MemoryStatus{3 * kGiB, 16 * kGiB - 1});
    Access::Rollups(*object).RefreshAll(0);
    EXPECT_EQ(Find<QSpinBox>(*panel, *object, kMapCache, "freeMem")->maximum(), 15);
    // The override is not tied to the test object, so it is lifted here to keep it from reaching
    // later tests.
    platform::SetMemoryStatusOverride(std::nullopt);
}

TEST_F(RollupTest, TheBlendStatusWarnsInTheStatusColourAndAWorkingBlendIsNotOneOfThem) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    Access::Sequence(*object).SetList(L"/m/a0001.fake", {L"/m/a0001.fake", L"/m/a0002.fake"});
    Access::Rollups(*object).RefreshAll(0);
    auto* status = Find<QLabel>(*panel, *object, kMapPlayback, "meshInterpolation");
    // The style of a known warning is kept as the pattern for the rows below, which saves the test
    // from naming the colour.
    const QString warning = status->styleSheet();  // snapped to frames: disabled
    ASSERT_TRUE(warning.startsWith("QLabel {color: rgb(")) << warning.toStdString();
    struct Row {
        bool interpolationOk;
        BlendResult blend;
        bool warns;
    };
    // Snapping to frames disables interpolation and would give the warning for each row, so it is
    // switched off before the blend results are tried.
    Block(*object).SetValue(kParamPlaybackSnapFrames, 0, 0);
    for (const Row& row : {Row{false, BlendResult::Refused, true}, Row{true, BlendResult::Blended, false},
                           Row{true, BlendResult::NormalsRecomputed, false}}) {
        // The outcome is written straight into the object, so no meshes have to be blended to
        // reach each state.
        Access::InterpolationOk(*object) = row.interpolationOk;
        Access::LastBlend(*object) = row.blend;
        Access::Rollups(*object).RefreshAll(0);
        EXPECT_EQ(status->styleSheet() == warning, row.warns) << status->text().toStdString();
        // A working blend has a style of its own, so it does not differ from the warning merely by
        // having none.
        EXPECT_FALSE(status->styleSheet().isEmpty());
    }
}

TEST_F(RollupTest, UsedMemoryIsTheProgramsAndTheCachesAndFreeTheMachines) {
    AddImporter({L"fake"});
    MakeObject();
    Edit();
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    // 5 GiB free of 16 means that the machine has 11 in use, the figure that must not appear as
    // used memory below.
    platform::SetMemoryStatusOverride(platform::MemoryStatus{5 * kGiB, 16 * kGiB});
    auto* mesh = new Mesh();
    mesh->setNumVerts(1 << 20);  // 12 MiB of positions
    Access::Cache(*object).PutMesh(0, mesh);
    auto* shown = Find<QLabel>(*panel, *object, kMapCache, "gbFree");
    object->SetShowUsedMemory(false);
    Access::Rollups(*object).RefreshMemoryDisplay();
    EXPECT_EQ(shown->text(), "5.0 GB");
    object->SetShowUsedMemory(true);
    Access::Rollups(*object).RefreshMemoryDisplay();
    // Not the machine's 11 GB in use: the program's own figure, then the cache's.
    const QRegularExpression used(QStringLiteral("^\\d+(\\.\\d)? [MG]B \\(cache 12 MB\\)$"));
    // The program's own use varies from run to run, so the pattern fixes just its form, a number
    // in MB or GB. The cache's part is exact: 2^20 vertices of three 4-byte floats make 12 MB.
    EXPECT_TRUE(used.match(shown->text()).hasMatch()) << shown->text().toStdString();
    // Needed beside the pattern, which "11.0 GB (cache 12 MB)" would also match.
    EXPECT_FALSE(shown->text().startsWith("11.0 GB"));
    Access::Cache(*object).Clear();
    platform::SetMemoryStatusOverride(std::nullopt);
}
