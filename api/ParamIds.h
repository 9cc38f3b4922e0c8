#pragma once
// The object's one parameter block, "MainParams": every user setting by id. The ids are part of
// the scene format and the internal names are the script property names.
#include "host/ParamBlock2.h"

enum KorvaneParamId : ParamID {
    kParamImporters = 0,
    kParamEnabled = 1,
    kParamShowTooltips = 2,
    kParamFilename = 3,
    kParamSingleFile = 4,
    kParamUseSequenceMaterial = 5,
    kParamShowVertexColors = 6,
    kParamScale = 7,
    kParamMonitorFile = 8,
    kParamMonitorMaterial = 9,
    kParamUseCache = 10,
    kParamFreeMem = 11,
    kParamPlaybackType = 12,
    kParamPlaybackStart = 13,
    kParamPlaybackEnd = 14,
    kParamPlaybackRate = 15,
    kParamPlaybackFrame = 16,
    kParamPlaybackSnapFrames = 17,
    kParamOutOfRangeType = 18,
    kParamSeqMaterial = 19,
    kParamSeqMultiMaterial = 20,
    kParamUserMaterial = 21,
    kParamTexmaps = 22,
    kParamShowIcon = 100,
    kParamIconSize = 101,
    kParamIconShowText = 102,
    kParamIconShowTripod = 103,
    kParamIconShowORT = 104,
    kParamIconShowSeqNum = 105,
};

constexpr BlockID kMainParamsBlockId = 0;
// Parameter maps: 0 the warning rollup, 1 main, 2 cache, 3 playback, 4 icon.
enum KorvaneMapId : MapID { kMapWarning = 0, kMapMain = 1, kMapCache = 2, kMapPlayback = 3, kMapIcon = 4 };

// Option tag of the file-name parameter that holds the sequence name after a cache file was loaded.
constexpr unsigned int kFilenameOptionSequenceName = 0xC0000011;
