/*
 * Sets up and tears down what the rollup tests share: one QApplication for the whole program and,
 * per test, a panel registered as the edit panel. MakeObject stores the object that Edit opens, so
 * it has to be called first.
 */
#include "tests/ui/UiTest.h"

#include "host/qt/UIScale.h"
#include "object/KorvaneClassDesc.h"
#include "tests/support/KorvaneTestAccess.h"
#include "ui/RollupFactory.h"

namespace {

// Qt needs its application object before the first widget.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so both must outlive SetUp.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};

// GoogleTest owns the environment and deletes it; registering during static initialisation puts it
// in place before the tests run.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void RollupTest::SetUp() {
    ImportTest::SetUp();
    // Each test reads its own style file.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.string()));
    MaxSDK::SetUIScaleFactorOverride(1.0);
    GetCOREInterface()->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    panel = std::make_unique<MaxSDK::RollupPanel>();
    panel->resize(230, 1200);
    SetEditPanel(panel.get());
    GetKorvaneClassDesc().SetRollupFactory(&CreateKorvaneRollup);
}

void RollupTest::TearDown() {
    if (object) object->EndEditParams(GetCOREInterface(), 0, nullptr);
    // The edit panel is cleared before the panel is destroyed, so it is not left pointing to a
    // dead one.
    SetEditPanel(nullptr);
    panel.reset();
    object = nullptr;
    MaxSDK::SetUIScaleFactorOverride(0.0);
    ImportTest::TearDown();
}

Korvane& RollupTest::MakeObject(bool withNode) {
    auto* created = new Korvane(false);
    if (withNode) {
        GetCOREInterface()->GetScene().CreateObjectNode(created, L"Korvane");
        Access::FindNode(*created);
    }
    object = created;
    return *created;
}

void RollupTest::Edit() {
    object->BeginEditParams(GetCOREInterface(), 0, nullptr);
    panel->show();
    QApplication::processEvents();
}
