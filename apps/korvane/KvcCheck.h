#pragma once
// Checks a cache file (".kvc") for the damage its format lets one see: every marker and count,
// record indices ascending, unique and within the entry count, every vertex, normal and map index
// of every face within its array, counts that agree between a record's arrays, entry names that
// are legal paths, nothing after the end marker. Floats that are not finite are warnings. The
// format has no checksum, so flipped bytes inside the numbers themselves stay unseen.
#include <string>
#include <vector>

struct KvcCheck {
    int entries = 0;         // the entry count the file gives
    int announced = 0;       // the mesh count the file gives
    int soundRecords = 0;    // records read whole before the first damage
    int lastSoundIndex = -1; // the sequence index of the last of them
    std::string damage;      // the first damage ("record 3 (index 7): ..."), empty for a sound file
    std::vector<std::string> warnings;
};

// Reads the file at path from start to end; never more than its size.
KvcCheck CheckKvcFile(const std::string& path);
// Where reading stops for a damaged file: "after record 8 (index 8)" or "before the first record".
std::string StopsAfter(const KvcCheck& check);
