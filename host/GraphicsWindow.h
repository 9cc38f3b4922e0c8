#pragma once
// The legacy graphics window objects draw through: a transform into world space, line, fill and
// text colours, render limits, polylines, markers, text and triangles. In pick mode nothing is
// drawn: each primitive is projected and tested against the hit region, and a hit sets the hit
// code. Each program (and each test) supplies the drawing; this class keeps the state and picks.
// Main thread only.
#include <cstdint>

#include "host/HitRegion.h"
#include "host/Matrix3.h"
#include "host/ViewProjection.h"

class Mesh;
class Mtl;

using DWORD = uint32_t;

// Render limits.
constexpr DWORD GW_WIREFRAME = 0x1, GW_ILLUM = 0x2, GW_TEXTURE = 0x10, GW_Z_BUFFER = 0x20,
                GW_PICK = 0x200;

enum ColorType { LINE_COLOR, FILL_COLOR, TEXT_COLOR, CLEAR_COLOR };

enum MarkerType { POINT_MRKR, HOLLOW_BOX_MRKR, PLUS_SIGN_MRKR, ASTERISK_MRKR, X_MRKR, CIRCLE_MRKR };

// A text hangs below and to the right of its anchor, so that a label placed under a point stays
// clear of what is drawn at and above it; its box, in pixels, is about this size.
constexpr float kTextCharWidth = 7.0f, kTextHeight = 12.0f;

// Mesh components for drawMesh.
constexpr int COMP_ALL = 0xff;

class GraphicsWindow {
public:
    virtual ~GraphicsWindow() = default;

    // Object space to world space of what follows.
    void setTransform(const Matrix3& m) { transform = m; }
    const Matrix3& getTransform() const { return transform; }
    // The viewport's camera, set by the view.
    void setProjection(const ViewProjection& p) { projection = p; }
    const ViewProjection& getProjection() const { return projection; }
    // Screen position (pixels) and depth of a point in object space.
    Point3 transPoint(const Point3& local) const;
    // transPoint of n points into screen (the caller's, n long; may be local).
    void transPoints(int n, const Point3* local, Point3* screen) const;

    void setColor(ColorType type, float r, float g, float b) { colors[type] = {r, g, b}; }
    void setColor(ColorType type, const Point3& c) { colors[type] = c; }
    Point3 getColor(ColorType type) const { return colors[type]; }

    DWORD getRndLimits() const { return rndLimits; }
    void setRndLimits(DWORD limits) { rndLimits = limits; }

    // The material of the meshes that follow (may be none) and how many sub-materials it has.
    void setMaterial(Mtl* mtl, int numMaterials) {
        material = mtl;
        materialCount = numMaterials;
    }
    Mtl* getMaterial() const { return material; }

    // Pick mode: the region stays the caller's and must live until the next setHitRegion.
    void setHitRegion(const HitRegion* hr) { hitRegion = hr; }
    const HitRegion* getHitRegion() const { return hitRegion; }
    void clearHitCode() { hitCode = 0; }
    bool checkHitCode() const { return hitCode != 0; }
    DWORD getHitCode() const { return hitCode; }
    void setHitCode(DWORD code) { hitCode = code; }

    // edgeVis, when given, holds one flag per edge (ct - 1 edges, ct when closed); 0 hides it.
    void polyline(int ct, const Point3* xyz, const Point3* rgb, bool closed, const int* edgeVis);
    void marker(const Point3* xyz, MarkerType type);
    void text(const Point3* xyz, const wchar_t* s);
    void startTriangles();
    void triangle(const Point3* xyz, const Point3* rgb);
    void endTriangles();
    // Shades a mesh with the current material (never in pick mode: Mesh selection picks meshes).
    void drawMesh(const Mesh& mesh, int compFlags);

protected:
    // Drawing, in object space under getTransform(), in the current colours.
    virtual void DrawPolyline(int ct, const Point3* xyz, bool closed, const int* edgeVis) = 0;
    virtual void DrawMarker(const Point3& p, MarkerType type) = 0;
    virtual void DrawText(const Point3& p, const wchar_t* s) = 0;
    virtual void DrawTriangle(const Point3* xyz) = 0;
    virtual void DrawMesh(const Mesh& mesh, int compFlags) = 0;
    virtual void BeginTriangles() {}
    virtual void EndTriangles() {}

private:
    bool Picking() const { return (rndLimits & GW_PICK) && hitRegion; }
    void Hit() { hitCode = 1; }

    Matrix3 transform;
    ViewProjection projection;
    Point3 colors[4] = {{1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0, 0, 0}};
    DWORD rndLimits = GW_ILLUM | GW_Z_BUFFER | GW_TEXTURE;
    Mtl* material = nullptr;
    int materialCount = 1;
    const HitRegion* hitRegion = nullptr;
    DWORD hitCode = 0;
};
