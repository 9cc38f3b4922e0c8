#pragma once
// What a blend of two meshes made of them: whether it blended, and how it treated the specified
// normals. The object's status text and the tools' reports say which.
enum class BlendResult {
    Refused,            // vertex counts differ: nothing blended
    Blended,            // equal normal counts: normal i towards normal i (or no normals at all)
    NormalsPerCorner,   // normal counts differ, face counts agree: each corner its two normals' blend
    NormalsRecomputed,  // normal and face counts differ: A's normal layout, from the blended
                        // positions
};
