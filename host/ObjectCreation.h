#pragma once
// Interactive creation: the host creates an object through its class descriptor and hands the
// user's clicks to the object's creation callback until the callback stops or aborts. Where the
// clicks come from differs per host program (a click source); the command line clicks once at
// the origin. Main thread only.
#include <memory>

#include "host/IPoint2.h"
#include "host/Matrix3.h"

class ClassDesc;
class INode;
class ViewExp;

// Mouse messages.
constexpr int MOUSE_ABORT = 0;
constexpr int MOUSE_POINT = 1;
constexpr int MOUSE_MOVE = 2;

// Results of the creation callback.
constexpr int CREATE_STOP = 0;      // done: the object stays
constexpr int CREATE_CONTINUE = 1;  // wants more clicks
constexpr int CREATE_ABORT = -1;    // nothing is created

class CreateMouseCallBack {
public:
    virtual ~CreateMouseCallBack() = default;
    // msg: a mouse message; point: the index of the click (0 for the first); m: the mouse in
    // window pixels; mat: the node's transform, which the callback may move.
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};

struct CreationClick {
    ViewExp* view = nullptr;
    int msg = MOUSE_POINT;
    IPoint2 position;
    int flags = 0;
};

class ICreationClickSource {
public:
    virtual ~ICreationClickSource() = default;
    // The next mouse event, or false when the user gives up (the creation is aborted).
    virtual bool NextClick(CreationClick& click) = 0;
};

// The command line's default: one click at the origin of a viewport that is always alive.
void SetCreationClickSource(std::unique_ptr<ICreationClickSource> source);

// Creates an instance of cd in a new node named after the class's script name and runs its
// creation callback. The node, or none when the object has no callback or creation was aborted.
INode* StartObjectCreation(ClassDesc* cd);
