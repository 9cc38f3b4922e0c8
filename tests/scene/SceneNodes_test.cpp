// The scene's nodes: unique names with the lowest free number, lookups by handle and name that
// see only the nodes in the scene, and the nodes a redraw must look at again.
#include <gtest/gtest.h>

#include "host/HostClasses.h"
#include "host/Interface.h"
#include "host/Scene.h"

namespace {

class Widget : public GeomObject {
public:
    Class_ID ClassID() override { return Class_ID(0x51, 0x52); }
    void Changed() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }
};

class SceneNodes : public ::testing::Test {
protected:
    void TearDown() override { scene.Reset(); }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (INode* n : scene.AllNodes()) names.push_back(n->GetName());
        return names;
    }
    Scene scene;
};

TEST_F(SceneNodes, NamesTakeTheLowestFreeNumberOfTheirBase) {
    INode* a = scene.CreateObjectNode(new Widget(), L"Box");
    INode* b = scene.CreateObjectNode(new Widget(), L"Box");
    scene.CreateObjectNode(new Widget(), L"box");  // the same base ignoring case
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Box001", L"Box002", L"box003"}));

    scene.DeleteNode(a);
    EXPECT_EQ(scene.CreateObjectNode(new Widget(), L"Box")->GetName(), L"Box001");
    b->SetName(L"Lid");  // a rename frees the old number and takes the new name
    EXPECT_EQ(scene.MakeNameUnique(L"Box"), L"Box002");
    EXPECT_EQ(scene.MakeNameUnique(L"Lid"), L"Lid001");
    scene.AddNode(nullptr, 0, L"BOX002");  // a name given whole is taken as well
    EXPECT_EQ(scene.MakeNameUnique(L"Box"), L"Box004");
    EXPECT_EQ(scene.MakeNameUnique(L"Bo"), L"Bo001");  // "Box001" is not a number of "Bo"

    for (int i = 0; i < 1000; ++i) scene.CreateObjectNode(new Widget(), L"Many");
    EXPECT_EQ(scene.GetINodeByName(L"many1000")->GetName(), L"Many1000");
}

TEST_F(SceneNodes, LookupsSeeOnlyTheNodesInTheScene) {
    INode* a = scene.CreateObjectNode(new Widget(), L"Node");
    INode* b = scene.CreateObjectNode(new Widget(), L"Node");
    a->AttachChild(b);
    EXPECT_EQ(scene.GetINodeByHandle(b->GetHandle()), b);
    EXPECT_EQ(scene.GetINodeByName(L"NODE002"), b);
    EXPECT_EQ(scene.GetINodeByHandle(0), nullptr);

    // Two nodes of one name (scene files may have them): the first depth first.
    INode* c = scene.AddNode(nullptr, 0, L"node002");
    EXPECT_EQ(scene.GetINodeByName(L"Node002"), b);
    scene.DeleteNode(a);  // with its child
    EXPECT_EQ(scene.GetINodeByName(L"Node002"), c);
    EXPECT_EQ(scene.GetINodeByName(L"Node001"), nullptr);

    // A handle is taken while its node is in the scene.
    const ULONG handle = c->GetHandle();
    EXPECT_NE(scene.AddNode(nullptr, handle, L"x")->GetHandle(), handle);
    c->Detach();
    EXPECT_EQ(scene.GetINodeByHandle(handle), nullptr);
    EXPECT_EQ(scene.GetINodeByName(L"node002"), nullptr);
    delete c;
}

TEST_F(SceneNodes, ChangedNodesAreTakenOnceEach) {
    auto* w = new Widget();
    INode* a = scene.CreateObjectNode(w, L"W");
    INode* b = scene.CreateObjectNode(new Widget(), L"W");
    EXPECT_EQ(scene.TakeChangedNodes(), (std::vector<INode*>{a, b}));  // new nodes
    EXPECT_TRUE(scene.TakeChangedNodes().empty());

    w->Changed();
    w->Changed();
    b->SetMtl(nullptr);  // no change: the same material
    EXPECT_EQ(scene.TakeChangedNodes(), (std::vector<INode*>{a}));
    w->Changed();
    scene.DeleteNode(a);
    EXPECT_TRUE(scene.TakeChangedNodes().empty());
}

}  // namespace
