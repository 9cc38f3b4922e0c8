/*
 * Runs the steps of a PLY read in order: header, then layout, then channels, then the body in the
 * header's encoding. Each step needs the one before it, and the first that fails hands its error
 * back before the mesh is touched.
 */
#include "importers/ply/PlyReader.h"

#include "importers/common/TextTokens.h"
#include "importers/ply/PlyAscii.h"
#include "importers/ply/PlyBinary.h"

namespace ply {

ReadResult Read(std::string_view file, Mesh& mesh, const importers::ImportOptions& options,
                importers::ImportProgress& progress) {
    ReadResult result;
    // Header parsing and the later substr must both see this shortened view, or bodyOffset would
    // point to the wrong byte.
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
    return header.header.encoding == Encoding::Ascii ? ReadAscii(header.header, layout.layout, body, writer, progress)
                                                     : ReadBinary(header.header, layout.layout, body, writer, progress);
}

}  // namespace ply
