// The host's creation protocol with a creation callback the test controls.
#include <gtest/gtest.h>

#include <vector>

#include "host/ClassDesc.h"
#include "host/Interface.h"
#include "host/ObjectCreation.h"
#include "host/ViewExp.h"

namespace {

// Answers each click with the next result of its script; records what it was given.
class ScriptedCallBack : public CreateMouseCallBack {
public:
    // Sets the same position on every call, so a test can tell whether the matrix reached the
    // node. When results runs out the answer is CREATE_CONTINUE, so an empty list asks for clicks
    // without end.
    int proc(ViewExp*, int msg, int point, int, IPoint2, Matrix3& mat) override {
        messages.push_back(msg);
        points.push_back(point);
        mat.SetTrans(Point3(1, 2, 3));
        return next < results.size() ? results[next++] : CREATE_CONTINUE;
    }
    std::vector<int> results;
    std::vector<int> messages, points;
    size_t next = 0;
};

class PlacedObject : public GeomObject {
public:
    // The object does not own the callback, which must outlive its use during the creation.
    explicit PlacedObject(CreateMouseCallBack* cb) : callback(cb) {}
    CreateMouseCallBack* GetCreateMouseCallBack() override { return callback; }
    CreateMouseCallBack* callback;
};

class PlacedClass : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    // The pointer travels as void*, so the receiver must cast it back to Animatable*, the type
    // named here. A plain PlacedObject* could carry another address if that base does not come
    // first.
    void* Create(bool) override { return static_cast<Animatable*>(new PlacedObject(callback)); }
    const wchar_t* ClassName() override { return L"Placed Object"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
    const wchar_t* Category() override { return L"Tests"; }
    const wchar_t* InternalName() override { return L"Placed"; }
    // Read when Create runs, so it must be set before StartObjectCreation. Left null, it gives an
    // object without a callback.
    CreateMouseCallBack* callback = nullptr;
};

// Clicks given points, then gives up.
class Clicks : public ICreationClickSource {
public:
    explicit Clicks(int n) : left(n) {}
    bool NextClick(CreationClick& click) override {
        // Counts down on each call: Clicks(2) gives two clicks, and the third call returns false.
        if (left-- <= 0) return false;
        click = {&view, MOUSE_POINT, IPoint2(5, 5), 0};
        return true;
    }
    int left;
    ViewExp view;
};

class ObjectCreation : public ::testing::Test {
protected:
    void TearDown() override {
        // The click source and the scene are shared by the whole process. Without this reset, a
        // later test would get the old clicks, find extra nodes and see other numbers in node
        // names.
        SetCreationClickSource(nullptr);
        GetCOREInterface()->GetScene().Reset();
    }
    Scene& scene = GetCOREInterface()->GetScene();
};

TEST_F(ObjectCreation, StopKeepsTheNodeWhereTheCallbackPutIt) {
    ScriptedCallBack callback;
    callback.results = {CREATE_CONTINUE, CREATE_STOP};
    PlacedClass cd;
    cd.callback = &callback;
    SetCreationClickSource(std::make_unique<Clicks>(5));
    INode* node = StartObjectCreation(&cd);
    ASSERT_NE(node, nullptr);
    // The node's name is built from InternalName, not from ClassName, which is "Placed Object".
    EXPECT_EQ(node->GetName(), L"Placed001");
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    // The first click is point 0 and the second point 1; CREATE_STOP then ends the creation with
    // three of the five clicks unused.
    EXPECT_EQ(callback.points, (std::vector<int>{0, 1}));
    EXPECT_EQ(scene.AllNodes().size(), 1u);
}

TEST_F(ObjectCreation, AbortRemovesTheNode) {
    ScriptedCallBack callback;
    callback.results = {CREATE_ABORT};
    PlacedClass cd;
    cd.callback = &callback;
    EXPECT_EQ(StartObjectCreation(&cd), nullptr);  // the command line's one click at the origin
    EXPECT_EQ(callback.messages, (std::vector<int>{MOUSE_POINT}));
    EXPECT_TRUE(scene.AllNodes().empty());
}

TEST_F(ObjectCreation, ClicksRunningOutAbortTheCreation) {
    ScriptedCallBack callback;  // wants clicks for ever
    PlacedClass cd;
    cd.callback = &callback;
    SetCreationClickSource(std::make_unique<Clicks>(2));
    EXPECT_EQ(StartObjectCreation(&cd), nullptr);
    // Both clicks are answered with CREATE_CONTINUE. When the source has no third one, the
    // callback is told with MOUSE_ABORT before the node goes.
    EXPECT_EQ(callback.messages, (std::vector<int>{MOUSE_POINT, MOUSE_POINT, MOUSE_ABORT}));
    EXPECT_TRUE(scene.AllNodes().empty());
}

TEST_F(ObjectCreation, AnObjectWithoutCallbackIsNotCreated) {
    PlacedClass cd;
    EXPECT_EQ(StartObjectCreation(&cd), nullptr);
    EXPECT_EQ(StartObjectCreation(nullptr), nullptr);
    EXPECT_TRUE(scene.AllNodes().empty());
}

}  // namespace
