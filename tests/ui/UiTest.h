#pragma once
// Rollup tests: one QApplication for the program, fake importers, a temporary folder, and an
// object in the scene edited through a rollup panel.
#include <QApplication>
#include <memory>

#include "host/EditPanel.h"
#include "host/qt/QMaxParamBlockWidget.h"
#include "host/qt/RollupPanel.h"
#include "api/RollupLinks.h"
#include "tests/support/FakeImporter.h"

class RollupTest : public ImportTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A Korvane in the scene (with a node) and, with edit, its rollups open in panel.
    Korvane& MakeObject(bool withNode = true);
    void Edit();

    std::unique_ptr<MaxSDK::RollupPanel> panel;
    Korvane* object = nullptr;
};

inline IParamBlock2& Block(Korvane& k) { return *k.GetParamBlockByID(kMainParamsBlockId); }
