#include "importers/ply/PlyReader.h"

#include <algorithm>
#include <vector>

#include "importers/common/TextTokens.h"
#include "importers/common/ByteSource.h"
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

namespace {

ReadResult Failed(std::string reason) {
    ReadResult result;
    result.error = std::move(reason);
    return result;
}

// The file's first bytes up to and with its header, read in growing pieces; header holds the parse.
bool ReadHeader(const importers::ByteSource& file, std::vector<char>& head, size_t& markBytes, HeaderResult& header) {
    for (uint64_t size = 64 << 10;; size *= 2) {
        head.resize(static_cast<size_t>(std::min(size, file.Size())));
        if (!file.ReadAt(0, head.size(), head.data())) return false;
        const std::string_view text(head.data(), head.size());
        const std::string_view body = importers::WithoutByteOrderMark(text);
        markBytes = text.size() - body.size();
        header = ParseHeader(body);
        // A header cut by the piece's end reads as one without end_header: read on.
        if (header.ok || head.size() == file.Size() || header.error != "the header has no end_header line") return true;
    }
}

}  // namespace

ReadResult Read(const importers::ByteSource& file, Mesh& mesh, const importers::ImportOptions& options,
                platform::Interrupter& progress) {
    std::vector<char> head;
    size_t markBytes = 0;
    HeaderResult header;
    if (!ReadHeader(file, head, markBytes, header)) return Failed(file.Problem());
    if (importers::LooksLikeUtf16({head.data(), head.size()})) return Failed("UTF-16 text is not supported");
    if (!header.ok) return Failed(header.error);
    const LayoutResult layout = FindLayout(header.header);
    if (!layout.ok) return Failed(layout.error);
    Channels channels;
    channels.normals = options.normals && layout.layout.HasNormals();
    channels.uvs = options.uvs && layout.layout.HasUvs();
    channels.colors = layout.layout.HasColors();
    MeshWriter writer(mesh, channels, options);
    const uint64_t bodyStart = markBytes + header.header.bodyOffset;
    head = {};
    ReadResult result;
    result = header.header.encoding == Encoding::Ascii
                 ? ReadAscii(header.header, layout.layout, file, bodyStart, writer, progress)
                 : ReadBinary(header.header, layout.layout, file, bodyStart, writer, progress);
    if (!result.ok) return result;
    result.warnings.insert(result.warnings.begin(), header.warnings.begin(), header.warnings.end());
    const std::vector<std::string_view> comments(header.header.comments.begin(), header.header.comments.end());
    if (std::string warning = importers::WriterAxisWarning(comments, kWriters, options.up); !warning.empty())
        result.warnings.push_back(std::move(warning));
    return result;
}

ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options,
                platform::Interrupter& progress) {
    return Read(importers::TextSource(file), mesh, options, progress);
}

}  // namespace ply
