/*
 * Lets drawing code run without a display and keeps its output for a test to inspect. Each draw
 * override turns its call into one record, stamped with the current line and text colours, and
 * appends it to a shared list, so the list keeps drawing order. The view struct ties such a window
 * to a fixed projection.
 */
#pragma once
// A graphics window that records what is drawn, with the colours in effect, and a viewport with
// a camera looking down at the XY plane: 1 world unit per pixel, the origin at pixel (100, 100).
#include <string>
#include <vector>

#include "host/GraphicsWindow.h"
#include "host/Mesh.h"
#include "host/ViewExp.h"

struct Primitive {
    enum Kind { Polyline, Marker, Text, Triangle, MeshDraw } kind = Polyline;
    std::vector<Point3> points;
    std::vector<int> edgeVis;
    bool closed = false;
    MarkerType marker = POINT_MRKR;
    std::wstring text;
    Point3 lineColor, textColor;
};

class RecordingGraphicsWindow : public GraphicsWindow {
public:
    std::vector<Primitive> drawn;

    // Returns copies in drawing order, which later drawing doesn't change.
    std::vector<Primitive> Of(Primitive::Kind kind) const {
        std::vector<Primitive> out;
        for (const Primitive& p : drawn)
            if (p.kind == kind) out.push_back(p);
        return out;
    }

protected:
    void DrawPolyline(int ct, const Point3* xyz, bool closed, const int* edgeVis) override {
        Primitive p = Make(Primitive::Polyline);
        p.points.assign(xyz, xyz + ct);
        // A closed line has an edge back to its start: 4 points give 4 flags when closed and 3
        // when open. Without flags the list stays empty.
        if (edgeVis) p.edgeVis.assign(edgeVis, edgeVis + (closed ? ct : ct - 1));
        p.closed = closed;
        drawn.push_back(p);
    }
    void DrawMarker(const Point3& at, MarkerType type) override {
        Primitive p = Make(Primitive::Marker);
        p.points = {at};
        p.marker = type;
        drawn.push_back(p);
    }
    void DrawText(const Point3& at, const wchar_t* s) override {
        Primitive p = Make(Primitive::Text);
        p.points = {at};
        p.text = s;
        drawn.push_back(p);
    }
    void DrawTriangle(const Point3* xyz) override {
        Primitive p = Make(Primitive::Triangle);
        p.points.assign(xyz, xyz + 3);
        drawn.push_back(p);
    }
    // Only the vertex positions are kept, not the faces.
    void DrawMesh(const Mesh& mesh, int) override {
        Primitive p = Make(Primitive::MeshDraw);
        p.points.assign(mesh.verts.begin(), mesh.verts.end());
        drawn.push_back(p);
    }

private:
    // Colours are copied at the time of the draw call, so a later colour change leaves earlier
    // records alone.
    Primitive Make(Primitive::Kind kind) const {
        Primitive p;
        p.kind = kind;
        p.lineColor = getColor(LINE_COLOR);
        p.textColor = getColor(TEXT_COLOR);
        return p;
    }
};

// An orthographic top view 200 x 200 pixels wide, 200 world units across.
inline ViewProjection TopView() {
    ViewProjection p;
    p.viewTM = Matrix3::Translation(Point3(0, 0, -100));
    p.perspective = false;
    p.orthoWidth = 200.0f;
    p.width = 200;
    p.height = 200;
    return p;
}

struct RecordingView {
    // Declared before view, which is given its address, so the window is destroyed after the view.
    RecordingGraphicsWindow gw;
    ViewExp view;
    RecordingView() {
        view.SetProjection(TopView());
        view.SetGW(&gw);
    }
};
