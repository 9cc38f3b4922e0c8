#pragma once
// Small mesh files shaped like what common exporters write, generated in memory so the importer
// tests (and later the blend tests) can run over them as tables. Files of one family hold the same
// geometry written in different styles, so every member must import to the family's mesh.
//   obj: a wavy 5 x 5 grid with o/g/usemtl groups, quads and a hexagon, `s off`/`s 1`, `vt` with
//        three components, each frame with its own `mtllib` and only its distinct `vn` lines;
//        styles: LF, CRLF, a UTF-8 byte-order mark, comments and blank lines everywhere,
//        negative indices.
//   ply: the same grid as `float`/`float32`, `uchar`/`uint8` lists, `vertex_index` or
//        `vertex_indices`, with normals, colours and `s t` or `u v`, ascii, little and big endian.
//   stl: one tetrahedron pair as ascii with named solids and as binary with a "solid" header.
// The checked-in copies in tests/fixtures/exporters/ are these files, written by
// WriteExporterFixtures (tests compare them with the generator, so they never drift).
#include <filesystem>
#include <string>
#include <vector>

struct ExporterFile {
    std::string name;  // relative path, such as "obj/grid_crlf.obj"
    std::string bytes;
};

struct ExporterFixture {
    std::string family;  // files of one family import to the same mesh
    ExporterFile file;
    std::vector<ExporterFile> companions;  // material files the file names
    int vertices = 0;
    int faces = 0;  // triangles after the fan split
    bool normals = false, uvs = false, colors = false;
    int materials = 0;  // material records read with it
};

// Every fixture, families in order, the family's plainest style first.
std::vector<ExporterFixture> ExporterFixtures();

// The frames of an OBJ sequence as an exporter writes it: vertices and faces alike in every
// frame, the vertices moved, each frame with its own MTL file and a different number of
// distinct normals. Named seq/wave_0001.obj ... .
std::vector<ExporterFixture> ExporterObjSequence(int frames);

// A strip of six quads folding up, one more quad past the hinge every frame, written with flat
// normals as exporters that write each frame's distinct normals do: every frame has the same two
// normals (flat and folded), and the quads switch which one they name. Y up. Named
// fold/strip_0001.obj ... .
std::vector<ExporterFixture> ExporterFoldingStrip(int frames);

// Two frames of a voxel remesh: a 5 x 5 grid, moved a little, whose remesher listed the vertices
// of the last two rows in the other order in the second frame: the same vertex count, but
// vertex i is another point, so that the faces differ from face 16 on (the first quad touching
// those rows). Named remesh/blob_0001.obj and remesh/blob_0002.obj.
std::vector<ExporterFixture> ExporterRemeshPair();

// Frames of a plate with a notch cut in it and an L-shaped tab, each one polygon as exporters keep
// n-gons (a notched heptagon of area 7.5 and a hexagon of area 3, both concave), moved a little
// every frame. Y up. Named notch/plate_0001.obj ... .
std::vector<ExporterFixture> ExporterNotchedPlate(int frames);

// Writes the files (and companions) below folder, creating subfolders.
void WriteExporterFiles(const std::vector<ExporterFixture>& fixtures,
                        const std::filesystem::path& folder);
