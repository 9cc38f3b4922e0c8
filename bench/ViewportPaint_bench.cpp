// The studio's viewport on an offscreen OpenGL surface: a paint of a 2 M-triangle mesh from the
// graphics window's buffer objects against the immediate-mode path the studio had before them
// (every vertex sent with glVertex on every paint), and a frame change of a cached 2 M-triangle
// sequence (build, upload, paint) against the build alone. Needs an X server with OpenGL: without
// one it runs itself again under xvfb-run.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/studio/GLGraphicsWindow.h"
#include "bench/TargetReport.h"
#include "host/Interface.h"
#include "object/Korvane.h"
#include "resources/ResourceStrings.h"
#include "tests/support/KorvaneTestAccess.h"

namespace {

constexpr int kGrid = 1001;  // vertices a side: 2 M triangles
constexpr int kFiles = 4;
constexpr int kWidth = 960, kHeight = 560;

// A wavy grid with texture coordinates indexed like its faces, as the OBJ importer delivers one.
Mesh* MakeGrid(float phase) {
    auto* m = new Mesh();
    const int verts = kGrid * kGrid, faces = 2 * (kGrid - 1) * (kGrid - 1);
    m->setNumVerts(verts);
    m->setNumFaces(faces);
    m->setMapSupport(1, true);
    m->setNumMapVerts(1, verts);
    m->setNumMapFaces(1, faces);
    tbb::parallel_for(0, verts, [&](int i) {
        const int x = i % kGrid, y = i / kGrid;
        m->verts[i] = Point3(x * 0.1f, y * 0.1f, 2.0f * std::sin(x * 0.05f + phase));
        m->mapVerts(1)[i] = Point3(x / float(kGrid - 1), y / float(kGrid - 1), 0);
    });
    tbb::parallel_for(0, kGrid - 1, [&](int y) {
        for (int x = 0; x + 1 < kGrid; ++x) {
            const DWORD a = DWORD(y * kGrid + x), b = a + 1, c = a + kGrid, d = c + 1;
            const int f = 2 * (y * (kGrid - 1) + x);
            m->faces[f].setVerts(a, b, d);
            m->faces[f + 1].setVerts(a, d, c);
            m->mapFaces(1)[f].setTVerts(a, b, d);
            m->mapFaces(1)[f + 1].setTVerts(a, d, c);
        }
    });
    return m;
}

// An offscreen surface with a framebuffer of the viewport's size, and the graphics window
// looking at the grid from above and aside, as the viewport's camera does.
struct Viewport {
    Viewport() {
        QSurfaceFormat format;
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        context.setFormat(format);
        context.create();
        surface.setFormat(context.format());
        surface.create();
        context.makeCurrent(&surface);
        gl = context.versionFunctions<QOpenGLFunctions_2_1>();
        gl->initializeOpenGLFunctions();
        QOpenGLFramebufferObjectFormat fboFormat;
        fboFormat.setAttachment(QOpenGLFramebufferObject::Depth);
        fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight, fboFormat);
        fbo->bind();
        gw.SetFunctions(gl);

        ViewProjection p;
        const Point3 target(50, 50, 0), back = Point3(-0.5f, -0.6f, 0.62f).Normalize();
        const Point3 right = CrossProd(Point3(0, 0, 1), back).Normalize(),
                     up = CrossProd(back, right);
        Matrix3 cameraToWorld;
        cameraToWorld.SetRow(0, right);
        cameraToWorld.SetRow(1, up);
        cameraToWorld.SetRow(2, back);
        cameraToWorld.SetTrans(target + back * 160.0f);
        p.viewTM = cameraToWorld.Inverse();
        p.perspective = true;
        p.width = kWidth;
        p.height = kHeight;
        gw.setProjection(p);
        gl->glViewport(0, 0, kWidth, kHeight);
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        const float n = 0.5f, r = n * std::tan(p.fov * 0.5f);
        gl->glFrustum(-r, r, -r * kHeight / kWidth, r * kHeight / kWidth, n, 100000.0f);
    }
    void Begin() {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gw.BeginFrame();
    }
    void End() {
        gw.EndFrame();
        gl->glFinish();
    }

    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_2_1* gl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    GLGraphicsWindow gw;
};

// Made after the application and gone before it.
std::unique_ptr<Viewport> view;
Viewport& View() {
    if (!view) view = std::make_unique<Viewport>();
    return *view;
}

const Mesh& Grid() {
    static const Mesh* grid = MakeGrid(0);
    return *grid;
}

// The studio's paint before buffer objects: each face's corners sent one by one, each face lit
// by the headlight on the CPU.
void PaintImmediate(QOpenGLFunctions_2_1* gl, const Mesh& mesh, const Matrix3& objectToCamera) {
    float m[16];
    ToGL(objectToCamera, m);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadMatrixf(m);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glBegin(GL_TRIANGLES);
    const DWORD numVerts = DWORD(mesh.getNumVerts());
    for (const Face& face : mesh.faces) {
        if (face.v[0] >= numVerts || face.v[1] >= numVerts || face.v[2] >= numVerts) continue;
        const Point3& a = mesh.verts[face.v[0]];
        const Point3& b = mesh.verts[face.v[1]];
        const Point3& c = mesh.verts[face.v[2]];
        const Point3 n = objectToCamera.VectorTransform(CrossProd(b - a, c - a)).Normalize();
        const float light = 0.25f + 0.75f * std::fabs(n.z);
        gl->glColor3f(0.2f * light, 0.4f * light, 0.8f * light);
        for (int corner = 0; corner < 3; ++corner) {
            const Point3& p = mesh.verts[face.v[corner]];
            gl->glVertex3f(p.x, p.y, p.z);
        }
    }
    gl->glEnd();
}

void PaintImmediateMode(benchmark::State& state) {
    Viewport& view = View();
    const Mesh& grid = Grid();
    for (auto _ : state) {
        view.Begin();
        PaintImmediate(view.gl, grid, view.gw.getProjection().viewTM);
        view.End();
    }
}

void PaintBuffers(benchmark::State& state) {
    Viewport& view = View();
    const Mesh& grid = Grid();
    view.Begin();
    view.gw.drawMesh(grid, COMP_ALL);  // the one upload
    view.End();
    for (auto _ : state) {
        view.Begin();
        view.gw.drawMesh(grid, COMP_ALL);
        view.End();
        if (view.gw.LastUpload() != MeshBuffers::Upload::None)
            state.SkipWithError("uploaded again");
    }
}

// A Korvane object whose kFiles grids of equal topology are all in its cache.
Korvane& Cached() {
    static Korvane* k = [] {
        static int instance = 0;
        SetResourceInstance(&instance);
        GetCOREInterface()->SetQuietMode(true);
        auto* object = new Korvane(false);
        std::vector<std::wstring> paths;
        for (int i = 0; i < kFiles; ++i)
            paths.push_back(L"/nowhere/grid000" + std::to_wstring(i + 1) + L".obj");
        Access::Sequence(*object).SetList(paths[0], paths);
        for (int i = 0; i < kFiles; ++i) Access::Cache(*object).PutMesh(i, MakeGrid(float(i)));
        return object;
    }();
    return *k;
}

void FrameChangeBuild(benchmark::State& state) {
    Korvane& k = Cached();
    int frame = 0;
    k.ObjectValidity(0);
    for (auto _ : state) k.ObjectValidity(TimeValue(++frame % kFiles) * GetTicksPerFrame());
}

void FrameChangeBuildUploadPaint(benchmark::State& state) {
    Korvane& k = Cached();
    Viewport& view = View();
    int frame = 0;
    k.ObjectValidity(0);
    view.Begin();
    view.gw.drawMesh(k.mesh, COMP_ALL);
    view.End();
    for (auto _ : state) {
        k.ObjectValidity(TimeValue(++frame % kFiles) * GetTicksPerFrame());
        view.Begin();
        view.gw.drawMesh(k.mesh, COMP_ALL);
        view.End();
        if (view.gw.LastUpload() != MeshBuffers::Upload::Geometry)
            state.SkipWithError("a new frame of equal topology did not upload its positions alone");
    }
}

BENCHMARK(PaintImmediateMode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PaintBuffers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FrameChangeBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FrameChangeBuildUploadPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("KORVANE_BENCH_XVFB")) {
        // No X server: the same program under a virtual one.
        setenv("KORVANE_BENCH_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1600x1000x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("a grid of %d x %d vertices (2 M triangles) at %d x %d pixels; %d cached frames\n",
                kGrid, kGrid, kWidth, kHeight, kFiles);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.AtMost("paint from buffers / immediate-mode paint", "PaintBuffers",
                    "PaintImmediateMode", 0.7);
    // The frame change against its build alone is mostly the paint, which the OpenGL driver sets
    // (a software rasteriser takes far longer than the build); what the studio adds is the upload,
    // which the second target bounds.
    const double build = reporter.Seconds("FrameChangeBuild"),
                 paint = reporter.Seconds("PaintBuffers");
    const double change = reporter.Seconds("FrameChangeBuildUploadPaint");
    std::printf("frame change (build + upload + paint) / build alone: %.1fx\n", change / build);
    TargetReporter::Print("frame change / (build + paint from buffers)", change / (build + paint),
                          "x", "at most", 1.2, true);
    benchmark::Shutdown();
    view.reset();
    return 0;
}
