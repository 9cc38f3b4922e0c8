#pragma once
// The materials that came with the shown file, built into host materials on the object's node,
// and the user's own material, which comes back when the sequence materials are turned off. It
// holds the object's material references 1 to 3. Main thread.
#include "host/Animatable.h"
#include "values/MaterialSet.h"

class INode;
class IParamBlock2;
class Mtl;
class Texmap;

namespace korvane {

// The host's animatable flag bits of the materials.
constexpr DWORD kFlagAssigningMaterial = 0x800000;  // on the object while it assigns a node material
constexpr DWORD kFlagBuiltByKorvane = 0x400000;     // on materials the object built

class SequenceMaterials {
public:
    // What the materials read of their object and ask of it. Main thread.
    class Owner {
    public:
        // The node that shows the object, or none.
        virtual INode* MaterialNode() = 0;
        virtual bool UseSequenceMaterial() const = 0;
        // The block whose texmaps table holds the bitmaps the materials use, or none.
        virtual IParamBlock2* TexmapBlock() = 0;
        // Makes m reference ref of the object through the host's reference protocol, which comes
        // back as SetReference.
        virtual void ReplaceMaterialReference(int ref, Mtl* m) = 0;
        // Marks the object while it assigns the node's material: that change must not rebuild.
        virtual void MarkAssigningMaterial(bool assigning) = 0;

    protected:
        ~Owner() = default;
    };

    // The object's references that the materials hold.
    static constexpr int kSequenceMaterialRef = 1, kMultiMaterialRef = 2, kUserMaterialRef = 3;

    explicit SequenceMaterials(Owner& owner) : owner(owner) {}

    // References 1 to 3; none for another.
    Mtl* Reference(int ref) const;
    void SetReference(int ref, Mtl* m);
    bool Holds(const void* target) const;
    // After a scene load: the marks by which the materials are known as built, which the host
    // does not save.
    void MarkBuilt();

    // Shows set's materials on the node: built on first need, then refilled in place (set is kept
    // as the applied one even with the sequence materials off).
    void Apply(const MaterialSet& set);
    // Shows the applied materials again (the sequence materials were turned on).
    void Reapply();
    // Shows material, or the user's material with the sequence materials off; keeps the node's
    // own material as the user's.
    void SetNodeMaterial(Mtl* material);
    void ShowUserMaterial() { SetNodeMaterial(user); }
    // No file is shown: no material of one.
    void Forget();
    const MaterialSet& Applied() const { return applied; }

private:
    void Build(const MaterialSet& set);
    Mtl* Create(const MaterialSet& set, int index);
    void Fill(Mtl* m, const MaterialSet& set, int index);
    // The bitmap texture of the texmaps table with the record's file and UV values, or a new one
    // appended to it.
    Texmap* FindOrCreateBitmap(const TextureRecord& t);

    Owner& owner;
    MaterialSet applied;
    Mtl* sequence = nullptr;  // reference 1
    Mtl* multi = nullptr;     // reference 2
    Mtl* user = nullptr;      // reference 3
};

}  // namespace korvane
