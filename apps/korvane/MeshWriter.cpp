/*
 * Writes a mesh as OBJ text or binary PLY and gives the file its name at the very end.
 * WriteMeshFile opens a platform::AtomicFile, wraps its stream in Output and lets WriteObj or
 * WritePly fill it in chunks. Output remembers a failed write or a requested stop and refuses
 * further data, so the format writers just pass false up. Normals, UVs and colours are written
 * when their face count equals the mesh's; otherwise that attribute is left out and the rest is
 * still written.
 */
#include "MeshWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FloatText.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

namespace {

// The writers hand it about a megabyte at a time; each hand-over asks whether to stop.
class Output {
public:
    // A null file is accepted and makes Ok() false. The buffer has to be set before the first
    // write to the stream.
    Output(FILE* file, platform::Interrupter& stop) : file(file), stop(stop) {
        if (file) std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    }
    ~Output() {
        if (file) std::fclose(file);
    }
    bool Ok() const { return file != nullptr && !failed && !stopped; }
    bool Stopped() const { return stopped; }
    // False once a write failed or the stop was asked for.
    bool Write(const void* data, size_t size) {
        // Once failed or stopped, later calls do nothing, so a caller may ignore one result and
        // notice at its next flush.
        if (!Ok()) return false;
        if (stop.WasInterrupted())
            stopped = true;
        else if (std::fwrite(data, 1, size, file) != size)
            failed = true;
        else if ((written += size) - started >= kWriteBackStep)
            WriteBack();
        return Ok();
    }
    bool Text(std::string_view s) { return Write(s.data(), s.size()); }
    bool Close() {
        // fclose writes out what is still buffered and can fail doing so, for example on a full
        // disk, so its result counts as part of the write.
        const bool ok = file && !failed && std::fclose(file) == 0;
        file = nullptr;
        return ok;
    }

private:
    // What is written goes to disk behind the writer, so that the commit's flush, which no
    // interrupt can cut short, has a few megabytes left to wait for, not the whole file.
    static constexpr long long kWriteBackStep = 8 << 20;
    void WriteBack() {
        // Data still in the stdio buffer is unknown to the file descriptor, so it is flushed
        // before the offsets are handed over.
        if (std::fflush(file) != 0) {
            failed = true;
            return;
        }
        platform::WriteBackBehind(fileno(file), done, started, written);
        // The stretches slide along: done to started is the previous one, started to written the
        // new one. With exact 8 MiB steps the calls get 0, 0, 8 and then 0, 8, 16 (in MiB).
        done = started;
        started = written;
    }

    FILE* file;
    platform::Interrupter& stop;
    long long written = 0, started = 0, done = 0;
    bool failed = false;
    bool stopped = false;
};

// The host's Z-up frame as the files' Y up: the inverse of the importers' turn (x, y, z) -> (x, -z, y).
Point3 YUp(const Point3& p) { return {p.x, p.z, -p.y}; }

void AppendInt(std::string& out, uint64_t v) {
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

bool WriteObj(const Mesh& mesh, Output& out) {
    const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
    const int nv = mesh.getNumVerts(), nf = mesh.getNumFaces();
    // A count of 0 switches the attribute off for the whole file: the "vt" lines as well as the
    // index in the faces.
    const int nt = mesh.getNumMapFaces(1) == nf ? mesh.getNumTVerts() : 0;
    const int nc = mesh.getNumMapFaces(0) == nf && mesh.getNumVertCol() > 0 ? mesh.getNumVertCol() : 0;
    const bool hasNormals = normals && normals->GetNumFaces() == nf && normals->GetNumNormals() > 0;
    const UVVert* uvs = mesh.mapVerts(1);
    const TVFace* uvFaces = mesh.mapFaces(1);
    // OBJ colours go on the position lines, so they need one colour per vertex: take each vertex's first corner.
    std::vector<Point3> vertexColor;
    if (nc) {
        vertexColor.assign(nv, Point3(1, 1, 1));
        const TVFace* cf = mesh.mapFaces(0);
        const Point3* c = mesh.mapVerts(0);
        // Walks the faces backwards so that the lowest-numbered face writes last and wins: for a
        // vertex in faces 2 and 9, face 2's colour stays. Vertices without a face keep white, and
        // colour indices outside the array are skipped.
        for (int f = nf - 1; f >= 0; --f)
            for (int k = 0; k < 3; ++k)
                if (cf[f].t[k] < static_cast<DWORD>(nc)) vertexColor[mesh.faces[f].v[k]] = c[cf[f].t[k]];
    }
    std::string text;
    text.reserve(1 << 20);
    // Empties the text even when the write fails; the false it returns ends the writer.
    auto flush = [&] {
        out.Text(text);
        text.clear();
        return out.Ok();
    };
    auto append = [&](const Point3& p, int components) {
        for (int k = 0; k < components; ++k) {
            text += ' ';
            AppendFloat(text, p[k]);
        }
    };
    text += kObjFirstLine;
    for (int i = 0; i < nv; ++i) {
        text += "v";
        append(YUp(mesh.verts[i]), 3);
        if (nc) append(vertexColor[i], 3);
        text += '\n';
        if (text.size() > (1 << 20) && !flush()) return false;
    }
    for (int i = 0; i < nt; ++i) {
        text += "vt";
        append(uvs[i], 2);
        text += '\n';
        if (text.size() > (1 << 20) && !flush()) return false;
    }
    if (hasNormals)
        for (int i = 0; i < normals->GetNumNormals(); ++i) {
            text += "vn";
            append(YUp(normals->GetNormalArray()[i]), 3);
            text += '\n';
            if (text.size() > (1 << 20) && !flush()) return false;
        }
    for (int f = 0; f < nf; ++f) {
        text += 'f';
        for (int k = 0; k < 3; ++k) {
            text += ' ';
            // OBJ counts from 1. The index is widened before 1 is added, so the sum cannot wrap at
            // 32 bits.
            AppendInt(text, uint64_t(mesh.faces[f].v[k]) + 1);
            const int n = hasNormals ? normals->GetFaceArray()[f].n[k] : -1;
            // Yields the four OBJ corner forms. Vertex 0 with UV 4 and normal 2 becomes "1/5/3",
            // without UVs "1//3", without a normal "1/5", with neither "1". A negative normal
            // index leaves the normal out for that corner.
            if (nt || n >= 0) {
                text += '/';
                if (nt) AppendInt(text, uint64_t(uvFaces[f].t[k]) + 1);
                if (n >= 0) text += '/', AppendInt(text, uint64_t(n) + 1);
            }
        }
        text += '\n';
        if (text.size() > (1 << 20) && !flush()) return false;
    }
    text += kObjEndLine;
    return flush();
}

// PLY has one index per corner for everything: corners become vertices when an attribute is
// indexed apart from the positions, otherwise the positions are shared.
bool WritePly(const Mesh& mesh, Output& out) {
    const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
    const int nv = mesh.getNumVerts(), nf = mesh.getNumFaces();
    const bool hasNormals = normals && normals->GetNumFaces() == nf && normals->GetNumNormals() > 0;
    const int numUVs = mesh.getNumTVerts(), numColors = mesh.getNumVertCol();
    const bool hasUV = mesh.getNumMapFaces(1) == nf && numUVs > 0;
    const bool hasColor = mesh.getNumMapFaces(0) == nf && numColors > 0;
    const UVVert* uvs = mesh.mapVerts(1);
    const TVFace* uvFaces = mesh.mapFaces(1);
    const Point3* colors = mesh.mapVerts(0);
    const TVFace* colorFaces = mesh.mapFaces(0);

    // Compares as 64-bit signed numbers, so a normal index of -1 cannot pass for the unsigned
    // vertex index 4294967295.
    auto sameIndexing = [&](auto cornerIndex) {
        for (int f = 0; f < nf; ++f)
            for (int k = 0; k < 3; ++k)
                if (cornerIndex(f, k) != static_cast<int64_t>(mesh.faces[f].v[k])) return false;
        return true;
    };
    const bool shared = (!hasNormals || sameIndexing([&](int f, int k) { return int64_t(normals->GetFaceArray()[f].n[k]); })) &&
                        (!hasUV || sameIndexing([&](int f, int k) { return int64_t(uvFaces[f].t[k]); })) &&
                        (!hasColor || sameIndexing([&](int f, int k) { return int64_t(colorFaces[f].t[k]); }));
    // A cube of 8 vertices and 12 triangles gives 8 vertices when shared and 36 when split. The
    // product is taken in 64 bits, as it can exceed an int.
    const int64_t vertexCount = shared ? nv : int64_t(nf) * 3;

    std::string header = std::string(kPlyFirstLines) + "element vertex ";
    AppendInt(header, uint64_t(vertexCount));
    header += "\nproperty float x\nproperty float y\nproperty float z\n";
    if (hasNormals) header += "property float nx\nproperty float ny\nproperty float nz\n";
    if (hasUV) header += "property float u\nproperty float v\n";
    if (hasColor) header += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    header += "element face ";
    AppendInt(header, uint64_t(nf));
    header += "\nproperty list uchar int vertex_indices\nend_header\n";
    out.Text(header);

    // Bytes per vertex, at most 12 + 12 + 8 + 3 = 35. The header's properties, this sum and the
    // order of the puts in emit have to change together, or a reader loses its place in the binary
    // data.
    const size_t stride = 12 + (hasNormals ? 12 : 0) + (hasUV ? 8 : 0) + (hasColor ? 3 : 0);
    std::vector<char> buffer;
    buffer.reserve(stride * 65536);
    auto put = [&](const void* p, size_t n) { buffer.insert(buffer.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n); };
    auto flush = [&] {
        out.Write(buffer.data(), buffer.size());
        buffer.clear();
        return out.Ok();
    };
    auto emit = [&](int vertex, int normal, int uv, int color) {
        const Point3 position = YUp(mesh.verts[vertex]);
        put(&position, 12);
        if (hasNormals) {
            const Point3 n =
                normal >= 0 && normal < normals->GetNumNormals() ? YUp(normals->GetNormalArray()[normal]) : Point3();
            put(&n, 12);
        }
        if (hasUV) {
            const UVVert t = uv >= 0 && uv < numUVs ? uvs[uv] : UVVert();
            // Takes u and v alone, the first 8 bytes; the third component has no property in the
            // header.
            put(&t, 8);
        }
        if (hasColor) {
            const Point3 c = color >= 0 && color < numColors ? colors[color] : Point3(1, 1, 1);
            // Clamping keeps the product within a byte, and the added 0.5 rounds: 0.5 gives 128,
            // 1.0 gives 255.
            const unsigned char rgb[3] = {
                static_cast<unsigned char>(std::clamp(c.x, 0.0f, 1.0f) * 255.0f + 0.5f),
                static_cast<unsigned char>(std::clamp(c.y, 0.0f, 1.0f) * 255.0f + 0.5f),
                static_cast<unsigned char>(std::clamp(c.z, 0.0f, 1.0f) * 255.0f + 0.5f)};
            put(rgb, 3);
        }
        // Flushing past 65000 vertices keeps the vertex data within the 65536 reserved above, so
        // the buffer does not grow here.
        return buffer.size() <= stride * 65000 || flush();
    };
    if (shared) {
        // One number serves for every attribute, as the indexing is the same. Vertices used by no
        // face may lie beyond the end of a shorter attribute array, which the range checks in emit
        // catch.
        for (int i = 0; i < nv; ++i)
            if (!emit(i, i, i, i)) return false;
    } else {
        // The order matters: corner k of face f becomes vertex f * 3 + k, which the face list
        // below relies on.
        for (int f = 0; f < nf; ++f)
            for (int k = 0; k < 3; ++k)
                if (!emit(
                        int(mesh.faces[f].v[k]), hasNormals ? normals->GetFaceArray()[f].n[k] : -1,
                        hasUV ? int(uvFaces[f].t[k]) : -1, hasColor ? int(colorFaces[f].t[k]) : -1))
                    return false;
    }
    for (int f = 0; f < nf; ++f) {
        const unsigned char three = 3;
        put(&three, 1);
        // A split face 4 refers to vertices 12, 13 and 14.
        const int32_t corners[3] = {
            shared ? int32_t(mesh.faces[f].v[0]) : f * 3, shared ? int32_t(mesh.faces[f].v[1]) : f * 3 + 1,
            shared ? int32_t(mesh.faces[f].v[2]) : f * 3 + 2};
        put(corners, sizeof corners);
        if (buffer.size() > (1 << 20) && !flush()) return false;
    }
    return flush();
}

}  // namespace

bool MeshFileTypeFor(const std::string& path, MeshFileType& type) {
    // Takes what follows the last dot, in any case: "a.OBJ" is OBJ. Without a dot or with another
    // extension the result is false and type stays as it was.
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "obj") type = MeshFileType::Obj;
    else if (ext == "ply") type = MeshFileType::Ply;
    else return false;
    return true;
}

MeshWriteResult WriteMeshFile(const Mesh& mesh, const std::string& path, MeshFileType type,
                              std::string& error, platform::Interrupter& stop) {
    // Declared before Output, so that on an early return the stream is closed before the
    // AtomicFile is destroyed.
    platform::AtomicFile file(path);
    Output out(file.OpenStream(), stop);
    if (!out.Ok()) {
        error = path + ": " + (file.IsOpen() ? std::strerror(errno) : platform::RegularFileErrorText(file.Error()));
        return MeshWriteResult::Failed;
    }
    const bool written = type == MeshFileType::Obj ? WriteObj(mesh, out) : WritePly(mesh, out);
    // The last look before the frame gets its name: a stop that came during the final chunk counts.
    if (out.Stopped() || (written && stop.WasInterrupted())) return MeshWriteResult::Stopped;
    // The order counts: Close brings the last bytes out, and Commit is reached only when the close
    // and the writer both succeeded, so an incomplete mesh does not get the final name.
    if (!out.Close() || !written || !file.Commit()) {
        error = path + ": write failed (" + std::strerror(errno) + ")";
        return MeshWriteResult::Failed;
    }
    return MeshWriteResult::Written;
}
