#pragma once
// A reference maker that counts the change notifications of one target: how a program or a test
// hears an object tell its dependents that it changed. Main thread only.
#include "host/Reference.h"

class ChangeListener : public ReferenceMaker {
public:
    explicit ChangeListener(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~ChangeListener() override { DeleteAllRefs(); }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               bool) override {
        if (message == REFMSG_CHANGE) ++changes;
        return REF_SUCCEED;
    }
    int changes = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }

private:
    RefTargetHandle target = nullptr;
};
