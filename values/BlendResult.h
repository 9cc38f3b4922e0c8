#pragma once

namespace korvane {

// What a blend of two meshes made of them: whether it blended, and how it treated the specified
// normals. The object's status text and the tools' reports say which.
enum class BlendResult {
    Refused,            // the vertices do not correspond (MeshMatch says why): nothing blended
    Blended,            // every corner names the same normal id: normal i towards normal i (or no
                        // normals at all)
    NormalsPerCorner,   // the corners name other ids: each corner its two normals' blend
    NormalsRecomputed,  // some quads are split the other way: A's normal layout, from the
                        // blended positions
};

}  // namespace korvane
