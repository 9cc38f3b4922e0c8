#pragma once
// The studio's graphics window: lines, triangles and shaded meshes in OpenGL, markers and texts
// collected and painted over the frame afterwards. The viewport sets the node being drawn, from
// which the mesh takes its wire colour and vertex-colour mode. Meshes are drawn from buffer
// objects kept per mesh between frames (see MeshBuffers).
#include <QColor>
#include <QLineF>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPointF>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/studio/MeshBuffers.h"
#include "host/GraphicsWindow.h"

class INode;
class Mtl;
class QPainter;

// A row-vector transform as OpenGL's column-major matrix.
void ToGL(const Matrix3& m, float out[16]);

class GLGraphicsWindow : public GraphicsWindow {
public:
    void SetFunctions(QOpenGLFunctions_2_1* functions) { gl = functions; }
    void SetNode(INode* node) { current = node; }
    // A new frame forgets the markers, texts and lines of the last one; its end frees the buffers
    // of the meshes it did not draw.
    void BeginFrame() {
        overlay.clear();
        drawnLines.clear();
        ++frame;
    }
    void EndFrame();
    // Paints the markers and texts of the last frame.
    void PaintOverlay(QPainter& painter) const;
    // Frees the textures, buffers and shaders (with the context current).
    void ReleaseGL();
    // What the last mesh drawn uploaded.
    MeshBuffers::Upload LastUpload() const { return lastUpload; }

protected:
    void DrawPolyline(int ct, const Point3* xyz, bool closed, const int* edgeVis) override;
    void DrawMarker(const Point3& p, MarkerType type) override;
    void DrawText(const Point3& p, const wchar_t* s) override;
    void DrawTriangle(const Point3* xyz) override;
    void DrawMesh(const Mesh& mesh, int compFlags) override;
    void BeginTriangles() override;
    void EndTriangles() override;

private:
    // What a face shows: a colour, and the diffuse texture when its material displays one.
    struct Look {
        Point3 color;
        QOpenGLTexture* texture;
    };
    Look LookOf(Mtl* mtl, const Point3& wire);
    // The texture of an image file, loaded once; none when it cannot be read.
    QOpenGLTexture* Texture(const std::wstring& file);
    void LoadTransform();
    // The faces' shading program of a variant (vertex colours, texture); none where the context
    // offers no shaders.
    QOpenGLShaderProgram* Shading(int variant);
    MeshBuffers& BuffersOf(const Mesh& mesh);
    // Short lines from each corner of a box in object space along its edges.
    void DrawBrackets(const Box3& box, const Point3& color);
    // Keeps a line in object space, projected, among the frame's drawn lines.
    void NoteLine(const Point3& a, const Point3& b);
    struct Overlay {
        QPointF at;
        QColor color;
        QString text;  // empty: an X marker
    };
    QOpenGLFunctions_2_1* gl = nullptr;
    INode* current = nullptr;
    std::vector<Overlay> overlay;
    // The lines drawn this frame, in pixels, for the texts to keep clear of.
    std::vector<QLineF> drawnLines;
    bool inTriangles = false;
    std::map<std::wstring, std::unique_ptr<QOpenGLTexture>> textures;
    struct Buffers {
        std::unique_ptr<MeshBuffers> buffers;
        int frame = 0;  // the last frame that drew the mesh
    };
    std::unordered_map<const Mesh*, Buffers> buffers;
    int frame = 0;
    MeshBuffers::Upload lastUpload = MeshBuffers::Upload::None;
    struct Shader {
        std::unique_ptr<QOpenGLShaderProgram> program;
        bool tried = false;
    };
    Shader shaders[4];
};
