/*
 * Draws one thumbnail per scene frame onto a single sheet and writes it as a PNG. RunPreview goes
 * over the frames twice: the first pass evaluates every mesh to gather common bounds and find
 * failed imports, the second renders each frame into its cell with a label. The sheet is then
 * encoded in memory and put in place through an AtomicFile. Usage errors and an output that cannot
 * be written are reported before the object is opened, and an interrupt during drawing or encoding
 * ends the run without a sheet.
 */
#include "PreviewCommand.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "FileProblem.h"
#include "GlobalOptions.h"
#include "ImportProblems.h"
#include "Interrupt.h"
#include "PlaybackOptions.h"
#include "Rasterizer.h"
#include "host/DiffuseLook.h"
#include "host/Interface.h"
#include "host/Mtl.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

struct PreviewArgs {
    std::string name;
    std::string frames;
    std::string out;
    int size = 256;
    bool materials = false;
    bool keepGoing = false;
    PlaybackOptions playback;
};

// The looks of the node's material (the view's colour without one), with its textures loaded
// once into images.
FaceLooks LooksOf(Mtl* mtl, const QColor& fallback, std::map<std::wstring, QImage>& images) {
    FaceLooks looks;
    const Point3 color(float(fallback.redF()), float(fallback.greenF()), float(fallback.blueF()));
    // Without a material, or with one that has no sub-materials, the count is still 1, so the
    // result has at least one look. A look's index is the material ID it belongs to.
    const int count = mtl ? std::max(1, mtl->NumSubMtls()) : 1;
    for (int id = 0; id < count; ++id) {
        const DiffuseLook look = DiffuseLookOf(FaceMaterial(mtl, MtlID(id)), color);
        const QImage* texture = nullptr;
        if (!look.textureFile.empty()) {
            // An image that could not be read or decoded is stored too, as a null image, so it is
            // tried once per run and not once per frame.
            auto it = images.find(look.textureFile);
            if (it == images.end()) {
                // Read as every file is, so that a FIFO or device is refused, never waited on.
                const std::optional<std::string> bytes = platform::ReadFileBytes(look.textureFile);
                QImage image;
                // loadFromData takes its length as an int here, so a larger size is capped instead
                // of wrapping to a negative one.
                if (bytes) image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), int(std::min<size_t>(bytes->size(), INT_MAX)));
                it = images.emplace(look.textureFile, std::move(image)).first;
            }
            // Entries of a std::map do not move when others are added, so this pointer stays valid
            // while images lives. The caller's map must therefore outlive the looks.
            if (!it->second.isNull()) texture = &it->second;
        }
        // QColor::fromRgbF expects components from 0 to 1, and a material's colour may lie outside
        // that.
        looks.byMaterialId.push_back({QColor::fromRgbF(std::clamp(look.color.x, 0.0f, 1.0f),
                                                       std::clamp(look.color.y, 0.0f, 1.0f),
                                                       std::clamp(look.color.z, 0.0f, 1.0f)),
                                      texture});
    }
    return looks;
}

// Pixels below each thumbnail for its label, enough for one line of the 12 pixel font.
constexpr int kLabelHeight = 22;

// The encoded image, in memory. Encoding a large sheet takes seconds: once an interrupt came the
// buffer takes no more bytes, which ends the encoder at its next write.
class InterruptibleBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;

protected:
    // -1 is how a QIODevice reports a failed write.
    qint64 writeData(const char* data, qint64 size) override {
        return ProgramInterrupter().WasInterrupted() ? -1 : QBuffer::writeData(data, size);
    }
};

int RunPreview(const PreviewArgs& args, const GlobalOptions& globals) {
    const auto range = ParseFrameRange(args.frames);
    if (!range) return Fail(kExitUsage, FrameRangeUsage(args.frames));
    if (range->Count() > 400) return Fail(kExitUsage, "--frames gives more than 400 thumbnails; use a STEP");
    // The folder is made as bake makes its own, and a sheet that cannot be written is said before
    // the drawing, not after it.
    if (const std::string problem = PrepareOutput(args.out); !problem.empty())
        return Fail(kExitFailure, args.out + ": cannot write the image (" + problem + ")");
    // Text needs a GUI application; no display is used.
    static int argc = 1;
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives. The
    // array ends in a null pointer as main's does.
    static char arg0[] = "korvane";
    static char* argv[] = {arg0, nullptr};
    // Must be set before the application is constructed, which is when Qt picks its platform
    // plug-in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only critical and fatal messages from Qt reach the user. Installed before the application so
    // that its start-up messages are filtered as well.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "korvane: %s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);

    int code = kExitOk;
    // On failure OpenLinked returns nothing and leaves the exit code in code. linked owns the
    // link, so it has to stay in scope until the last use of the raw pointer below.
    auto linked = globals.OpenLinked(args.name, args.playback, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();
    if (args.materials) link->Params().SetValue(kParamUseSequenceMaterial, 0, 1);
    std::map<std::wstring, QImage> textures;

    // One view for the whole sheet: the bounds of every frame shown.
    ThumbnailView view;
    IKorvaneState& state = link->State();
    ImportProblems problems(state);
    // ParseFrameRange has bounded the frames and the step, so neither the product with the ticks
    // nor the last addition overflows.
    for (int frame = range->first; frame <= range->last; frame += range->step) {
        const TimeValue t = frame * GetTicksPerFrame();
        view.bounds += link->MeshAt(t).getBoundingBox();
        // Checked after MeshAt has evaluated the frame, so a failed import is known before any
        // drawing starts.
        if (problems.Check(state.PositionAt(t)) && !args.keepGoing)
            return Fail(kExitFailure,
                        "stopped at a file that failed to import; no sheet written (--keep-going "
                        "draws the rest)");
    }

    const int count = range->Count();
    // As near to a square as whole cells allow. Ten frames give ceil(3.16) = 4 columns and (10 +
    // 3) / 4 = 3 rows; at size 256 the sheet is 1024 by 3 * 278 = 834 pixels.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const int rows = (count + columns - 1) / columns;
    QImage sheet(columns * args.size, rows * (args.size + kLabelHeight), QImage::Format_RGB32);
    sheet.fill(QColor(24, 25, 29));
    // One image is reused for every cell; its contents are copied to the sheet before the next
    // frame is rendered.
    QImage thumb(args.size, args.size, QImage::Format_RGB32);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    InstallInterruptHandler();
    int cell = 0;
    // The interrupt is looked at once per thumbnail, so the one being drawn is finished first.
    for (int frame = range->first; frame <= range->last && !ProgramInterrupter().WasInterrupted(); frame += range->step, ++cell) {
        const TimeValue t = frame * GetTicksPerFrame();
        // GetCurrentFile below is given no time, so the host's clock is moved to the frame being
        // drawn.
        GetCOREInterface()->SetTime(t, false);
        const Mesh& mesh = link->MeshAt(t);
        // The materials the object put on its node, as the studio shows them.
        if (link->Params().GetInt(kParamUseSequenceMaterial, 0)) {
            // The parameter decides here, not the --materials flag. The looks are built anew for
            // each frame because the node's material can differ between frames; the textures map
            // keeps the image files from being loaded again.
            const FaceLooks looks = LooksOf(link->Node().GetMtl(), view.color, textures);
            RenderThumbnail(mesh, view, thumb, &looks);
        } else {
            RenderThumbnail(mesh, view, thumb);
        }
        // Cells fill row by row. At size 256 with 4 columns, cell 5 lands in column 1 of row 1, at
        // x = 256 and y = 278.
        const int x = (cell % columns) * args.size, y = (cell / columns) * (args.size + kLabelHeight);
        painter.drawImage(x, y, thumb);
        const std::optional<std::wstring> shown = link->Fn().GetCurrentFile();
        std::string file =
            shown ? std::filesystem::path(DisplayPath(*shown)).filename().string() : "(no file)";
        // The first pass has already ended the run for a failure without --keep-going; with it,
        // the cell is still drawn and its label says so in red.
        const bool failed = problems.Check(state.PositionAt(t));
        if (failed) file += ": import failed";
        painter.setPen(failed ? QColor(240, 110, 100) : QColor(220, 220, 220));
        // The text keeps 6 pixels from both edges of its cell, and a longer name is clipped
        // instead of running into the neighbour.
        painter.drawText(QRect(x + 6, y + args.size, args.size - 12, kLabelHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString("frame " + std::to_string(frame) + "  " + file));
    }
    // The painter has to let go of the sheet before the image is encoded.
    painter.end();
    if (ProgramInterrupter().WasInterrupted()) return Fail(InterruptExitCode(), "cancelled; no sheet written");
    // Encoded in memory first, so that a failed write says what the system said.
    QByteArray png;
    InterruptibleBuffer buffer(&png);
    const bool encoded = buffer.open(QIODevice::WriteOnly) && sheet.save(&buffer, "PNG");
    // Asked before encoded is looked at: an interrupt also makes the encoder fail, and would
    // otherwise be reported as an encoding error.
    if (ProgramInterrupter().WasInterrupted()) return Fail(InterruptExitCode(), "cancelled; no sheet written");
    if (!encoded) return Fail(kExitFailure, args.out + ": cannot encode the image");
    platform::RemoveStaleTemporaries(args.out);
    platform::AtomicFile file(args.out);
    if (!file.IsOpen())
        return Fail(kExitFailure,
                    args.out + ": cannot write the image (" + platform::RegularFileErrorText(file.Error()) + ")");
    FILE* output = file.OpenStream();
    // A null stream skips both the write and the close and fails below like a short write.
    const bool written = output && std::fwrite(png.constData(), 1, size_t(png.size()), output) == size_t(png.size());
    const bool closed = output && std::fclose(output) == 0;
    // Commit comes last, after fclose, because buffered bytes may reach the disk only at the close
    // and a full disk can show up there.
    if (!written || !closed || !file.Commit())
        return Fail(kExitFailure, args.out + ": cannot write the image (" + std::strerror(errno) + ")");
    std::printf("wrote %s: %d thumbnail%s of %dx%d\n", args.out.c_str(), count, count == 1 ? "" : "s", args.size, args.size);
    // With --keep-going the sheet is written and announced, yet the exit code still tells a script
    // that some files failed.
    if (problems.FailedFiles() > 0) return Fail(kExitFailure, problems.FailedText());
    return kExitOk;
}

}  // namespace

void AddPreviewCommand(CLI::App& app, const GlobalOptions& globals) {
    auto args = std::make_shared<PreviewArgs>();
    CLI::App* cmd = app.add_subcommand("preview", "A contact sheet of shaded thumbnails of the output meshes (PNG)");
    cmd->add_option("NAME", args->name, "A mesh file, one file of a numbered sequence, or an .ofl list")->required();
    cmd->add_option("--frames", args->frames, "Scene frames A..B[:STEP]")->required();
    cmd->add_option("--out", args->out, "The PNG to write")->required();
    cmd->add_option("--size", args->size, "Edge of one thumbnail in pixels")->check(CLI::Range(32, 2048));
    cmd->add_flag("--materials", args->materials,
                  "Show the file's materials (diffuse colours and textures), as useSequenceMaterial does");
    AddKeepGoingOption(*cmd, args->keepGoing);
    args->playback.AddTo(*cmd);
    // The callback shares ownership of args, which the options write into, so they outlive this
    // function.
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunPreview(*args, globals)); });
}
