/*
 * Walks a class's block descriptors, finds the matching block in the edited object, and wraps each
 * widget the class creates for a parameter map in a frame with a title bar. The rollups list
 * records those frames with raw pointers, and GetMapWidget, InvalidateUI and CloseAll work from it
 * alone. BeginEditParams only adds to the list, so EndEditParams has to run between two objects to
 * empty it.
 */
#include "host/qt/RollupPanel.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "host/ClassDesc.h"
#include "host/Interface.h"
#include "host/qt/QMaxParamBlockWidget.h"
#include "host/qt/WheelNeedsFocus.h"

namespace MaxSDK {
namespace {

// The block of obj that desc describes, or none.
IParamBlock2* FindBlock(ReferenceTarget& obj, const ParamBlockDesc2& desc) {
    // Descriptors are matched by address, not by content. An empty reference slot fails the
    // dynamic_cast and is passed over.
    for (int i = 0; i < obj.NumRefs(); ++i)
        if (auto* block = dynamic_cast<IParamBlock2*>(obj.GetReference(i)); block && block->GetDesc() == &desc)
            return block;
    return nullptr;
}

}  // namespace

RollupPanel::RollupPanel(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("rollupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("rollupStack"));
    stack = new QVBoxLayout(content);
    stack->setContentsMargins(3, 3, 3, 3);
    stack->setSpacing(3);
    // The stretch stays the last item of the stack and pushes the rollups to the top;
    // BeginEditParams inserts each frame just before it.
    stack->addStretch(1);
    scroll->setWidget(content);
}

RollupPanel::~RollupPanel() { CloseAll(); }

void RollupPanel::BeginEditParams(ClassDesc2& cd, ReferenceTarget& obj) {
    const unsigned int openState = cd.InitialRollupPageState();
    for (int d = 0; d < cd.NumParamBlockDescs(); ++d) {
        ParamBlockDesc2* desc = cd.GetParamBlockDesc(d);
        if (!(desc->flags & P_AUTO_UI_QT)) continue;
        IParamBlock2* block = FindBlock(obj, *desc);
        if (!block) continue;
        for (MapID mapId : desc->maps) {
            std::wstring title;
            int flags = 0, category = 0;
            QMaxParamBlockWidget* widget = cd.CreateQtWidget(obj, *block, mapId, title, flags, category);
            if (!widget) continue;

            auto* frame = new QWidget(stack->parentWidget());
            frame->setObjectName(QStringLiteral("rollup_%1").arg(mapId));
            auto* column = new QVBoxLayout(frame);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto* titleBar = new QToolButton(frame);
            titleBar->setObjectName(QStringLiteral("rollupTitle_%1").arg(mapId));
            titleBar->setText(QString::fromStdWString(title));
            titleBar->setCheckable(true);
            titleBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            titleBar->setAutoRaise(false);
            column->addWidget(titleBar);
            widget->setParent(frame);
            column->addWidget(widget);
            // Bit n of the state opens the nth rollup, counted across all blocks: 5 (binary 101)
            // opens the first and third. A map without a widget uses no bit, since only finished
            // rollups are counted.
            const bool open = (openState >> rollups.size()) & 1;
            // Set before the toggled signal is connected, so arrow and visibility are set by hand
            // here.
            titleBar->setChecked(open);
            titleBar->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            widget->setVisible(open);
            connect(titleBar, &QToolButton::toggled, widget, [titleBar, widget](bool on) {
                titleBar->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
                widget->setVisible(on);
            });
            stack->insertWidget(stack->count() - 1, frame);

            widget->BindParamBlock(*block, mapId);
            // Reaches only the boxes that exist by now, so the widget must have built its controls
            // already.
            WheelNeedsFocus(*widget);
            rollups.push_back({frame, titleBar, widget, block, mapId});
        }
    }
    // Runs after the loop, so a widget's UpdateUI can already reach its sibling rollups through
    // GetMapWidget.
    const TimeValue t = GetCOREInterface()->GetTime();
    for (const Rollup& r : rollups) r.widget->UpdateUI(t);
}

void RollupPanel::EndEditParams(ClassDesc2&, ReferenceTarget&) { CloseAll(); }

void RollupPanel::CloseAll() {
    // The frame is the parent of title bar and widget, so deleting it deletes both and takes it
    // out of the layout.
    for (const Rollup& r : rollups) delete r.frame;
    rollups.clear();
}

QMaxParamBlockWidget* RollupPanel::GetMapWidget(IParamBlock2& block, int mapId) {
    for (const Rollup& r : rollups)
        if (r.block == &block && r.mapId == mapId) return r.widget;
    return nullptr;
}

// Several blocks can share one descriptor, so the search goes on after a match.
void RollupPanel::InvalidateUI(ParamBlockDesc2& desc) {
    const TimeValue t = GetCOREInterface()->GetTime();
    for (const Rollup& r : rollups)
        if (r.widget->BoundParamBlock() && r.widget->BoundParamBlock()->GetDesc() == &desc)
            r.widget->RefreshFromParamBlock(t);
}

// The index counts from 0 and is not checked; it must be below RollupCount().
QString RollupPanel::RollupTitle(int i) const { return rollups[i].titleBar->text(); }

}  // namespace MaxSDK
