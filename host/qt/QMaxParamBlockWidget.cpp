/*
 * Mirrors one parameter block into the child widgets of a rollup and writes the user's changes
 * back. Binding matches children to parameters by object name; each match yields a function that
 * shows the block's value and a signal connection that writes the widget's. A write comes back as
 * a change notification, where a flag of the map keeps its own widget from being refilled and a
 * count shared by the maps separates edits from changes made elsewhere.
 */
#include "host/qt/QMaxParamBlockWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "host/Interface.h"
#include "host/qt/ParamEdits.h"
#include "host/qt/QmaxSpinBox.h"

namespace MaxSDK {

// Parameter maps are plain reference makers of the host.
constexpr SClass_ID REF_MAKER_CLASS_ID = 0x100;

// Writes of a widget under way in any map: the other maps of the block see them too, and they
// are edits, not changes from elsewhere.
int widgetWrites = 0;

// The host's parameter map: a dependent of the block that mirrors it into the rollup's widgets.
class ParamMapBinding : public ReferenceMaker {
public:
    // The reference comes first: Connect dereferences block, which SetReference fills.
    ParamMapBinding(QMaxParamBlockWidget& rollup, IParamBlock2& block, MapID map) : widget(rollup), mapId(map) {
        ReplaceReference(0, &block);
        Connect();
    }
    // The widgets can outlive the map when the rollup is bound again, and the connected lambdas
    // capture this, so the connections are cut here.
    ~ParamMapBinding() override {
        for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
        DeleteAllRefs();
    }

    SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, bool) override {
        // With block null, Show and Write do nothing from here on.
        if (message == REFMSG_TARGET_DELETED) {
            block = nullptr;
        } else if (message == REFMSG_CHANGE && block && !writing) {
            // The message does not say which parameter changed, so the block is asked; a negative
            // id refreshes every bound parameter.
            const ParamID id = block->LastNotifyParamID();
            const TimeValue t = GetCOREInterface()->GetTime();
            Show(id, t);
            widget.UpdateParameterUI(t, id, 0);
            if (widgetWrites == 0) ReportParamChange(block, id);
        } else if (message == REFMSG_CHANGE && block) {
            // This map's own write: the widget already holds the value, so Show is left out.
            widget.UpdateParameterUI(GetCOREInterface()->GetTime(), block->LastNotifyParamID(), 0);
        }
        return REF_SUCCEED;
    }

    // Shows parameter id (every bound parameter for -1) at time t.
    void Show(ParamID id, TimeValue t) {
        // The show functions use block unchecked and rely on this test.
        if (!block) return;
        for (Bound& b : bound)
            if (id < 0 || b.id == id) b.show(t);
    }

    IParamBlock2* block = nullptr;
    QMaxParamBlockWidget& widget;
    MapID mapId;

protected:
    void SetReference(int, RefTargetHandle target) override { block = static_cast<IParamBlock2*>(target); }

private:
    struct Bound {
        ParamID id;
        std::function<void(TimeValue)> show;
    };

    // Values go to the block at the current time for animatable parameters, at 0 otherwise.
    TimeValue WriteTime(const ParamDef& def) const {
        // At time 320 an animatable parameter is written at 320, any other at 0.
        return (def.flags & P_ANIMATABLE) ? GetCOREInterface()->GetTime() : 0;
    }
    // Writes value and reports the edit; continuing: a spin box is being dragged.
    template <class T>
    void Write(const ParamDef& def, T value, bool continuing = false) {
        if (!block) return;
        const TimeValue t = WriteTime(def);
        ParamEdit edit{block, def.id, t, std::is_same_v<T, float>, 0, 0, 0, 0, continuing};
        if (edit.isFloat)
            edit.floatBefore = block->GetFloat(def.id, t);
        else
            edit.intBefore = block->GetInt(def.id, t);
        // Both marks must be up during SetValue, because NotifyRefChanged reads them to recognise
        // the write.
        writing = true;
        ++widgetWrites;
        block->SetValue(def.id, t, value);
        --widgetWrites;
        writing = false;
        if (!block) return;  // the change deleted the object
        // Read back from the block at the same time t, so the edit holds what was stored, not what
        // was asked for.
        if (edit.isFloat)
            edit.floatAfter = block->GetFloat(def.id, t);
        else
            edit.intAfter = block->GetInt(def.id, t);
        ReportParamEdit(edit);
    }

    void Connect() {
        const ParamBlockDesc2& desc = *block->GetDesc();
        // The search is recursive and over QObject, not QWidget, because a QButtonGroup is no
        // widget.
        for (QObject* child : widget.findChildren<QObject*>()) {
            const ParamDef* def = desc.FindParamByName(child->objectName().toStdWString());
            // The name is compared again so that only an exact spelling binds, however loosely the
            // lookup matches. Tab parameters are skipped: the reads and writes here carry no tab
            // index.
            if (!def || def->internalName != child->objectName().toStdWString() || IsTabType(def->type)) continue;
            BindOne(*def, child);
        }
        // The first fill; the show functions block signals, so it writes nothing back.
        Show(-1, GetCOREInterface()->GetTime());
    }

    // The write lambdas keep def by reference, so the block's description must outlive the map. A
    // child of a kind not handled here stays unbound.
    void BindOne(const ParamDef& def, QObject* child) {
        const ParamID id = def.id;
        if (auto* check = qobject_cast<QCheckBox*>(child)) {
            // Turns null when the widget is destroyed, so a later Show skips it.
            QPointer<QCheckBox> p(check);
            bound.push_back({id, [this, p, id](TimeValue t) {
                                 if (!p) return;
                                 // Without the blocker, showing a value would emit toggled and be
                                 // written back as a user's edit.
                                 QSignalBlocker blocker(p.data());
                                 p->setChecked(block->GetInt(id, t) != 0);
                             }});
            connections.push_back(QObject::connect(check, &QCheckBox::toggled,
                                                   [this, &def](bool on) { Write(def, on ? 1 : 0); }));
        } else if (auto* spin = qobject_cast<QSpinBox*>(child)) {
            QPointer<QSpinBox> p(spin);
            // Set before the first Show, since Qt's default range of 0 to 99 would display 250 as
            // 99. Fractions of the limits are cut: 10.5 becomes 10.
            if (def.range) spin->setRange(static_cast<int>(def.range->first), static_cast<int>(def.range->second));
            spin->setSingleStep(1);
            // A reset value the rollup has already set wins over the parameter's default.
            if (auto* qmax = qobject_cast<QmaxSpinBox*>(spin); qmax && !qmax->hasResetValue())
                qmax->setResetValue(def.def.i);
            bound.push_back({id, [this, p, id](TimeValue t) {
                                 if (!p) return;
                                 QSignalBlocker blocker(p.data());
                                 p->setValue(block->GetInt(id, t));
                             }});
            connections.push_back(QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), [this, &def, p](int v) {
                // A plain QSpinBox gives null here, so its edits are never marked continuing.
                const auto* qmax = qobject_cast<QmaxSpinBox*>(p.data());
                Write(def, v, qmax && qmax->isInteractive());
            }));
        } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(child); dspin && IsFloatType(BaseType(def.type))) {
            QPointer<QDoubleSpinBox> p(dspin);
            // Comes before the range because Qt rounds the limits to the current decimals: with
            // its default of two, 0.001 would become 0. Showing 0.12345 displays 0.123 but leaves
            // the block's value alone, as signals are blocked.
            dspin->setDecimals(3);
            if (def.range) dspin->setRange(def.range->first, def.range->second);
            dspin->setSingleStep(0.1);
            if (auto* qmax = qobject_cast<QmaxDoubleSpinBox*>(dspin); qmax && !qmax->hasResetValue())
                qmax->setResetValue(def.def.f);
            bound.push_back({id, [this, p, id](TimeValue t) {
                                 if (!p) return;
                                 QSignalBlocker blocker(p.data());
                                 p->setValue(block->GetFloat(id, t));
                             }});
            connections.push_back(
                QObject::connect(dspin, qOverload<double>(&QDoubleSpinBox::valueChanged), [this, &def, p](double v) {
                    const auto* qmax = qobject_cast<QmaxDoubleSpinBox*>(p.data());
                    Write(def, static_cast<float>(v), qmax && qmax->isInteractive());
                }));
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            QPointer<QComboBox> p(combo);
            bound.push_back({id, [this, p, id](TimeValue t) {
                                 if (!p) return;
                                 // Entries are found by their data, not their position: with data
                                 // 10, 20, 30 the value 20 selects index 1. A value without an
                                 // entry leaves the selection as it is.
                                 const int index = p->findData(QVariant::fromValue<qulonglong>(block->GetInt(id, t)));
                                 if (index < 0) return;
                                 QSignalBlocker blocker(p.data());
                                 p->setCurrentIndex(index);
                             }});
            connections.push_back(QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged),
                                                   [this, &def, p](int index) {
                                                       // Qt reports index -1 when the selection is cleared,
                                                       // which stands for no value to write.
                                                       if (!p || index < 0) return;
                                                       Write(def, static_cast<int>(p->itemData(index).toLongLong()));
                                                   }));
        } else if (auto* group = qobject_cast<QButtonGroup*>(child)) {
            QPointer<QButtonGroup> p(group);
            bound.push_back({id, [this, p, id](TimeValue t) {
                                 if (!p) return;
                                 // The parameter's value is the button's id; an id without a
                                 // button changes nothing.
                                 if (QAbstractButton* button = p->button(block->GetInt(id, t))) {
                                     QSignalBlocker blocker(button);
                                     button->setChecked(true);
                                 }
                             }});
            // idClicked comes from clicks only, so setChecked above cannot cause a write.
            connections.push_back(
                QObject::connect(group, &QButtonGroup::idClicked, [this, &def](int v) { Write(def, v); }));
        }
    }

    std::vector<Bound> bound;
    std::vector<QMetaObject::Connection> connections;
    bool writing = false;
};

QMaxParamBlockWidget::QMaxParamBlockWidget(QWidget* parent) : QWidget(parent) {}

// Defined here because destroying the binding needs the complete ParamMapBinding.
QMaxParamBlockWidget::~QMaxParamBlockWidget() = default;

void QMaxParamBlockWidget::BindParamBlock(IParamBlock2& block, MapID mapId) {
    // The old map must go before the new one is built. Otherwise a new range of 0 to 10 on a spin
    // box at 50 would emit 10, and the old map would write it into the old block.
    binding.reset();
    binding = std::make_unique<ParamMapBinding>(*this, block, mapId);
}

// Null before the first binding and also once the bound block was deleted; BoundMapId still gives
// the map's id in the second case.
IParamBlock2* QMaxParamBlockWidget::BoundParamBlock() const { return binding ? binding->block : nullptr; }

MapID QMaxParamBlockWidget::BoundMapId() const { return binding ? binding->mapId : -1; }

void QMaxParamBlockWidget::RefreshFromParamBlock(TimeValue t) {
    if (binding) binding->Show(-1, t);
    UpdateUI(t);
}

}  // namespace MaxSDK
