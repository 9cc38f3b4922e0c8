// Where the scene time puts the object in its sequence, from the parameters as they are now.
#include "sequence/MapTime.h"

#include "object/Korvane.h"
#include "api/ParamIds.h"

using korvane::MapTime;
using korvane::PlaybackSettings;
using korvane::SequencePosition;

int Korvane::UpdatePosition(TimeValue t) {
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
    position.mapped = MapTime(settings, position.mapped);
    return position.mapped.index;
}

int32_t Korvane::NearerIndex() const {
    return position.mapped.fraction >= 0.5f ? position.mapped.indexB : position.mapped.indexA;
}

int Korvane::ShownIndex(TimeValue t) {
    // The panel's question leaves the object where its last evaluation put it: a script may
    // have evaluated it at another time and ask about that next.
    const SequencePosition kept = position.mapped;
    UpdatePosition(t);
    const int index = NearerIndex();
    position.mapped = kept;
    return index;
}
