#pragma once
// The root of everything the host animates, references and saves.
#include <cstdint>
#include <string>

#include "host/ClassId.h"

using DWORD = uint32_t;

class BaseInterface;
class Interface;

class Animatable {
public:
    virtual ~Animatable();
    // Destroys the object; the host calls this instead of delete.
    virtual void DeleteThis() { delete this; }

    virtual Class_ID ClassID() { return Class_ID(); }
    virtual SClass_ID SuperClassID() = 0;
    virtual void GetClassName(std::wstring& name) { name.clear(); }

    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int i) { return nullptr; }
    virtual std::wstring SubAnimName(int i) { return {}; }

    // The command panel opens and closes the object's parameters through these.
    virtual void BeginEditParams(Interface* ip, unsigned long flags, Animatable* prev) {}
    virtual void EndEditParams(Interface* ip, unsigned long flags, Animatable* next) {}

    // Interfaces by id; none by default.
    virtual BaseInterface* GetInterface(const Interface_ID& id) { return nullptr; }

    // The per-object flag word; the bits' meaning belongs to their users.
    void SetAFlag(DWORD mask) { aflag |= mask; }
    void ClearAFlag(DWORD mask) { aflag &= ~mask; }
    bool TestAFlag(DWORD mask) const { return (aflag & mask) != 0; }
    DWORD GetAFlags() const { return aflag; }

    // True once the object has been deleted from the scene (it may still be held by undo).
    static bool IsDeleted(const Animatable* anim) { return anim && anim->TestAFlag(A_IS_DELETED); }
    static constexpr DWORD A_IS_DELETED = 0x40000000;

protected:
    DWORD aflag = 0;
};
