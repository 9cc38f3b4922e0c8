/*
 * Tells a whole mesh file from its size and the bytes near its ends, without reading the mesh.
 * IsCompleteMeshFile opens the file, takes the size from fstat and hands both to the check for the
 * type. Both checks read through ReadAt at absolute offsets, so the descriptor's position plays no
 * part. A failed open, stat or read counts as not complete.
 */
#include "CompleteMeshFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <sstream>

#include "platform/RegularFile.h"

namespace {

// pread may return fewer bytes than asked, so this loops until size bytes are in; end of file
// before that is a failure.
bool ReadAt(int fd, uintmax_t offset, size_t size, std::string& bytes) {
    bytes.resize(size);
    for (size_t done = 0; done < size;) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

bool IsCompleteObj(int in, uintmax_t size) {
    const size_t first = std::strlen(kObjFirstLine), last = std::strlen(kObjEndLine);
    std::string head, tail;
    // The size test comes first: it keeps size - last from wrapping below zero and the two lines
    // from overlapping.
    return size >= first + last && ReadAt(in, 0, first, head) && head == kObjFirstLine &&
           ReadAt(in, size - last, last, tail) && tail == kObjEndLine;
}

// The header's counts and property types give the body's length; only the layouts the writer
// makes are known (float and uchar vertex properties, three-corner faces as a uchar-int list).
bool IsCompletePly(int in, uintmax_t size) {
    std::string header;
    // A header whose end lies beyond the first 4096 bytes counts as not complete.
    if (!ReadAt(in, 0, std::min<uintmax_t>(size, 4096), header)) return false;
    const size_t end = header.find("end_header\n");
    if (header.rfind(kPlyFirstLines, 0) != 0 || end == std::string::npos) return false;
    const uintmax_t headerSize = end + std::strlen("end_header\n");
    std::istringstream lines(header.substr(0, end));
    std::string line;
    uintmax_t vertices = 0, faces = 0, stride = 0;
    bool inFaces = false, faceList = false;
    auto count = [](const std::string& text, uintmax_t& value) {
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && ptr == text.data() + text.size();
    };
    while (std::getline(lines, line)) {
        if (line.rfind("element vertex ", 0) == 0) {
            if (!count(line.substr(15), vertices)) return false;
        } else if (line.rfind("element face ", 0) == 0) {
            if (!count(line.substr(13), faces)) return false;
            inFaces = true;
        } else if (line.rfind("property ", 0) == 0) {
            if (inFaces)
                faceList = faceList || line == "property list uchar int vertex_indices";
            else if (line.rfind("property float ", 0) == 0)
                stride += 4;
            else if (line.rfind("property uchar ", 0) == 0)
                stride += 1;
            else
                return false;
        }
    }
    // Bounding both counts by the file size keeps an absurd count out of the products below.
    if (!faceList || vertices > size || faces > size) return false;
    // A face takes 13 bytes: one for the corner count and three 4-byte ints. A 200-byte header, 4
    // vertices of stride 12 and 2 faces make 200 + 48 + 26 = 274.
    return headerSize + vertices * stride + faces * 13 == size;
}

}  // namespace

bool IsCompleteMeshFile(const std::string& path, MeshFileType type) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat info {};
    const bool complete = ::fstat(fd, &info) == 0 &&
                          (type == MeshFileType::Obj ? IsCompleteObj(fd, uintmax_t(info.st_size))
                                                     : IsCompletePly(fd, uintmax_t(info.st_size)));
    ::close(fd);
    return complete;
}
