#pragma once
// A Korvane whose mesh source is a table of meshes, counting what the build asks for.
#include <map>

#include "host/Interface.h"
#include "object/Korvane.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"

class CountingKorvane : public Korvane {
public:
    CountingKorvane() : Korvane(false) {}

    Mesh* AcquireMesh(int index, MaterialSet& set, bool& callerOwns) override {
        ++acquisitions;
        callerOwns = false;
        auto it = meshes.find(index);
        return it != meshes.end() ? &it->second : nullptr;
    }
    void BuildMesh(TimeValue t) override {
        ++builds;
        Korvane::BuildMesh(t);
    }

    std::map<int, Mesh> meshes;
    int acquisitions = 0;
    int builds = 0;
};

// A mesh of n vertices at (i, i, i), no faces.
inline Mesh PointMesh(int n, float offset = 0.0f) {
    Mesh m;
    m.setNumVerts(n);
    for (int i = 0; i < n; ++i) m.verts[i] = Point3(i + offset, i + offset, i + offset);
    return m;
}

// Every test starts from an empty scene at time 0 with strings available.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int instance = 0;
        SetResourceInstance(&instance);
        GetCOREInterface()->SetTime(0, false);
    }
    void TearDown() override { GetCOREInterface()->GetScene().Reset(); }
};
