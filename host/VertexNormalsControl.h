#pragma once
// A small host utility class whose constructor plug-in libraries export.
#include <vector>

class VertexNormalsCallback {
public:
    virtual ~VertexNormalsCallback() = default;
};

class __attribute__((visibility("default"))) VertexNormalsControl {
public:
    VertexNormalsControl();
    int mode;
    std::vector<VertexNormalsCallback*> callbacks;
};
