/*
 * Draws lines, triangles and shaded meshes at once through OpenGL, while markers and texts are
 * only collected at their projected pixel positions. DrawMesh syncs the mesh's buffers, then picks
 * a colour, a texture and a shader variant for each material group. Lines in front of the viewer
 * are also noted in pixels, and PaintOverlay keeps the texts clear of them. A frame runs from
 * BeginFrame through the draw calls to EndFrame, while textures and shaders stay cached until
 * ReleaseGL.
 */
#include "apps/studio/GLGraphicsWindow.h"

#include <QImage>
#include <QOpenGLTexture>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "apps/studio/PlaceApart.h"
#include "host/DiffuseLook.h"
#include "host/INode.h"
#include "host/Mesh.h"
#include "platform/Path.h"

namespace {

// Components outside 0 to 1 are clamped, so an overbright 1.5 shows as 1.0.
QColor ToQColor(const Point3& c) {
    return QColor::fromRgbF(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
                            std::clamp(c.z, 0.0f, 1.0f));
}

// The light that reaches every face, beside the three lights.
constexpr float kAmbient = 0.18f;
// Shader variants.
constexpr int kShadeColors = 1, kShadeTexture = 2;
// The selection's corner brackets, as a share of the box's edges.
constexpr float kBracket = 0.2f;

}  // namespace

// Each row goes into four consecutive floats, which OpenGL reads as a column. That turns the
// row-vector product v * M into OpenGL's M * v without an explicit transpose. The translation in
// row 3 lands in out[12] to out[14], followed by the 1 in out[15].
void ToGL(const Matrix3& m, float out[16]) {
    for (int r = 0; r < 4; ++r) {
        out[r * 4 + 0] = m.row[r].x;
        out[r * 4 + 1] = m.row[r].y;
        out[r * 4 + 2] = m.row[r].z;
        out[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

void GLGraphicsWindow::LoadTransform() {
    float m[16];
    // With row vectors the left factor applies first: object to world, then world to view. Callers
    // load this before glBegin, since OpenGL allows no matrix calls between glBegin and glEnd.
    ToGL(getTransform() * getProjection().viewTM, m);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadMatrixf(m);
}

void GLGraphicsWindow::DrawPolyline(int ct, const Point3* xyz, bool closed, const int* edgeVis) {
    LoadTransform();
    const Point3 c = getColor(LINE_COLOR);
    gl->glColor3f(c.x, c.y, c.z);
    gl->glBegin(GL_LINES);
    // Four points make four edges when closed, the last running from point 3 back to point 0
    // through the modulo below, and three edges when open.
    const int edges = closed ? ct : ct - 1;
    for (int i = 0; i < edges; ++i) {
        if (edgeVis && !edgeVis[i]) continue;
        const Point3& a = xyz[i];
        const Point3& b = xyz[(i + 1) % ct];
        gl->glVertex3f(a.x, a.y, a.z);
        gl->glVertex3f(b.x, b.y, b.z);
        NoteLine(a, b);
    }
    gl->glEnd();
}

// A line is kept only when both projected ends have a positive z. One that crosses that limit is
// dropped whole, not clipped.
void GLGraphicsWindow::NoteLine(const Point3& a, const Point3& b) {
    const Point3 sa = transPoint(a), sb = transPoint(b);
    if (sa.z > 0 && sb.z > 0) drawnLines.emplace_back(sa.x, sa.y, sb.x, sb.y);
}

// The empty text is what tells PaintOverlay to paint an X. The marker type is ignored, so all
// types look alike.
void GLGraphicsWindow::DrawMarker(const Point3& p, MarkerType) {
    const Point3 s = transPoint(p);
    if (s.z > 0) overlay.push_back({QPointF(s.x, s.y), ToQColor(getColor(LINE_COLOR)), QString()});
}

void GLGraphicsWindow::DrawText(const Point3& p, const wchar_t* text) {
    const Point3 s = transPoint(p);
    if (s.z > 0)
        overlay.push_back(
            {QPointF(s.x, s.y), ToQColor(getColor(TEXT_COLOR)), QString::fromWCharArray(text)});
}

// The glBegin here stays open until EndTriangles, so the transform and colour have to be set
// before it. The inTriangles flag makes DrawTriangle and EndTriangles do nothing outside such a
// pair.
void GLGraphicsWindow::BeginTriangles() {
    LoadTransform();
    const Point3 c = getColor(LINE_COLOR);
    gl->glColor3f(c.x, c.y, c.z);
    gl->glBegin(GL_TRIANGLES);
    inTriangles = true;
}

void GLGraphicsWindow::DrawTriangle(const Point3* xyz) {
    if (!inTriangles) return;
    for (int i = 0; i < 3; ++i) gl->glVertex3f(xyz[i].x, xyz[i].y, xyz[i].z);
}

void GLGraphicsWindow::EndTriangles() {
    if (!inTriangles) return;
    gl->glEnd();
    inTriangles = false;
}

// The texture is null both when the material names no file and when the file cannot be loaded.
// Either way the face shows the plain colour.
GLGraphicsWindow::Look GLGraphicsWindow::LookOf(Mtl* mtl, const Point3& wire) {
    const DiffuseLook diffuse = DiffuseLookOf(mtl, wire);
    return {diffuse.color, diffuse.textureFile.empty() ? nullptr : Texture(diffuse.textureFile)};
}

// A failed load is cached too, as a null pointer, so an unreadable file is not tried again at
// every frame.
QOpenGLTexture* GLGraphicsWindow::Texture(const std::wstring& file) {
    auto it = textures.find(file);
    if (it != textures.end()) return it->second.get();
    std::unique_ptr<QOpenGLTexture> texture;
    if (const std::optional<std::string> path = platform::ResolvePath(file)) {
        const QImage image(QString::fromStdString(*path));
        // QImage stores its top row first, while OpenGL's texture coordinates start at the bottom,
        // hence the flip.
        if (!image.isNull()) texture = std::make_unique<QOpenGLTexture>(image.mirrored());
    }
    return textures.emplace(file, std::move(texture)).first->second.get();
}

void GLGraphicsWindow::ReleaseGL() {
    textures.clear();
    buffers.clear();
    // This also resets the tried flag, so the programs are built again at their next use.
    for (Shader& shader : shaders) shader = {};
}

// The variant is a set of bits that also indexes the shaders: 0 is plain, 1 colours, 2 texture, 3
// both. A program is built at its first use. When linking fails the entry stays null but tried, so
// the build is not repeated and DrawMesh falls back to fixed-function drawing.
QOpenGLShaderProgram* GLGraphicsWindow::Shading(int variant) {
    Shader& shader = shaders[variant];
    if (shader.tried) return shader.program.get();
    shader.tried = true;
    // Only what the variant needs is interpolated: each varying costs set-up work per triangle.
    QByteArray defines = "#version 120\n";
    // The defines come after the version line, which GLSL wants ahead of all other code.
    if (variant & kShadeColors) defines += "#define COLORS\n";
    if (variant & kShadeTexture) defines += "#define TEXTURE\n";
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // A three-point light fixed to the camera (a key from the upper left, a dimmer fill from the
    // right, a rim from behind) on the mesh's smooth normals; both sides of a face are lit, as
    // open meshes show their inside. Where a face gives no normal, its own plane does.
    program->addShaderFromSourceCode(QOpenGLShader::Vertex, defines + R"(
        varying vec3 cameraPos;
        varying vec3 normal;
        #ifdef COLORS
        varying vec3 color;
        #endif
        #ifdef TEXTURE
        varying vec2 uv;
        #endif
        void main() {
            cameraPos = (gl_ModelViewMatrix * gl_Vertex).xyz;
            normal = gl_NormalMatrix * gl_Normal;
        #ifdef COLORS
            color = gl_Color.rgb;
        #endif
        #ifdef TEXTURE
            uv = gl_MultiTexCoord0.st;
        #endif
            gl_Position = ftransform();
        })");
    // The normal is turned towards the eye before lighting, which lights both sides of a face. A
    // normal pointing straight at the key light gives 0.18 + 0.72 = 0.90 before the fill and rim
    // are added. The colour is a varying or a uniform depending on COLORS, so DrawMesh sets the
    // uniform only without vertex colours.
    program->addShaderFromSourceCode(QOpenGLShader::Fragment, defines + R"(
        varying vec3 cameraPos;
        varying vec3 normal;
        uniform float ambient;
        #ifdef COLORS
        varying vec3 color;
        #else
        uniform vec3 color;
        #endif
        #ifdef TEXTURE
        varying vec2 uv;
        uniform sampler2D diffuse;
        #endif
        void main() {
            vec3 eye = normalize(-cameraPos);
            vec3 n = length(normal) > 1e-4 ? normalize(normal)
                                           : normalize(cross(dFdx(cameraPos), dFdy(cameraPos)));
            if (dot(n, eye) < 0.0) n = -n;
            const vec3 key = vec3(-0.45, 0.55, 0.70), fill = vec3(0.80, 0.05, 0.60),
                       rim = vec3(0.15, 0.45, -0.88);
            vec3 k = normalize(key);
            float light = ambient + 0.72 * max(dot(n, k), 0.0) +
                          0.28 * max(dot(n, normalize(fill)), 0.0) +
                          0.35 * pow(1.0 - max(dot(n, eye), 0.0), 2.0) * max(dot(n, normalize(rim)) + 0.6, 0.0);
            float shine = 0.18 * pow(max(dot(n, normalize(k + eye)), 0.0), 24.0);
            vec3 c = color;
        #ifdef TEXTURE
            c *= texture2D(diffuse, uv).rgb;
        #endif
            gl_FragColor = vec4(c * light + vec3(shine), 1.0);
        })");
    if (program->link()) shader.program = std::move(program);
    return shader.program.get();
}

// Creates the buffers at the mesh's first draw. Stamping the entry with the current frame is what
// saves it from EndFrame.
MeshBuffers& GLGraphicsWindow::BuffersOf(const Mesh& mesh) {
    Buffers& entry = buffers[&mesh];
    if (!entry.buffers) entry.buffers = std::make_unique<MeshBuffers>(gl);
    entry.frame = frame;
    return *entry.buffers;
}

void GLGraphicsWindow::EndFrame() {
    // A mesh not drawn this frame is gone or hidden: its buffers go with it.
    std::erase_if(buffers, [this](const auto& entry) { return entry.second.frame != frame; });
}

void GLGraphicsWindow::DrawMesh(const Mesh& mesh, int) {
    if (mesh.getNumFaces() == 0) return;
    LoadTransform();
    const Color wireColor = Color::FromRGB(current ? current->GetWireColor() : 0x00808080);
    const Point3 wire(wireColor.r, wireColor.g, wireColor.b);
    MeshBuffers::Look want;
    // Vertex colours need the node's mode switched on and one colour face for each mesh face. On a
    // mismatch the material's colour is used.
    want.colors = current && current->GetCVertMode() && mesh.mapSupport(VERTEX_COLOR_CHANNEL) &&
                  mesh.getNumMapFaces(VERTEX_COLOR_CHANNEL) == mesh.getNumFaces();
    want.material = getMaterial();
    want.subMaterials = want.material ? want.material->NumSubMtls() : 0;
    // Coordinates only where a face shows a texture, which vertex colours replace.
    if (!want.colors && mesh.mapSupport(1) && mesh.getNumMapFaces(1) == mesh.getNumFaces()) {
        // Without sub-materials the loop runs once, for the material itself. It stops at the first
        // texture found, as one is enough to need the coordinates.
        const int n = want.subMaterials;
        for (int m = 0; m < std::max(n, 1) && !want.uvs; ++m)
            want.uvs = LookOf(n > 0 ? want.material->GetSubMtl(m) : want.material, wire).texture;
    }
    MeshBuffers& meshBuffers = BuffersOf(mesh);
    lastUpload = meshBuffers.Sync(mesh, want);

    // The selection: the faces take on a light tint of the wire colour, which keeps their
    // shading, and brackets mark the corners of the mesh's box (the icon keeps pure white).
    const bool selected = current && current->Selected();
    // Halfway between the wire colour and white: a red wire (1, 0, 0) gives (1, 0.5, 0.5).
    const Point3 tint(0.5f + 0.5f * wire.x, 0.5f + 0.5f * wire.y, 0.5f + 0.5f * wire.z);

    gl->glEnable(GL_DEPTH_TEST);
    // Pushes the faces slightly back in depth, so that lines drawn along their edges are not
    // hidden by them.
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    gl->glPolygonOffset(1.0f, 1.0f);
    meshBuffers.Bind(want.colors, want.uvs);
    for (const MeshBuffers::Group& group : meshBuffers.Groups()) {
        const Look look = LookOf(group.material, wire);
        QOpenGLTexture* texture = want.uvs ? look.texture : nullptr;
        // White leaves the texture's own colours unchanged, since the two are multiplied.
        Point3 c = texture ? Point3(1, 1, 1) : look.color;
        if (selected) c = (c + tint) * 0.5f;
        QOpenGLShaderProgram* program =
            Shading((want.colors ? kShadeColors : 0) | (texture ? kShadeTexture : 0));
        if (program) {
            program->bind();
            program->setUniformValue("ambient", kAmbient);
            if (!want.colors) program->setUniformValue("color", c.x, c.y, c.z);
            if (texture) program->setUniformValue("diffuse", 0);
        }
        if (texture) {
            gl->glEnable(GL_TEXTURE_2D);
            texture->bind();
        }
        // Serves the fixed-function path when there is no program. The shader without COLORS reads
        // its uniform instead.
        gl->glColor3f(c.x, c.y, c.z);
        meshBuffers.DrawGroup(group);
        if (texture) {
            texture->release();
            gl->glDisable(GL_TEXTURE_2D);
        }
        if (program) program->release();
    }
    gl->glDisable(GL_POLYGON_OFFSET_FILL);

    meshBuffers.Unbind();
    // The brackets use immediate mode and rely on the transform loaded at the start of this
    // method, so they come once the buffers are unbound.
    if (selected) DrawBrackets(mesh.getBoundingBox(), tint);
}

// The three bits of i choose the corner: i = 5 is maximum x, minimum y, maximum z. An edge 10 long
// gets a stroke of 2 from each end, with 6 left open between them.
void GLGraphicsWindow::DrawBrackets(const Box3& box, const Point3& color) {
    const Point3 size = box.pmax - box.pmin;
    gl->glColor3f(color.x, color.y, color.z);
    gl->glBegin(GL_LINES);
    for (int i = 0; i < 8; ++i) {
        const Point3 corner(i & 1 ? box.pmax.x : box.pmin.x, i & 2 ? box.pmax.y : box.pmin.y,
                            i & 4 ? box.pmax.z : box.pmin.z);
        // Along each axis, towards the box's inside.
        const Point3 inward[3] = {Point3(i & 1 ? -size.x : size.x, 0, 0),
                                  Point3(0, i & 2 ? -size.y : size.y, 0),
                                  Point3(0, 0, i & 4 ? -size.z : size.z)};
        for (const Point3& along : inward) {
            const Point3 end = corner + along * kBracket;
            gl->glVertex3f(corner.x, corner.y, corner.z);
            gl->glVertex3f(end.x, end.y, end.z);
            NoteLine(corner, end);
        }
    }
    gl->glEnd();
}

void GLGraphicsWindow::PaintOverlay(QPainter& painter) const {
    constexpr double kMarker = 3.0;
    const QFontMetricsF metrics(painter.font());
    // A text hangs below its anchor: its top, not its baseline, is at the anchor.
    const QPointF hang(0, metrics.ascent());
    // One box for each text, in overlay order. The counter in the painting loop below depends on
    // that order and skips the markers.
    std::vector<QRectF> boxes;
    for (const Overlay& item : overlay)
        if (!item.text.isEmpty())
            boxes.push_back(metrics.boundingRect(item.text).translated(item.at + hang));
    std::vector<QLineF> lines = drawnLines;
    for (const Overlay& item : overlay)
        if (item.text.isEmpty()) {
            // The strokes of each X join the lines, so that texts keep clear of markers as well.
            lines.emplace_back(item.at + QPointF(-kMarker, -kMarker),
                               item.at + QPointF(kMarker, kMarker));
            lines.emplace_back(item.at + QPointF(-kMarker, kMarker),
                               item.at + QPointF(kMarker, -kMarker));
        }
    const std::vector<QRectF> placed = PlaceApart(boxes, lines);
    size_t text = 0;
    for (const Overlay& item : overlay) {
        painter.setPen(item.color);
        if (item.text.isEmpty()) {
            painter.drawLine(item.at + QPointF(-kMarker, -kMarker),
                             item.at + QPointF(kMarker, kMarker));
            painter.drawLine(item.at + QPointF(-kMarker, kMarker),
                             item.at + QPointF(kMarker, -kMarker));
            continue;
        }
        // Only the shift from the wanted box to the placed one is applied to the baseline: a box
        // moved 12 pixels down moves its text 12 pixels down.
        const QPointF at = item.at + hang + (placed[text].topLeft() - boxes[text].topLeft());
        ++text;
        // A dark shadow keeps the text readable over any shading.
        painter.setPen(QColor(0, 0, 0, 160));
        painter.drawText(at + QPointF(1, 1), item.text);
        painter.setPen(item.color);
        painter.drawText(at, item.text);
    }
}
