#pragma once
// The host's scene files: the whole scene of the core interface (frame rate, time, animation
// range, nodes, the objects, materials and texture maps they use with their references,
// parameter blocks and own chunks) in one chunked binary file. Main thread only.
//
// Layout: the magic "KVSCENE" and a zero byte, a 4-byte version, then chunks (see SaveLoad.h):
// scene settings, the folder the file was saved in, one chunk per object (targets before the objects that reference them), one
// chunk per node (parents before children). Text is UTF-16LE.
#include <cstdint>
#include <span>
#include <string>

// The first bytes of every scene file.
inline constexpr char kSceneFileMagic[8] = {'K', 'V', 'S', 'C', 'E', 'N', 'E', '\0'};

// Writes the scene to path. The file is replaced in one step once the new one is complete, so a
// failed or killed save keeps the previous file whole. false with the file and the system's reason
// in error (may be null).
bool SaveSceneFile(const std::wstring& path, std::wstring* error);
// Replaces the scene by the one in path. A file name parameter naming a file that is missing
// under the folder the scene was saved in names the same file under the scene's folder when it
// exists there: a scene moved together with its files keeps them. Objects of classes no loaded plug-in offers are left
// out with everything that only they used; the rest loads. true when the file was read: error
// (may be null) then says what was left out, one line each, or is empty. false for a file that
// is missing, not a scene file or damaged: the scene is then empty and error says why.
bool LoadSceneFile(const std::wstring& path, std::wstring* error);
// The same from bytes in memory; scenePath is where they were read from (empty when nowhere).
bool LoadSceneBytes(std::span<const uint8_t> bytes, const std::wstring& scenePath, std::wstring* error);
// An empty scene at time 0, 30 frames per second, the default animation range.
void ResetScene();
