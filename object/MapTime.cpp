/*
 * Connects the object to the free function ::MapTime, which turns a time into a place in the
 * sequence. It gathers the file facts and playback parameters, passes the previous position along,
 * then stores the mapped position in the object and returns the file index. A call therefore
 * changes the object's state.
 */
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
    // Read at t because this parameter can be animated; start, end and rate cannot, and are read
    // at 0.
    settings.playbackFrame = ParamFloat(kParamPlaybackFrame, t);
    settings.playbackSnapFrames = ParamInt(kParamPlaybackSnapFrames) != 0;
    settings.outOfRangeType = ParamInt(kParamOutOfRangeType);
    settings.time = t;
    settings.ticksPerFrame = GetTicksPerFrame();

    SequencePosition previous;
    previous.indexA = position.indexA;
    previous.indexB = position.indexB;
    previous.fraction = position.fraction;
    previous.beforeRange = position.beforeRange;
    previous.afterRange = position.afterRange;
    const SequencePosition mapped = ::MapTime(settings, previous);
    position.indexA = mapped.indexA;
    position.indexB = mapped.indexB;
    position.fraction = mapped.fraction;
    position.beforeRange = mapped.beforeRange;
    position.afterRange = mapped.afterRange;
    return mapped.index;
}
