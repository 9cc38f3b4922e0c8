#include "resources/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Sorted by id; lookups search it by halves. Every text fits GetString's 256-character buffer.
constexpr StringTableEntry kStrings[] = {
    {1, L"Korvane"},
    {2, L"Rookmere"},
    {3, L"rkKorvane"},
    {4, L"Failed to create some custom controls\n sorry..."},
    {5, L"Parameters"},
    {6, L"Cache"},
    {7, L"Playback"},
    {8, L"Viewport Icon"},
    {9, L"Filename"},
    {10, L"Use Cache"},
    {11, L"Select Import File"},
    {12, L"\"%s%s\" is not a supported File-Type"},
    {13, L"Configure %s-Importer..."},
    {14, L"<None>"},
    {15, L"Files in Sequence"},
    {16, L"No Files found to Import"},
    {17, L"Single File (Cache disabled)"},
    {18, L"No supported Importers\nwere found.\n\nObject-Creation is disabled."},
    {19, L"No supported Importers\nwere found."},
    {20, L" Mesh-Cache (empty) "},
    {21, L" Mesh-Cache (%d file%s cached) "},
    {22, L"Monitor File"},
    {25, L"create caching-thread failed"},
    {26, L"canceling %d threads..."},
    {27, L"Loading file..."},
    {28, L"Update from File..."},
    {29, L"Supported Importers"},
    {30, L"Caching Mesh Sequence... "},
    {31, L"canceling..."},
    {32, L"Monitor Material"},
    {33, L"Single File (File not found)"},
    {34, L"Use Sequence Material"},
    {35, L"Enabled"},
    {36, L"Playback Frame"},
    {37, L"Playback Type"},
    {38, L"Out-of-Range Type"},
    {39, L"Playback Snap Frames"},
    {40, L"Single File"},
    {41, L"Keep GB Memory Free"},
    {42, L"Playback Rate"},
    {43, L"Playback Start"},
    {44, L"Playback End"},
    {45, L"none"},
    {46, L"Original Range"},
    {47, L"Custom Start"},
    {48, L"Custom Range"},
    {49, L"Playback Graph"},
    {50, L"Scale"},
    {52, L"Mesh-Interpolation disabled"},
    {53, L"Show Vertex Colors"},
    {54, L"Empty Mesh"},
    {55, L"disabled"},
    {56, L"There is not enough space available to save the current cache."},
    {57, L"Out of range"},
    {58, L"\n\nMXS-Property: filename <string>"},
    {59, L"File not found"},
    {60, L"Show Tooltips"},
    {61, L"Material"},
    {62, L"Multi Sub Material"},
    {63, L"User Material"},
    {64, L"Texmaps"},
    {65, L"~~~ Warning ~~~"},
    {70, L"Loading Cache..."},
    {71, L"Saving Cache..."},
    {106, L"Mesh-Interpolation not possible"},
    {107, L"Mesh-Interpolation OK"},
    {108, L"Used"},
    {109, L"Free"},
    {110, L"Limit reached !"},
    // Tooltips: what the widget does, then the script property or function that does the same.
    {112,
     L"Supported Importers\nThe importer that reads the linked files\n\nMXS-Property: importers "
     L"<integer>"},
    {113, L"Configure Importer\nOpens the options of the chosen importer\n\nMXS-Function: none"},
    {114, L"Enabled\nShows the mesh of the linked file\n\nMXS-Property: enabled <bool>"},
    {115, L"Show Tooltips\nShows these tooltips\n\nMXS-Property: showTooltips <bool>"},
    {120,
     L"Files in Sequence\nNumber of files linked to the object\n\nMXS-Function: "
     L"GetNumSequenceFiles()"},
    {121, L"Choose a file\n\nMXS-Property: filename <string>"},
    {122,
     L"Single File\nUses only the chosen file, not the whole sequence\n\nMXS-Property: singleFile "
     L"<bool>"},
    {123,
     L"Use Sequence Material\nAssigns the materials of the imported file to the object\n\n"
     L"MXS-Property: useSequenceMaterial <bool>"},
    {124,
     L"Show Vertex Colors\nShows the vertex colors of the imported mesh\n\nMXS-Property: "
     L"showVertexColors <bool>"},
    {125,
     L"Reload\nReads the linked file again (CTRL: only the current frame)\n\nMXS-Function: "
     L"Reload()"},
    {126,
     L"Monitor File\nMonitors file-changes of imported file, and reload if file has changed\n\n"
     L"MXS-Property: monitorFile <bool>"},
    {127,
     L"Monitor Material\nMonitors file-changes of the material files, and reload the materials if "
     L"a file has "
     L"changed\n\nMXS-Property: monitorMaterial <bool>"},
    {130, L"Use Cache\nKeeps the imported meshes in memory\n\nMXS-Property: useCache <bool>"},
    {131,
     L"Cache Mesh Sequence\nImports every file of the sequence into the cache\n\nMXS-Function: "
     L"CacheMeshes()"},
    {132, L"Clear Cache\nRemoves every mesh from the cache\n\nMXS-Function: ClearCache()"},
    {133,
     L"Keep GB Memory Free\nCaching stops when less physical memory is free\n\nMXS-Property: "
     L"freeMem <integer>"},
    {134, L"Click to show used memory\n\nMXS-Function: none"},
    {135, L"Click to show free memory\n\nMXS-Function: none"},
    {140,
     L"Playback Type\nHow scene time maps to the files of the sequence\n\nMXS-Property: "
     L"playbackType <integer>"},
    {141,
     L"Start Frame\nScene frame at which the sequence starts\n\nMXS-Property: playbackStart "
     L"<float>"},
    {142,
     L"End Frame\nScene frame at which the sequence ends\n\nMXS-Property: playbackEnd <float>"},
    {144,
     L"Playback Rate\nFiles per frame; a negative rate plays backwards\n\nMXS-Property: "
     L"playbackRate <float>"},
    {145, L"Frame\nThe sequence frame to show (animatable)\n\nMXS-Property: playbackFrame <float>"},
    {146,
     L"Snap to Frames\nShows whole files only; off blends between neighbouring files\n\n"
     L"MXS-Property: playbackSnapFrames <bool>"},
    {147,
     L"Loop\nRepeats the sequence outside its range\n\nMXS-Property: outOfRangeType <integer> (0)"},
    {148,
     L"Ping Pong\nPlays the sequence forwards and backwards outside its range\n\n"
     L"MXS-Property: outOfRangeType <integer> (1)"},
    {149,
     L"Hold\nHolds the first and last file outside the range\n\nMXS-Property: outOfRangeType "
     L"<integer> (2)"},
    {150, L"Blank\nShows no mesh outside the range\n\nMXS-Property: outOfRangeType <integer> (3)"},
    {151, L"Load Cache\nFills the cache from a cache file\n\nMXS-Function: LoadCache <filename>"},
    {152, L"Save Cache\nWrites the cache to a cache file\n\nMXS-Function: SaveCache <filename>"},
    {153, L"Used File\nThe file shown at the current frame\n\nMXS-Function: GetCurrentFile()"},
    {154, L"Scale\nScale of the imported mesh\n\nMXS-Property: scale <float>"},
    {160, L" - Load Cache"},
    {161, L" - Save Cache"},
    {200, L"Show Icon"},
    {201, L"Icon Size"},
    {202, L"Show Out-of-Range Types"},
    {203, L"Show Axis Tripod"},
    {204, L"Show Sequence Number"},
    {205, L"Show Icon Text"},
    {210, L"Show Icon\nDraws the icon in the viewports\n\nMXS-Property: showIcon <bool>"},
    {211, L"Size\nEdge length of the icon\n\nMXS-Property: iconSize <float>"},
    {212,
     L"Show Axis Tripod\nDraws the axes of the linked file\n\nMXS-Property: iconShowTripod <bool>"},
    {213,
     L"Show Out-of-Range Types\nDraws the out-of-range type of a sequence\n\nMXS-Property: "
     L"iconShowORT <bool>"},
    {214,
     L"Show Sequence Number\nDraws the number of the file shown\n\nMXS-Property: iconShowSeqNum "
     L"<bool>"},
    {215, L"Show Text\nDraws the status text of the icon\n\nMXS-Property: iconShowText <bool>"},
    {1100, L"rkObjects"},
};

}  // namespace

const wchar_t* StringTableText(int id) {
    const auto it =
        std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                         [](const StringTableEntry& entry, int key) { return entry.id < key; });
    return it != std::end(kStrings) && it->id == id ? it->text : nullptr;
}

std::span<const StringTableEntry> StringTableEntries() {
    return kStrings;
}
