/*
 * Shows the playback settings and enables just the fields that the chosen playback type uses.
 * UpdateUI is the full refresh and runs the narrower steps in turn: field enabling, reset values,
 * interpolation status, tooltips. Those steps are also public overrides, so each can be called
 * alone and checks for the owner itself. The sequence's file count steers much of it, as playback
 * needs at least two files.
 */
#include "ui/PlaybackParams.h"

#include <QSignalBlocker>

#include "api/IKorvanePanel.h"
#include "api/ParamIds.h"
#include "ui_PlaybackParams.h"
#include "resources/StringIds.h"

PlaybackParams::PlaybackParams(IParamBlock2& block, QWidget* parent)
    : KorvaneRollup(block, parent), ui(std::make_unique<Ui::PlaybackParams>()) {
    ui->setupUi(this);
    ui->meshInterpolation->setStyleSheet(labelStyle);
    // Explicit ids keep each button's number fixed; a button group would otherwise hand out
    // negative ids of its own.
    ui->outOfRangeType->setId(ui->radio_loop, 0);
    ui->outOfRangeType->setId(ui->radio_pingpong, 1);
    ui->outOfRangeType->setId(ui->radio_hold, 2);
    ui->outOfRangeType->setId(ui->radio_blank, 3);
    FillPlaybackTypeList();
    ui->playbackRate->setResetValue(1.0);
    const int index = ui->playbackType->findData(block.GetInt(kParamPlaybackType, 0));
    if (index >= 0) ui->playbackType->setCurrentIndex(index);
}

PlaybackParams::~PlaybackParams() = default;

void PlaybackParams::FillPlaybackTypeList() {
    const QSignalBlocker blocker(ui->playbackType);
    ui->playbackType->clear();
    // The four type names must have consecutive string ids from kStrOriginalRange on, in the order
    // of the types. The type is also stored as item data, which the constructor searches for.
    for (int type = 0; type < 4; ++type) ui->playbackType->addItem(ResourceText(kStrOriginalRange + type), type);
}

void PlaybackParams::UpdateUI(TimeValue) {
    if (!owner) return;
    const int count = owner->Sequence().Count();
    // Fewer than two files disable the whole rollup, so the fields' own states are then left as
    // they were.
    setEnabled(count >= 2);
    if (count >= 2) ShowPlaybackType(paramBlock->GetInt(kParamPlaybackType, 0));
    SetPlaybackResetValues();
    UpdateInterpolationStatus();
    RefreshTooltips();
}

void PlaybackParams::UpdateParameterUI(TimeValue t, ParamID, int) {
    if (owner) RedrawViews(t);
}

// Type 1 enables start and rate, type 2 start, end and rate, type 3 only the frame field, and type
// 0 only the rate. Any other value changes nothing.
void PlaybackParams::ShowPlaybackType(int type) {
    if (!owner || type < 0 || type > 3) return;
    // Which playback types use each field: Original Range, Custom Start, Custom Range, Graph.
    const bool start = type == 1 || type == 2;
    const bool end = type == 2;
    const bool rate = type != 3;
    const bool frame = type == 3;
    ui->label_startFrame->setEnabled(start);
    ui->playbackStart->setEnabled(start);
    ui->label_endFrame->setEnabled(end);
    ui->playbackEnd->setEnabled(end);
    ui->label_playbackRate->setEnabled(rate);
    ui->playbackRate->setEnabled(rate);
    ui->label_frame->setEnabled(frame);
    ui->playbackFrame->setEnabled(frame);
}

void PlaybackParams::SetPlaybackResetValues() {
    if (!owner) return;
    ui->playbackStart->setResetValue(0.0);
    const int count = owner->Sequence().Count();
    // Files count from 0, so ten files reset the end to 9. With one file or none the former reset
    // value stays.
    if (count - 1 > 0) ui->playbackEnd->setResetValue(count - 1);
}

void PlaybackParams::UpdateInterpolationStatus() {
    if (!owner) return;
    // The owner answers with a string id, which serves both as the text to show and as the key for
    // its colour.
    const int text = owner->InterpolationStatusText();
    ui->meshInterpolation->setText(ResourceText(text));
    // The status colour warns; a blend that works says so in a colour of its own, and a single
    // file, which has nothing to blend, in the labels' own.
    const bool works = text == kStrInterpolationOk || text == kStrInterpolationNormalsPerCorner ||
                       text == kStrInterpolationNormalsRecomputed;
    const QString style = owner->Sequence().Count() <= 1 ? QString()
                          : works ? QStringLiteral("QLabel {color: rgb(120, 200, 120) }")
                                  : labelStyle;
    // Setting a style sheet makes Qt polish the label again, so an unchanged style is not set a
    // second time.
    if (ui->meshInterpolation->styleSheet() != style) ui->meshInterpolation->setStyleSheet(style);
}

void PlaybackParams::RefreshTooltips() {
    if (!owner) return;
    // Comes first so that Tooltip, which gives an empty text when tooltips are off, already
    // follows the current switch.
    StoreTooltipSetting();
    const std::pair<QWidget*, int> tips[] = {
        {ui->playbackType, kStrTipPlaybackType},  {ui->playbackStart, kStrTipStartFrame},      {ui->playbackEnd, kStrTipEndFrame},
        {ui->playbackRate, kStrTipPlaybackRate},  {ui->playbackFrame, kStrTipFrame},      {ui->playbackSnapFrames, kStrTipSnapToFrames},
        {ui->radio_loop, kStrTipLoop},    {ui->radio_pingpong, kStrTipPingPong},     {ui->radio_hold, kStrTipHold},
        {ui->radio_blank, kStrTipBlank},
    };
    for (const auto& [widget, id] : tips) widget->setToolTip(Tooltip(id));
}
