#include "importers/ply/PlyReader.h"

#include "importers/common/TextTokens.h"
#include "importers/common/WriterAxis.h"
#include "importers/ply/PlyAscii.h"
#include "importers/ply/PlyBinary.h"

namespace ply {

namespace {

// Writers that name themselves in a comment and whose axis is known. Blender's exporters (the old
// "Created by Blender 2.79 - www.blender.org" and the newer "Created in Blender version 3.6.0")
// write Z up; Korvane's bake wrote Z up before it marked the axis.
constexpr importers::KnownWriter kWriters[] = {
    {"written by korvane", true, "an earlier korvane bake", importers::UpAxis::Z},
    {"written by korvane, Y up", true, "korvane", importers::UpAxis::Y},
    {"Blender", false, "Blender", importers::UpAxis::Z},
};

}  // namespace

ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options,
                importers::ImportProgress& progress) {
    ReadResult result;
    if (importers::LooksLikeUtf16(file)) {
        result.error = "UTF-16 text is not supported";
        return result;
    }
    file = importers::WithoutByteOrderMark(file);
    const HeaderResult header = ParseHeader(file);
    if (!header.ok) {
        result.error = header.error;
        return result;
    }
    const LayoutResult layout = FindLayout(header.header);
    if (!layout.ok) {
        result.error = layout.error;
        return result;
    }
    Channels channels;
    channels.normals = options.normals && layout.layout.HasNormals();
    channels.uvs = options.uvs && layout.layout.HasUvs();
    channels.colors = layout.layout.HasColors();
    MeshWriter writer(mesh, channels, options);
    const std::string_view body = file.substr(header.header.bodyOffset);
    result = header.header.encoding == Encoding::Ascii ? ReadAscii(header.header, layout.layout, body, writer, progress)
                                                       : ReadBinary(header.header, layout.layout, body, writer, progress);
    if (!result.ok) return result;
    result.warnings.insert(result.warnings.begin(), header.warnings.begin(), header.warnings.end());
    const std::vector<std::string_view> comments(header.header.comments.begin(), header.header.comments.end());
    if (std::string warning = importers::WriterAxisWarning(comments, kWriters, options.up); !warning.empty())
        result.warnings.push_back(std::move(warning));
    return result;
}

}  // namespace ply
