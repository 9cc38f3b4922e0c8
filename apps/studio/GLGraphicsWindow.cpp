#include "apps/studio/GLGraphicsWindow.h"

#include <QImage>
#include <QOpenGLTexture>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ranges>

#include "host/BitmapTex.h"
#include "host/INode.h"
#include "host/Mesh.h"
#include "host/PhysicalMaterial.h"
#include "platform/Path.h"

namespace {

QColor ToQColor(const Point3& c) {
    return QColor::fromRgbF(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
                            std::clamp(c.z, 0.0f, 1.0f));
}

// A headlight: faces towards the camera are bright, faces seen edge-on dark.
constexpr float kAmbient = 0.25f;

// The sub-material a face shows: a multi-material picks by the face's material id.
Mtl* FaceMaterial(Mtl* mtl, MtlID id) {
    if (!mtl || mtl->NumSubMtls() == 0) return mtl;
    return mtl->GetSubMtl(id % mtl->NumSubMtls());
}

}  // namespace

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
    ToGL(getTransform() * getProjection().viewTM, m);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadMatrixf(m);
}

void GLGraphicsWindow::DrawPolyline(int ct, const Point3* xyz, bool closed, const int* edgeVis) {
    LoadTransform();
    const Point3 c = getColor(LINE_COLOR);
    gl->glColor3f(c.x, c.y, c.z);
    gl->glBegin(GL_LINES);
    const int edges = closed ? ct : ct - 1;
    for (int i = 0; i < edges; ++i) {
        if (edgeVis && !edgeVis[i]) continue;
        const Point3& a = xyz[i];
        const Point3& b = xyz[(i + 1) % ct];
        gl->glVertex3f(a.x, a.y, a.z);
        gl->glVertex3f(b.x, b.y, b.z);
    }
    gl->glEnd();
}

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

GLGraphicsWindow::Look GLGraphicsWindow::LookOf(Mtl* mtl, const Point3& wire) {
    Look look{wire, nullptr};
    if (!mtl || mtl->ClassID() != PHYSICAL_MATERIAL_CLASS_ID || !mtl->GetParamBlock(0)) return look;
    IParamBlock2* block = mtl->GetParamBlock(0);
    const Color base = block->GetColor(kPhysBaseColor);
    look.color = Point3(base.r, base.g, base.b);
    Texmap* map = block->GetTexmap(kPhysBaseColorMap);
    if (map && map->ClassID() == BITMAP_TEXTURE_CLASS_ID &&
        mtl->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED))
        look.texture = Texture(static_cast<BitmapTex*>(map)->GetMapName());
    return look;
}

QOpenGLTexture* GLGraphicsWindow::Texture(const std::wstring& file) {
    auto it = textures.find(file);
    if (it != textures.end()) return it->second.get();
    std::unique_ptr<QOpenGLTexture> texture;
    if (const std::optional<std::string> path = platform::ResolvePath(file)) {
        const QImage image(QString::fromStdString(*path));
        if (!image.isNull()) texture = std::make_unique<QOpenGLTexture>(image.mirrored());
    }
    return textures.emplace(file, std::move(texture)).first->second.get();
}

void GLGraphicsWindow::ReleaseTextures() {
    textures.clear();
}

void GLGraphicsWindow::DrawMesh(const Mesh& mesh, int) {
    if (mesh.getNumFaces() == 0) return;
    LoadTransform();
    const Color wireColor = Color::FromRGB(current ? current->GetWireColor() : 0x00808080);
    const Point3 wire(wireColor.r, wireColor.g, wireColor.b);
    const bool vertexColors = current && current->GetCVertMode() &&
                              mesh.mapSupport(VERTEX_COLOR_CHANNEL) &&
                              mesh.getNumMapFaces(VERTEX_COLOR_CHANNEL) == mesh.getNumFaces();
    const VertColor* colors = vertexColors ? mesh.mapVerts(VERTEX_COLOR_CHANNEL) : nullptr;
    const TVFace* colorFaces = vertexColors ? mesh.mapFaces(VERTEX_COLOR_CHANNEL) : nullptr;
    const int numColors = vertexColors ? mesh.getNumMapVerts(VERTEX_COLOR_CHANNEL) : 0;
    const bool uvs = mesh.mapSupport(1) && mesh.getNumMapFaces(1) == mesh.getNumFaces();
    const UVVert* uvVerts = uvs ? mesh.mapVerts(1) : nullptr;
    const TVFace* uvFaces = uvs ? mesh.mapFaces(1) : nullptr;
    const int numUVs = uvs ? mesh.getNumMapVerts(1) : 0;
    // The camera's view direction in object space, for the headlight.
    const Matrix3 objectToCamera = getTransform() * getProjection().viewTM;
    const int numVerts = mesh.getNumVerts();

    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    gl->glPolygonOffset(1.0f, 1.0f);
    // The faces of the given indices with the look of material, in one pass.
    const auto drawFaces = [&](Mtl* material, const auto& faces) {
        const Look look = LookOf(material, wire);
        QOpenGLTexture* texture = uvs && !vertexColors ? look.texture : nullptr;
        if (texture) {
            gl->glEnable(GL_TEXTURE_2D);
            texture->bind();
            gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        gl->glBegin(GL_TRIANGLES);
        for (int f : faces) {
            const Face& face = mesh.faces[f];
            if (face.v[0] >= DWORD(numVerts) || face.v[1] >= DWORD(numVerts) ||
                face.v[2] >= DWORD(numVerts))
                continue;
            const Point3& a = mesh.verts[face.v[0]];
            const Point3& b = mesh.verts[face.v[1]];
            const Point3& c = mesh.verts[face.v[2]];
            const Point3 n = objectToCamera.VectorTransform(CrossProd(b - a, c - a)).Normalize();
            const float light = kAmbient + (1.0f - kAmbient) * std::fabs(n.z);
            for (int corner = 0; corner < 3; ++corner) {
                Point3 color = texture ? Point3(1, 1, 1) : look.color;
                if (colorFaces) {
                    const DWORD ci = colorFaces[f].t[corner];
                    if (ci < DWORD(numColors)) color = colors[ci];
                }
                if (texture) {
                    const DWORD ti = uvFaces[f].t[corner];
                    if (ti < DWORD(numUVs)) gl->glTexCoord2f(uvVerts[ti].x, uvVerts[ti].y);
                }
                gl->glColor3f(color.x * light, color.y * light, color.z * light);
                const Point3& p = mesh.verts[face.v[corner]];
                gl->glVertex3f(p.x, p.y, p.z);
            }
        }
        gl->glEnd();
        if (texture) {
            texture->release();
            gl->glDisable(GL_TEXTURE_2D);
        }
    };
    Mtl* const mtl = getMaterial();
    if (!mtl || mtl->NumSubMtls() == 0) {
        // Every face shows the one material: no grouping to build on each paint.
        drawFaces(mtl, std::views::iota(0, mesh.getNumFaces()));
    } else {
        std::map<Mtl*, std::vector<int>> groups;
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            groups[FaceMaterial(mtl, mesh.faces[f].getMatID())].push_back(f);
        for (const auto& [material, faces] : groups) drawFaces(material, faces);
    }
    gl->glDisable(GL_POLYGON_OFFSET_FILL);

    const Point3 tint(0.5f + 0.5f * wire.x, 0.5f + 0.5f * wire.y, 0.5f + 0.5f * wire.z);
    if (current && current->Selected()) {
        // A light tint of the wire colour: the icon keeps pure white for itself.
        gl->glColor3f(tint.x, tint.y, tint.z);
        gl->glBegin(GL_LINES);
        for (const Face& face : mesh.faces) {
            if (face.v[0] >= DWORD(numVerts) || face.v[1] >= DWORD(numVerts) ||
                face.v[2] >= DWORD(numVerts))
                continue;
            for (int e = 0; e < 3; ++e) {
                const Point3& p = mesh.verts[face.v[e]];
                const Point3& q = mesh.verts[face.v[(e + 1) % 3]];
                gl->glVertex3f(p.x, p.y, p.z);
                gl->glVertex3f(q.x, q.y, q.z);
            }
        }
        gl->glEnd();
    }
}

void GLGraphicsWindow::PaintOverlay(QPainter& painter) const {
    constexpr double kMarker = 3.0;
    for (const Overlay& item : overlay) {
        painter.setPen(item.color);
        if (item.text.isEmpty()) {
            painter.drawLine(item.at + QPointF(-kMarker, -kMarker),
                             item.at + QPointF(kMarker, kMarker));
            painter.drawLine(item.at + QPointF(-kMarker, kMarker),
                             item.at + QPointF(kMarker, -kMarker));
        } else {
            // A dark shadow keeps the text readable over any shading.
            painter.setPen(QColor(0, 0, 0, 160));
            painter.drawText(item.at + QPointF(1, 1), item.text);
            painter.setPen(item.color);
            painter.drawText(item.at, item.text);
        }
    }
}
