#include "sequence/MapTime.h"

#include "object/Korvane.h"
#include "api/ParamIds.h"

int Korvane::MapTime(TimeValue t) {
    PlaybackSettings settings;
    settings.fileCount = sequence.Count();
    settings.singleFile = sequence.singleFile;
    settings.indexOfName = sequence.IndexOfName();
    settings.playbackType = ParamInt(kParamPlaybackType);
    settings.playbackStart = ParamFloat(kParamPlaybackStart, 0);
    settings.playbackEnd = ParamFloat(kParamPlaybackEnd, 0);
    settings.playbackRate = ParamFloat(kParamPlaybackRate, 0);
    settings.playbackFrame = ParamFloat(kParamPlaybackFrame, t);
    settings.playbackSnapFrames = ParamInt(kParamPlaybackSnapFrames) != 0;
    settings.outOfRangeType = ParamInt(kParamOutOfRangeType);
    settings.time = t;
    settings.ticksPerFrame = GetTicksPerFrame();

    SequencePosition previous;
    previous.indexA = indexA;
    previous.indexB = indexB;
    previous.fraction = fraction;
    previous.beforeRange = beforeRange;
    previous.afterRange = afterRange;
    const SequencePosition position = ::MapTime(settings, previous);
    indexA = position.indexA;
    indexB = position.indexB;
    fraction = position.fraction;
    beforeRange = position.beforeRange;
    afterRange = position.afterRange;
    return position.index;
}
