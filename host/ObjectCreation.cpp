/*
 * Creates an object from its class descriptor, gives it a node and drives the object's mouse
 * callback with clicks from the installed source, or with one click at the origin. The callback's
 * result decides whether the node is kept or deleted.
 */
#include "host/ObjectCreation.h"

#include "host/ClassDesc.h"
#include "host/Interface.h"
#include "host/ViewExp.h"

namespace {

class OriginClick : public ICreationClickSource {
public:
    bool NextClick(CreationClick& click) override {
        if (clicked) return false;
        clicked = true;
        click = {&view, MOUSE_POINT, IPoint2(0, 0), 0};
        return true;
    }

private:
    ViewExp view;
    bool clicked = false;
};

std::unique_ptr<ICreationClickSource>& ClickSource() {
    static std::unique_ptr<ICreationClickSource> source;
    return source;
}

}  // namespace

void SetCreationClickSource(std::unique_ptr<ICreationClickSource> source) { ClickSource() = std::move(source); }

INode* StartObjectCreation(ClassDesc* cd) {
    if (!cd) return nullptr;
    auto* obj = dynamic_cast<Object*>(static_cast<Animatable*>(cd->Create(false)));
    if (!obj) return nullptr;
    CreateMouseCallBack* callback = obj->GetCreateMouseCallBack();
    if (!callback) {
        // No node holds the object yet, so it is deleted directly.
        obj->DeleteThis();
        return nullptr;
    }
    Scene& scene = GetCOREInterface()->GetScene();
    INode* node = scene.CreateObjectNode(obj, cd->InternalName() ? cd->InternalName() : cd->ClassName());

    // The command line has one click per creation; a program with viewports installs its own source.
    OriginClick originClick;
    ICreationClickSource& source = ClickSource() ? *ClickSource() : originClick;
    int point = 0;
    for (;;) {
        CreationClick click;
        const bool more = source.NextClick(click);
        // When the clicks run out, the callback still gets a last call with MOUSE_ABORT. The node
        // is then deleted whatever it returns, even CREATE_STOP.
        if (!more) click.msg = MOUSE_ABORT;
        Matrix3 tm = node->GetNodeTM(GetCOREInterface()->GetTime());
        const int result = callback->proc(click.view, click.msg, point, click.flags, click.position, tm);
        // Written back before the result is examined, so that a transform set on the final click
        // is kept.
        node->SetNodeTM(GetCOREInterface()->GetTime(), tm);
        if (result == CREATE_STOP && more) return node;
        if (result == CREATE_ABORT || !more) {
            scene.DeleteNode(node);
            return nullptr;
        }
        if (click.msg == MOUSE_POINT) ++point;
    }
}
