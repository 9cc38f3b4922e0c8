/*
 * Holds the texts as one constant array and finds them by binary search on the id. Callers either
 * ask for one id and get the table's own pointer, or walk the whole array through a span; neither
 * path copies or changes anything, so no lock or set-up call is needed. A new entry must go where
 * its id value belongs, since the search relies on that order. Texts with %s or %d leave here
 * unfilled: whoever formats them must pass arguments of the same kinds in the same order, for
 * instance a number and then a text for the mesh-cache count.
 */
#include "resources/StringTable.h"

#include "resources/StringIds.h"

#include <algorithm>
#include <iterator>

namespace {

// Sorted by id; lookups search it by halves. Every text fits GetString's 256-character buffer.
constexpr StringTableEntry kStrings[] = {
    {kStrLibDescription, L"Korvane"},
    {kStrCategory, L"Rookmere"},
    {kStrClassName, L"rkKorvane"},
    {kStrControlsFailed, L"Failed to create some custom controls\n sorry..."},
    {kStrParameters, L"Parameters"},
    {kStrCache, L"Cache"},
    {kStrPlayback, L"Playback"},
    {kStrViewportIcon, L"Viewport Icon"},
    {kStrFilename, L"Filename"},
    {kStrUseCache, L"Use Cache"},
    {kStrSelectImportFile, L"Select Import File"},
    {kStrUnsupportedFileType, L"\"%s%s\" is not a supported File-Type"},
    {kStrConfigureImporter, L"Configure %s-Importer..."},
    {kStrNoFileName, L"<None>"},
    {kStrFilesInSequence, L"Files in Sequence"},
    {kStrNoFilesFound, L"No Files found to Import"},
    {kStrSingleFileCacheDisabled, L"Single File (Cache disabled)"},
    {kStrNoImportersCreation, L"No supported Importers\nwere found.\n\nObject-Creation is disabled."},
    {kStrNoImporters, L"No supported Importers\nwere found."},
    {kStrMeshCacheEmpty, L" Mesh-Cache (empty) "},
    {kStrMeshCacheCount, L" Mesh-Cache (%d file%s cached) "},
    {kStrMonitorFile, L"Monitor File"},
    {kStrCachingThreadFailed, L"create caching-thread failed"},
    {kStrCancelingThreads, L"canceling %d threads..."},
    {kStrLoadingFile, L"Loading file..."},
    {kStrUpdateFromFile, L"Update from File..."},
    {kStrSupportedImporters, L"Supported Importers"},
    {kStrCachingMeshSequence, L"Caching Mesh Sequence... "},
    {kStrCanceling, L"canceling..."},
    {kStrMonitorMaterial, L"Monitor Material"},
    {kStrSingleFileNotFound, L"Single File (File not found)"},
    {kStrUseSequenceMaterial, L"Use Sequence Material"},
    {kStrEnabled, L"Enabled"},
    {kStrPlaybackFrame, L"Playback Frame"},
    {kStrPlaybackType, L"Playback Type"},
    {kStrOutOfRangeType, L"Out-of-Range Type"},
    {kStrPlaybackSnapFrames, L"Playback Snap Frames"},
    {kStrSingleFile, L"Single File"},
    {kStrKeepMemoryFree, L"Keep GB Memory Free"},
    {kStrPlaybackRate, L"Playback Rate"},
    {kStrPlaybackStart, L"Playback Start"},
    {kStrPlaybackEnd, L"Playback End"},
    {kStrNoUsedFile, L"none"},
    {kStrOriginalRange, L"Original Range"},
    {kStrCustomStart, L"Custom Start"},
    {kStrCustomRange, L"Custom Range"},
    {kStrPlaybackGraph, L"Playback Graph"},
    {kStrScale, L"Scale"},
    {kStrInterpolationDisabled, L"Mesh-Interpolation disabled"},
    {kStrShowVertexColors, L"Show Vertex Colors"},
    {kStrEmptyMesh, L"Empty Mesh"},
    {kStrIconDisabled, L"disabled"},
    {kStrNoSpaceForCache, L"There is not enough space available to save the current cache."},
    {kStrOutOfRange, L"Out of range"},
    {kStrFilenameProperty, L"\n\nMXS-Property: filename <string>"},
    {kStrFileNotFound, L"File not found"},
    {kStrShowTooltips, L"Show Tooltips"},
    {kStrMaterial, L"Material"},
    {kStrMultiSubMaterial, L"Multi Sub Material"},
    {kStrUserMaterial, L"User Material"},
    {kStrTexmaps, L"Texmaps"},
    {kStrWarningTitle, L"~~~ Warning ~~~"},
    {kStrLoadingCache, L"Loading Cache..."},
    {kStrSavingCache, L"Saving Cache..."},
    {kStrImportFailed, L"Import failed: %s"},
    {kStrInterpolationVertexCountsDiffer, L"Mesh-Interpolation not possible (vertex counts differ)"},
    {kStrInterpolationFacesDiffer, L"Mesh-Interpolation not possible (faces differ)"},
    {kStrInterpolationNormalsPerCorner, L"Mesh-Interpolation OK (normals per corner)"},
    {kStrInterpolationNormalsRecomputed, L"Mesh-Interpolation OK (normals recomputed)"},
    {kStrInterpolationNotPossible, L"Mesh-Interpolation not possible"},
    {kStrInterpolationOk, L"Mesh-Interpolation OK"},
    {kStrUsed, L"Used"},
    {kStrFree, L"Free"},
    {kStrLimitReached, L"Limit reached !"},
    // Tooltips: what the widget does, then the script property or function that does the same.
    {kStrTipSupportedImporters,
     L"Supported Importers\nThe importer that reads the linked files\n\nMXS-Property: importers "
     L"<integer>"},
    {kStrTipConfigureImporter, L"Configure Importer\nOpens the options of the chosen importer\n\nMXS-Function: none"},
    {kStrTipEnabled, L"Enabled\nShows the mesh of the linked file\n\nMXS-Property: enabled <bool>"},
    {kStrTipShowTooltips, L"Show Tooltips\nShows these tooltips\n\nMXS-Property: showTooltips <bool>"},
    {kStrTipFilesInSequence,
     L"Files in Sequence\nNumber of files linked to the object\n\nMXS-Function: "
     L"GetNumSequenceFiles()"},
    {kStrTipChooseFile, L"Choose a file\n\nMXS-Property: filename <string>"},
    {kStrTipSingleFile,
     L"Single File\nUses only the chosen file, not the whole sequence\n\nMXS-Property: singleFile "
     L"<bool>"},
    {kStrTipUseSequenceMaterial,
     L"Use Sequence Material\nAssigns the materials of the imported file to the object\n\n"
     L"MXS-Property: useSequenceMaterial <bool>"},
    {kStrTipShowVertexColors,
     L"Show Vertex Colors\nShows the vertex colors of the imported mesh\n\nMXS-Property: "
     L"showVertexColors <bool>"},
    {kStrTipReload,
     L"Reload\nReads the linked file again (CTRL: only the current frame)\n\nMXS-Function: "
     L"Reload()"},
    {kStrTipMonitorFile,
     L"Monitor File\nMonitors file-changes of imported file, and reload if file has changed\n\n"
     L"MXS-Property: monitorFile <bool>"},
    {kStrTipMonitorMaterial,
     L"Monitor Material\nMonitors file-changes of the material files, and reload the materials if "
     L"a file has "
     L"changed\n\nMXS-Property: monitorMaterial <bool>"},
    {kStrTipUseCache, L"Use Cache\nKeeps the imported meshes in memory\n\nMXS-Property: useCache <bool>"},
    {kStrTipCacheMeshSequence,
     L"Cache Mesh Sequence\nImports every file of the sequence into the cache\n\nMXS-Function: "
     L"CacheMeshes()"},
    {kStrTipClearCache, L"Clear Cache\nRemoves every mesh from the cache\n\nMXS-Function: ClearCache()"},
    {kStrTipKeepGBMemoryFree,
     L"Keep GB Memory Free\nCaching stops when less physical memory is free\n\nMXS-Property: "
     L"freeMem <integer>"},
    {kStrTipShowUsedMemory, L"Click to show used memory\n\nMXS-Function: none"},
    {kStrTipShowFreeMemory, L"Click to show free memory\n\nMXS-Function: none"},
    {kStrTipPlaybackType,
     L"Playback Type\nHow scene time maps to the files of the sequence\n\nMXS-Property: "
     L"playbackType <integer>"},
    {kStrTipStartFrame,
     L"Start Frame\nScene frame at which the sequence starts\n\nMXS-Property: playbackStart "
     L"<float>"},
    {kStrTipEndFrame,
     L"End Frame\nScene frame at which the sequence ends\n\nMXS-Property: playbackEnd <float>"},
    {kStrTipPlaybackRate,
     L"Playback Rate\nFiles per frame; a negative rate plays backwards\n\nMXS-Property: "
     L"playbackRate <float>"},
    {kStrTipFrame, L"Frame\nThe sequence frame to show (animatable)\n\nMXS-Property: playbackFrame <float>"},
    {kStrTipSnapToFrames,
     L"Snap to Frames\nShows whole files only; off blends between neighbouring files\n\n"
     L"MXS-Property: playbackSnapFrames <bool>"},
    {kStrTipLoop,
     L"Loop\nRepeats the sequence outside its range\n\nMXS-Property: outOfRangeType <integer> (0)"},
    {kStrTipPingPong,
     L"Ping Pong\nPlays the sequence forwards and backwards outside its range\n\n"
     L"MXS-Property: outOfRangeType <integer> (1)"},
    {kStrTipHold,
     L"Hold\nHolds the first and last file outside the range\n\nMXS-Property: outOfRangeType "
     L"<integer> (2)"},
    {kStrTipBlank, L"Blank\nShows no mesh outside the range\n\nMXS-Property: outOfRangeType <integer> (3)"},
    {kStrTipLoadCache, L"Load Cache\nFills the cache from a cache file\n\nMXS-Function: LoadCache <filename>"},
    {kStrTipSaveCache, L"Save Cache\nWrites the cache to a cache file\n\nMXS-Function: SaveCache <filename>"},
    {kStrTipUsedFile, L"Used File\nThe file shown at the current frame\n\nMXS-Function: GetCurrentFile()"},
    {kStrTipScale, L"Scale\nScale of the imported mesh\n\nMXS-Property: scale <float>"},
    {kStrLoadCacheTitle, L" - Load Cache"},
    {kStrSaveCacheTitle, L" - Save Cache"},
    {kStrShowIcon, L"Show Icon"},
    {kStrIconSize, L"Icon Size"},
    {kStrShowOutOfRangeTypes, L"Show Out-of-Range Types"},
    {kStrShowAxisTripod, L"Show Axis Tripod"},
    {kStrShowSequenceNumber, L"Show Sequence Number"},
    {kStrShowIconText, L"Show Icon Text"},
    {kStrTipShowIcon, L"Show Icon\nDraws the icon in the viewports\n\nMXS-Property: showIcon <bool>"},
    {kStrTipSize, L"Size\nEdge length of the icon\n\nMXS-Property: iconSize <float>"},
    {kStrTipShowAxisTripod,
     L"Show Axis Tripod\nDraws the axes of the linked file\n\nMXS-Property: iconShowTripod <bool>"},
    {kStrTipShowOutOfRangeTypes,
     L"Show Out-of-Range Types\nDraws the out-of-range type of a sequence\n\nMXS-Property: "
     L"iconShowORT <bool>"},
    {kStrTipShowSequenceNumber,
     L"Show Sequence Number\nDraws the number of the file shown\n\nMXS-Property: iconShowSeqNum "
     L"<bool>"},
    {kStrTipShowText, L"Show Text\nDraws the status text of the icon\n\nMXS-Property: iconShowText <bool>"},
    {kStrActionTable, L"rkObjects"},
};

}  // namespace

// Returns a pointer straight to the literal in the table, so it stays valid as long as the library
// is loaded and is not subject to the four-call limit of GetString's buffers. The caller must
// neither free nor write to it. Leading and trailing spaces and line breaks come back exactly as
// the table has them; the cache titles, for example, start with " - " so that they can follow
// other text. An unknown id is an ordinary result here, not an error: the caller has to test for
// nullptr before using the text.
const wchar_t* StringTableText(int id) {
    // lower_bound gives the first entry whose id is not less than the wanted one, which takes
    // about seven comparisons for this table. It calls the comparison with the entry on the left
    // and the id on the right, hence the two different parameter types. The search discards half
    // of what is left at each step, so an entry placed out of id order could be skipped and
    // reported as absent although it is in the table. Should two neighbouring entries share an id,
    // the first one's text would be returned and the second could not be reached.
    const auto it =
        std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                         [](const StringTableEntry& entry, int key) { return entry.id < key; });
    // The position alone does not prove a match. With ids 10, 20 and 30, a search for 20 stops at
    // 20 and returns its text; one for 25 stops at 30, where the ids differ, and gives nullptr;
    // one for 35 stops at the end. The end test has to come first, because there is no entry to
    // read at that position.
    return it != std::end(kStrings) && it->id == id ? it->text : nullptr;
}

// Gives callers that need the whole table, rather than one text, a view of the same array the
// lookup searches, so the two cannot disagree. The span owns nothing and may be kept or copied
// freely, since the array has static storage. Its elements are const, so a caller cannot disturb
// the order that StringTableText depends on.
std::span<const StringTableEntry> StringTableEntries() {
    // The span takes its length from the array type, so adding or removing an entry needs no count
    // to be updated here.
    return kStrings;
}
