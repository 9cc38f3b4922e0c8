/*
 * Writes the scene as nested chunks and builds it again from such bytes. SaveSceneFile has
 * SceneWriter gather the objects the nodes use, number them and write them ahead of the nodes, all
 * in memory before the file is replaced. Loading goes from LoadSceneFile through LoadSceneBytes to
 * SceneReader; objects and nodes refer to objects by position in the file, and a position must
 * name one already read in full. ObjectPool keeps the loaded objects alive until nodes hold them.
 * Both sides rely on the same field order, so a change to a writing function needs its match in
 * the reading one.
 */
#include "host/SceneFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include <sys/stat.h>

#include "host/HostClasses.h"
#include "host/Interface.h"
#include "host/ParamBlock2.h"
#include "platform/AtomicFile.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace {

// The reader accepts this version alone, so raising it shuts out files saved before. New optional
// data can go in a new chunk at the top level or inside an object or node, where unknown ids are
// passed over.
constexpr uint32_t kVersion = 1;
// Larger scene files are not ours to read in one go.
constexpr size_t kMaxSceneBytes = size_t(1) << 30;
constexpr ULONG kMaxNameUnits = 4096;
constexpr ULONG kMaxValueUnits = 1u << 20;

// Top-level chunks.
constexpr USHORT kSettingsChunk = 0x0001;
constexpr USHORT kSceneFolderChunk = 0x0002;
constexpr USHORT kObjectChunk = 0x0010;
constexpr USHORT kNodeChunk = 0x0020;
// Inside an object chunk; the class chunk comes first.
constexpr USHORT kClassChunk = 0x0011;
constexpr USHORT kBlockOwnerChunk = 0x0012;  // parameter blocks: whose descriptor they have
constexpr USHORT kOwnDataChunk = 0x0013;     // what the object's Save wrote
constexpr USHORT kRefsChunk = 0x0014;
constexpr USHORT kParamsChunk = 0x0015;
constexpr USHORT kParamChunk = 0x0016;
// Inside a node chunk.
constexpr USHORT kNodeInfoChunk = 0x0021;
constexpr USHORT kNodeNameChunk = 0x0022;
constexpr USHORT kNodeTransformChunk = 0x0023;
constexpr USHORT kNodeUserPropsChunk = 0x0024;  // left out when empty; earlier readers skip it
constexpr USHORT kNodeLayerChunk = 0x0025;      // left out for the default layer

// An index that names no object: a null reference, or one to a target Collect left out.
constexpr int32_t kNone = -1;

// Names a class by its super class and both halves of its class id. The defaulted comparison
// orders keys, as the skipped map needs.
struct ClassKey {
    uint32_t superClass = 0, a = 0, b = 0;
    auto operator<=>(const ClassKey&) const = default;
};

ClassKey KeyOf(Animatable* anim) { return {anim->SuperClassID(), anim->ClassID().PartA(), anim->ClassID().PartB()}; }

void WriteClass(ISave& save, const ClassKey& key) {
    WriteValue(save, key.superClass);
    WriteValue(save, key.a);
    WriteValue(save, key.b);
}

bool ReadClass(ILoad& load, ClassKey& key) {
    return ReadValue(load, key.superClass) == IO_OK && ReadValue(load, key.a) == IO_OK &&
           ReadValue(load, key.b) == IO_OK;
}

void WriteMatrix(ISave& save, const Matrix3& m) {
    for (const Point3& row : m.row)
        for (float v : {row.x, row.y, row.z}) WriteValue(save, v);
}

bool ReadMatrix(ILoad& load, Matrix3& m) {
    for (Point3& row : m.row)
        for (float* v : {&row.x, &row.y, &row.z})
            if (ReadValue(load, *v) != IO_OK) return false;
    return true;
}

// Bytes of one stored value of a parameter type (texts: the smallest, an empty one).
size_t ValueSize(int baseType) {
    // Must not exceed what WriteParams really writes for a type, or ReadParam would turn down good
    // counts.
    switch (baseType) {
        case TYPE_RGBA:
        case TYPE_POINT3: return 3 * sizeof(float);
        default: return 4;
    }
}

// ---- saving

// Folder text compared as paths are: either separator, ASCII case ignored.
std::wstring FolderKey(std::wstring folder) {
    // Each character maps to one character, so offsets in the key fit the original text, save for
    // the slash that may be added: "C:\Show" becomes "c:/show/", 7 characters to 8.
    for (wchar_t& c : folder) c = c == L'\\' ? L'/' : platform::AsciiLower(c);
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    return folder;
}

// The folder of the on-disk file path, as wide text; empty when unknown.
std::wstring FolderOf(const std::string& onDisk) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(onDisk, ec);
    return ec ? std::wstring() : platform::Utf8ToWide(absolute.parent_path().string());
}

// Writes one scene into save. Collect fills indices and order first; WriteObject and WriteNode
// then only look numbers up, so nothing may be added once the objects are being written.
class SceneWriter {
public:
    SceneWriter(ISave& save_, std::wstring folder_) : save(save_), folder(std::move(folder_)) {}

    void Write() {
        Interface* core = GetCOREInterface();
        save.Write(kSceneFileMagic, sizeof kSceneFileMagic, nullptr);
        WriteValue(save, kVersion);
        save.BeginChunk(kSettingsChunk);
        WriteValue(save, static_cast<int32_t>(GetFrameRate()));
        WriteValue(save, static_cast<int32_t>(core->GetTime()));
        WriteValue(save, static_cast<int32_t>(core->GetAnimRangeStart()));
        WriteValue(save, static_cast<int32_t>(core->GetAnimRangeEnd()));
        save.EndChunk();
        // Ahead of the objects, because the reader needs the saved folder when it meets file names
        // in their parameters.
        save.BeginChunk(kSceneFolderChunk);
        WriteText(save, folder);
        save.EndChunk();

        // Depth first puts a parent ahead of its children, so the reader already has the parent's
        // node when a child asks for it.
        const std::vector<INode*> nodes = core->GetScene().AllNodes();
        for (INode* node : nodes) {
            Collect(node->GetObjectRef());
            Collect(node->GetMtl());
        }
        for (ReferenceTarget* target : order) WriteObject(target);
        for (INode* node : nodes) WriteNode(node);
    }

private:
    // What an object's chunk lists as its references: a block's own reference values are part of
    // its parameters instead.
    static std::vector<ReferenceTarget*> Targets(ReferenceTarget* target) {
        std::vector<ReferenceTarget*> targets;
        if (auto* block = dynamic_cast<IParamBlock2*>(target)) {
            for (const ParamDef& def : block->GetDesc()->Params()) {
                if (!BlockHoldsRef(def)) continue;
                const int n = IsTabType(def.type) ? block->Count(def.id) : 1;
                for (int i = 0; i < n; ++i) targets.push_back(block->GetPB2Value(def.id, 0, i).r);
            }
            return targets;
        }
        for (int i = 0; i < target->NumRefs(); ++i) targets.push_back(target->GetReference(i));
        return targets;
    }

    // Targets before the objects that reference them; references form no cycles.
    void Collect(ReferenceTarget* target) {
        // Numbers are given after the children: a material whose block refers to a map gives map
        // 0, block 1, material 2. A target reached twice keeps its first number.
        if (!target || indices.count(target)) return;
        // A block whose descriptor has no class could not be made again by CreateBlock, so it is
        // left out and references to it are written as kNone.
        if (auto* block = dynamic_cast<IParamBlock2*>(target); block && !block->GetDesc()->cd) return;
        // Marks the target before the descent, so that a path back to it would stop here instead
        // of recursing without end.
        indices[target] = kNone;  // in progress
        for (ReferenceTarget* child : Targets(target)) Collect(child);
        indices[target] = static_cast<int32_t>(order.size());
        order.push_back(target);
    }

    int32_t IndexOf(ReferenceTarget* target) const {
        auto it = target ? indices.find(target) : indices.end();
        return it != indices.end() ? it->second : kNone;
    }

    // The order of chunks matters: the reader insists on the class first and, for a block, the
    // owner next, as it must create the object before it can load anything into it.
    void WriteObject(ReferenceTarget* target) {
        save.BeginChunk(kObjectChunk);
        save.BeginChunk(kClassChunk);
        WriteClass(save, KeyOf(target));
        save.EndChunk();

        auto* block = dynamic_cast<IParamBlock2*>(target);
        if (block) {
            // Not null here, because Collect keeps blocks without a class out of order.
            ClassDesc2* cd = block->GetDesc()->cd;
            save.BeginChunk(kBlockOwnerChunk);
            WriteClass(save, {cd->SuperClassID(), cd->ClassID().PartA(), cd->ClassID().PartB()});
            WriteValue(save, static_cast<int16_t>(block->ID()));
            save.EndChunk();
        }

        // Own data precedes references and parameters, so on loading the object's Load runs before
        // ReadRefs or ReadParams puts those back.
        save.BeginChunk(kOwnDataChunk);
        target->Save(&save);
        save.EndChunk();

        if (block) {
            WriteParams(*block);
        } else {
            save.BeginChunk(kRefsChunk);
            WriteValue(save, static_cast<uint32_t>(target->NumRefs()));
            for (int i = 0; i < target->NumRefs(); ++i) WriteValue(save, IndexOf(target->GetReference(i)));
            save.EndChunk();
        }
        save.EndChunk();
    }

    // Each parameter gets a chunk: id, type, count, the values, then the key count and the keys as
    // pairs of time and float. The type is stored so that the reader can tell when a parameter no
    // longer has the type it was saved with.
    void WriteParams(IParamBlock2& block) {
        save.BeginChunk(kParamsChunk);
        for (const ParamDef& def : block.GetDesc()->Params()) {
            if (IsRefType(def.type) && !BlockHoldsRef(def)) continue;  // the owner's references
            const int type = BaseType(def.type);
            const int n = IsTabType(def.type) ? block.Count(def.id) : 1;
            save.BeginChunk(kParamChunk);
            WriteValue(save, static_cast<int16_t>(def.id));
            WriteValue(save, static_cast<int32_t>(def.type));
            WriteValue(save, static_cast<uint32_t>(n));
            for (int i = 0; i < n; ++i) {
                const PB2Value v = block.GetPB2Value(def.id, 0, i);
                switch (type) {
                    case TYPE_FLOAT:
                    case TYPE_ANGLE:
                    case TYPE_PCNT_FRAC:
                    case TYPE_WORLD: WriteValue(save, v.f); break;
                    case TYPE_RGBA:
                    case TYPE_POINT3:
                        for (float c : {v.c.r, v.c.g, v.c.b}) WriteValue(save, c);
                        break;
                    case TYPE_STRING:
                    case TYPE_FILENAME: WriteText(save, v.s); break;
                    case TYPE_MTL:
                    case TYPE_TEXMAP: WriteValue(save, IndexOf(v.r)); break;
                    default: WriteValue(save, static_cast<int32_t>(v.i)); break;
                }
            }
            const std::map<TimeValue, float>* keys = block.GetKeys(def.id);
            WriteValue(save, static_cast<uint32_t>(keys ? keys->size() : 0));
            if (keys)
                for (const auto& [t, value] : *keys) {
                    WriteValue(save, static_cast<int32_t>(t));
                    WriteValue(save, value);
                }
            save.EndChunk();
        }
        save.EndChunk();
    }

    // Without the info chunk ReadNode fails; the others may be absent and leave defaults, which is
    // why user properties and the default layer can go unwritten.
    void WriteNode(INode* node) {
        save.BeginChunk(kNodeChunk);
        save.BeginChunk(kNodeInfoChunk);
        INode* parent = node->GetParentNode();
        WriteValue(save, static_cast<uint32_t>(node->GetHandle()));
        // The root has handle 0, so its children store 0; the reader finds no such node in its map
        // and puts them under the root.
        WriteValue(save, static_cast<uint32_t>(parent ? parent->GetHandle() : 0));
        WriteValue(save, static_cast<uint32_t>(node->GetWireColor()));
        WriteValue(save, static_cast<uint8_t>(node->IsHidden()));
        WriteValue(save, static_cast<uint8_t>(node->IsFrozen()));
        WriteValue(save, IndexOf(node->GetObjectRef()));
        WriteValue(save, IndexOf(node->GetMtl()));
        save.EndChunk();
        save.BeginChunk(kNodeNameChunk);
        WriteText(save, node->GetName());
        save.EndChunk();
        save.BeginChunk(kNodeTransformChunk);
        WriteMatrix(save, node->GetNodeTM(0));
        WriteMatrix(save, node->GetObjOffset());
        save.EndChunk();
        if (!node->GetUserPropBuffer().empty()) {
            save.BeginChunk(kNodeUserPropsChunk);
            WriteText(save, node->GetUserPropBuffer());
            save.EndChunk();
        }
        if (node->GetLayerName() != L"0") {
            save.BeginChunk(kNodeLayerChunk);
            WriteText(save, node->GetLayerName());
            save.EndChunk();
        }
        save.EndChunk();
    }

    ISave& save;
    std::wstring folder;
    std::map<ReferenceTarget*, int32_t> indices;
    std::vector<ReferenceTarget*> order;
};

// ---- loading

// Holds every loaded object until the scene's nodes hold what they use; what nobody else holds
// goes when the pool lets go.
class ObjectPool : public ReferenceMaker {
public:
    // Must run in this destructor: once it ends, objects is gone and virtual calls no longer reach
    // this class.
    ~ObjectPool() override { DeleteAllRefs(); }
    SClass_ID SuperClassID() override { return 0; }
    int NumRefs() override { return static_cast<int>(objects.size()); }
    RefTargetHandle GetReference(int i) override { return objects[i]; }
    // The object being read; it may reference only those before it, so references form no cycles.
    void Add(ReferenceTarget* target) {
        // The slot must exist first, so that NumRefs() - 1 names it and SetReference has a place
        // to write.
        objects.push_back(nullptr);
        ReplaceReference(NumRefs() - 1, target);
    }
    // Once read, later objects and nodes may reference it.
    void Complete() { complete = objects.size(); }
    // A completed object, none for a skipped one; false for an index that names no completed object.
    bool Get(int32_t index, ReferenceTarget*& target) const {
        target = nullptr;
        if (index == kNone) return true;
        // While the fourth object is being read, complete is 3: indices 0 to 2 pass, while 3
        // itself and anything above fail.
        if (index < 0 || static_cast<size_t>(index) >= complete) return false;
        target = objects[index];
        return true;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override { objects[i] = target; }

private:
    std::vector<ReferenceTarget*> objects;
    size_t complete = 0;
};

std::wstring Hex(uint32_t v) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%X", v);
    return text;
}

std::wstring ClassText(const ClassKey& key) {
    return L"class (" + Hex(key.a) + L", " + Hex(key.b) + L") of super class " + Hex(key.superClass);
}

// Builds the scene in a single pass, in file order. It writes straight into the live scene, so
// after a failed Read the caller has to call Abandon and clear the scene while this reader, and
// with it the pool, still exists.
class SceneReader {
public:
    SceneReader(std::span<const uint8_t> bytes, std::wstring folder) : load(bytes), sceneFolder(std::move(folder)) {}

    // false with failure set when the file is not a scene file or is damaged.
    bool Read() {
        char magic[sizeof kSceneFileMagic];
        uint32_t version = 0;
        if (load.Read(magic, sizeof magic, nullptr) != IO_OK || std::memcmp(magic, kSceneFileMagic, sizeof magic) != 0)
            return Fail(L"not a scene file");
        if (ReadValue(load, version) != IO_OK) return Fail(L"not a scene file");
        if (version != kVersion)
            return Fail(L"scene file version " + std::to_wstring(version) + L" (this host reads version " +
                        std::to_wstring(kVersion) + L")");
        for (;;) {
            const IOResult open = load.OpenChunk();
            if (open == IO_END) break;
            if (open != IO_OK) return Damaged();
            bool ok = true;
            switch (load.CurChunkID()) {
                case kSettingsChunk: ok = ReadSettings(); break;
                case kSceneFolderChunk: ok = ReadText(load, savedFolder, kMaxValueUnits) == IO_OK; break;
                case kObjectChunk: ok = ReadObject(); break;
                case kNodeChunk: ok = ReadNode(); break;
                default: break;
            }
            load.CloseChunk();
            if (!ok) return failure.empty() ? Damaged() : false;
        }
        // Run only once the objects and nodes have been read, so a callback finds the whole scene
        // in place.
        load.RunPostLoadCallbacks();
        return true;
    }

    void Abandon() { load.DropPostLoadCallbacks(); }
    const std::wstring& Failure() const { return failure; }
    // One line for each unknown class, such as "skipped 2 objects of unknown class (0x1, 0x2) of
    // super class 0x10"; empty when nothing was counted. LoadSceneBytes hands it out as the error
    // text of a load that succeeded.
    std::wstring Skipped() const {
        std::wstring report;
        for (const auto& [key, count] : skipped) {
            if (!report.empty()) report += L"\n";
            report += L"skipped " + std::to_wstring(count) + (count == 1 ? L" object" : L" objects") +
                      L" of unknown " + ClassText(key);
        }
        return report;
    }

private:
    bool Fail(std::wstring reason) {
        failure = std::move(reason);
        return false;
    }
    bool Damaged() { return Fail(L"the scene file is damaged"); }

    // Nothing is applied until all four values are read. A range whose start lies after its end is
    // passed over without failing the load, and the current one stays.
    bool ReadSettings() {
        int32_t frameRate = 0, time = 0, start = 0, end = 0;
        if (ReadValue(load, frameRate) != IO_OK || ReadValue(load, time) != IO_OK || ReadValue(load, start) != IO_OK ||
            ReadValue(load, end) != IO_OK)
            return false;
        SetFrameRate(frameRate);  // a rate the host cannot keep leaves the current one
        Interface* core = GetCOREInterface();
        core->SetTime(time, false);
        if (start <= end) core->SetAnimRange(start, end);
        return true;
    }

    bool ReadObject() {
        ClassKey key;
        if (load.OpenChunk() != IO_OK || load.CurChunkID() != kClassChunk || !ReadClass(load, key)) return false;
        load.CloseChunk();

        ReferenceTarget* target = nullptr;
        if (key.superClass == PARAMETER_BLOCK2_CLASS_ID) {
            if (!CreateBlock(target)) return false;
        } else if (ClassDesc* desc = FindClassDesc(key.superClass, Class_ID(key.a, key.b))) {
            target = static_cast<ReferenceTarget*>(desc->Create(true));
        }
        if (!target) {
            // The skipped object still takes a slot in the pool, or each later index in the file
            // would be off by one.
            if (key.superClass != PARAMETER_BLOCK2_CLASS_ID) ++skipped[key];
            pool.Add(nullptr);
            pool.Complete();
            return true;
        }
        // The pool holds the object before its data is read, so that a failure further on still
        // leaves it with an owner.
        pool.Add(target);

        for (;;) {
            const IOResult open = load.OpenChunk();
            if (open == IO_END) {
                // Only now may others refer to it; until here pool.Get refuses the object's own
                // index.
                pool.Complete();
                return true;
            }
            if (open != IO_OK) return false;
            bool ok = true;
            switch (load.CurChunkID()) {
                case kOwnDataChunk: ok = target->Load(&load) == IO_OK; break;
                case kRefsChunk: ok = ReadRefs(*target); break;
                case kParamsChunk:
                    if (auto* block = dynamic_cast<IParamBlock2*>(target)) ok = ReadParams(*block);
                    break;
                default: break;
            }
            load.CloseChunk();
            if (!ok) return false;
        }
    }

    // A parameter block of its owner's class; none when that class is unknown (its owner is
    // skipped and reported instead).
    bool CreateBlock(ReferenceTarget*& target) {
        ClassKey owner;
        int16_t blockId = 0;
        if (load.OpenChunk() != IO_OK || load.CurChunkID() != kBlockOwnerChunk || !ReadClass(load, owner) ||
            ReadValue(load, blockId) != IO_OK)
            return false;
        load.CloseChunk();
        auto* cd = dynamic_cast<ClassDesc2*>(FindClassDesc(owner.superClass, Class_ID(owner.a, owner.b)));
        ParamBlockDesc2* desc = cd ? cd->GetParamBlockDescByID(blockId) : nullptr;
        // The block starts without an owner; ReadRefs sets it once the owner takes the block as a
        // reference.
        target = desc ? CreateParameterBlock2(desc, nullptr) : nullptr;
        return true;
    }

    bool ReadRefs(ReferenceTarget& maker) {
        uint32_t count = 0;
        // The count is checked against the bytes left, four for each index, before the loop
        // starts: with 10 bytes left, 2 passes and 3 fails.
        if (ReadValue(load, count) != IO_OK || count > load.Remaining() / sizeof(int32_t)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t index = 0;
            ReferenceTarget* target = nullptr;
            if (ReadValue(load, index) != IO_OK || !pool.Get(index, target)) return false;
            // The index has been read and checked either way. A none entry leaves the slot as
            // Create and Load made it, and an entry past the object's NumRefs is dropped.
            if (!target || static_cast<int>(i) >= maker.NumRefs()) continue;
            maker.ReplaceReference(static_cast<int>(i), target);
            // The slot is read back, so that the block gets maker as its owner only if maker
            // really holds it there.
            if (auto* block = dynamic_cast<IParamBlock2*>(target); block && maker.GetReference(i) == block)
                block->SetOwner(&maker);
        }
        return true;
    }

    bool ReadParams(IParamBlock2& block) {
        for (;;) {
            const IOResult open = load.OpenChunk();
            if (open == IO_END) return true;
            // Stricter than the object and node levels: a chunk other than a parameter counts as
            // damage here.
            if (open != IO_OK || load.CurChunkID() != kParamChunk) return false;
            const bool ok = ReadParam(block);
            load.CloseChunk();
            if (!ok) return false;
        }
    }

    bool ReadParam(IParamBlock2& block) {
        int16_t id = 0;
        int32_t type = 0;
        uint32_t count = 0;
        if (ReadValue(load, id) != IO_OK || ReadValue(load, type) != IO_OK || ReadValue(load, count) != IO_OK)
            return false;
        const int base = BaseType(type);
        // With 40 bytes left, a TYPE_POINT3 count of 3 passes and 4 fails, since each value takes
        // 12 bytes. This also bounds the size SetCount is given below.
        if (count > load.Remaining() / ValueSize(base)) return false;
        const ParamDef* def = block.GetDesc()->GetParamDef(id);
        // A parameter this build does not know, or knows as another type, keeps its default.
        const bool known = def && def->type == type && (!IsRefType(type) || BlockHoldsRef(*def)) &&
                           (IsTabType(type) || count == 1);
        if (known && IsTabType(type)) block.SetCount(id, static_cast<int>(count));
        // Values of a parameter that is not known are still read, to reach the key count behind
        // them and to catch damage, but they are not stored.
        for (uint32_t i = 0; i < count; ++i) {
            PB2Value v;
            switch (base) {
                case TYPE_FLOAT:
                case TYPE_ANGLE:
                case TYPE_PCNT_FRAC:
                case TYPE_WORLD:
                    if (ReadValue(load, v.f) != IO_OK) return false;
                    break;
                case TYPE_RGBA:
                case TYPE_POINT3:
                    for (float* c : {&v.c.r, &v.c.g, &v.c.b})
                        if (ReadValue(load, *c) != IO_OK) return false;
                    break;
                case TYPE_STRING:
                case TYPE_FILENAME:
                    if (ReadText(load, v.s, kMaxValueUnits) != IO_OK) return false;
                    if (base == TYPE_FILENAME) v.s = FollowMovedScene(v.s);
                    break;
                case TYPE_MTL:
                case TYPE_TEXMAP: {
                    int32_t index = 0;
                    if (ReadValue(load, index) != IO_OK || !pool.Get(index, v.r)) return false;
                    break;
                }
                default:
                    if (ReadValue(load, v.i) != IO_OK) return false;
                    break;
            }
            if (known) block.SetPB2Value(id, 0, v, static_cast<int>(i));
        }
        uint32_t keyCount = 0;
        // Eight bytes a key: a 4-byte time and a 4-byte float. If a time occurs twice, the later
        // value wins.
        if (ReadValue(load, keyCount) != IO_OK || keyCount > load.Remaining() / 8) return false;
        std::map<TimeValue, float> keys;
        for (uint32_t i = 0; i < keyCount; ++i) {
            int32_t t = 0;
            float value = 0.0f;
            if (ReadValue(load, t) != IO_OK || ReadValue(load, value) != IO_OK) return false;
            keys[t] = value;
        }
        if (known && !keys.empty()) block.SetKeys(id, std::move(keys));
        return true;
    }

    // The file under the scene's folder that path named under the folder the scene was saved in,
    // when path is missing and that file exists; else path.
    std::wstring FollowMovedScene(const std::wstring& path) const {
        // An empty savedFolder would become the key "/" and match any path that starts with a
        // slash.
        if (path.empty() || savedFolder.empty() || sceneFolder.empty()) return path;
        const std::wstring from = FolderKey(savedFolder);
        // Saved in "C:\Show" and now in "/work/show", a missing "c:/show/tex/a.png" starts with
        // the key "c:/show/", and its rest after 8 characters gives "/work/show/tex/a.png".
        if (FolderKey(path).rfind(from, 0) != 0 || platform::DoesFileExist(path)) return path;
        // min matters when path is the folder itself: "C:\Show" has 7 characters but its key 8,
        // and substr(8) would throw.
        std::wstring moved = sceneFolder + L"/" + path.substr(std::min(path.size(), from.size()));
        return platform::DoesFileExist(moved) ? moved : path;
    }

    // Gathers the chunks first and creates the node afterwards, so a damaged node does not reach
    // the scene and the order of chunks inside it is free.
    bool ReadNode() {
        uint32_t handle = 0, parentHandle = 0, wireColor = 0;
        uint8_t hidden = 0, frozen = 0;
        int32_t objectIndex = kNone, materialIndex = kNone;
        std::wstring name, userProps, layer = L"0";
        Matrix3 tm, offset;
        bool haveInfo = false;
        for (;;) {
            const IOResult open = load.OpenChunk();
            if (open == IO_END) break;
            if (open != IO_OK) return false;
            bool ok = true;
            switch (load.CurChunkID()) {
                case kNodeInfoChunk:
                    ok = ReadValue(load, handle) == IO_OK && ReadValue(load, parentHandle) == IO_OK &&
                         ReadValue(load, wireColor) == IO_OK && ReadValue(load, hidden) == IO_OK &&
                         ReadValue(load, frozen) == IO_OK && ReadValue(load, objectIndex) == IO_OK &&
                         ReadValue(load, materialIndex) == IO_OK;
                    haveInfo = ok;
                    break;
                case kNodeNameChunk: ok = ReadText(load, name, kMaxNameUnits) == IO_OK; break;
                case kNodeTransformChunk: ok = ReadMatrix(load, tm) && ReadMatrix(load, offset); break;
                case kNodeUserPropsChunk: ok = ReadText(load, userProps, kMaxValueUnits) == IO_OK; break;
                // A layer chunk with an empty name is damage; without the chunk the layer stays
                // "0".
                case kNodeLayerChunk: ok = ReadText(load, layer, kMaxNameUnits) == IO_OK && !layer.empty(); break;
                default: break;
            }
            load.CloseChunk();
            if (!ok) return false;
        }
        ReferenceTarget* object = nullptr;
        ReferenceTarget* material = nullptr;
        if (!haveInfo || !pool.Get(objectIndex, object) || !pool.Get(materialIndex, material)) return false;

        // A node whose object was skipped is left out with it.
        if (objectIndex != kNone && !object) {
            // Children of this node find the null entry and land under the root. A skipped
            // material, by contrast, does not cost the node: it just has none.
            handles[handle] = nullptr;
            return true;
        }
        auto parent = handles.find(parentHandle);
        INode* node = GetCOREInterface()->GetScene().AddNode(parent != handles.end() ? parent->second : nullptr,
                                                            handle, name);
        // AddNode may give another handle when the file's is taken, so children look their parent
        // up here, by the file's number.
        handles[handle] = node;
        node->SetWireColor(wireColor);
        node->Hide(hidden != 0);
        node->Freeze(frozen != 0);
        node->SetNodeTM(0, tm);
        node->SetObjOffset(offset);
        node->SetUserPropBuffer(std::move(userProps));
        Scene& scene = GetCOREInterface()->GetScene();
        scene.AddLayer(layer);
        // FindLayer cannot return null here, as the name either existed or was just added. A layer
        // first seen as "Walls" keeps that spelling for a node that says "walls".
        node->SetLayerName(*scene.FindLayer(layer));
        node->SetObjectRef(dynamic_cast<Object*>(object));
        node->SetMtl(dynamic_cast<Mtl*>(material));
        return true;
    }

    ILoad load;
    ObjectPool pool;
    std::map<uint32_t, INode*> handles;  // the file's handles
    std::map<ClassKey, int> skipped;
    std::wstring failure;
    std::wstring sceneFolder;  // where the file is now
    std::wstring savedFolder;  // where it was saved
};

void SetError(std::wstring* error, std::wstring text) {
    if (error) *error = std::move(text);
}

}  // namespace

bool SaveSceneFile(const std::wstring& path, std::wstring* error) {
    bool existed = false;
    const auto target = platform::ResolvePathForCreation(path, &existed);
    ISave save;
    // An unresolved path saves an empty folder, and FollowMovedScene then leaves file names as
    // they are.
    SceneWriter(save, target ? FolderOf(*target) : std::wstring()).Write();
    const auto& bytes = save.Bytes();
    std::string reason;
    if (!platform::ReplaceFileContents(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &reason)) {
        SetError(error, L"cannot write " + path + L": " + platform::Utf8ToWide(reason) +
                            (existed ? L"; the previous scene file is unchanged" : L""));
        return false;
    }
    SetError(error, L"");
    GetCOREInterface()->SetCurFilePath(path);
    return true;
}

// The scene in place is dropped first, so a failed load leaves an empty scene and not the former
// one. On success error holds the report of skipped objects, empty if there were none.
bool LoadSceneBytes(std::span<const uint8_t> bytes, const std::wstring& scenePath, std::wstring* error) {
    ResetScene();
    const bool animating = IsAnimating();
    SetAnimateMode(false);  // loaded values are values, not keys
    bool ok = false;
    {
        const auto onDisk = scenePath.empty() ? std::nullopt : platform::ResolvePath(scenePath);
        // The inner block ends the reader, and its pool, before animate mode is restored; loaded
        // objects that nothing else holds go then.
        SceneReader reader(bytes, onDisk ? FolderOf(*onDisk) : std::wstring());
        ok = reader.Read();
        if (ok) {
            SetError(error, reader.Skipped());
        } else {
            reader.Abandon();
            SetError(error, reader.Failure());
            GetCOREInterface()->GetScene().Reset();  // before the pool lets go of what nodes hold
        }
    }
    SetAnimateMode(animating);
    // Beyond the nodes, this undoes the frame rate, time and range that ReadSettings may have set
    // before the failure.
    if (!ok) ResetScene();
    return ok;
}

bool LoadSceneFile(const std::wstring& path, std::wstring* error) {
    // The reason as the system gives it for the name as the host spells it.
    const auto onDisk = platform::ResolvePath(path);
    int reason = ENOENT;
    // A name that resolves to nothing says why as it is spelt (a loop of links is no missing file).
    struct stat spelt {};
    if (!onDisk && ::stat(platform::WideToUtf8(path).c_str(), &spelt) != 0) reason = errno;
    // One byte over the limit is asked for, so that a file of exactly kMaxSceneBytes can be told
    // from a larger one.
    const auto bytes = onDisk ? platform::ReadRegularFile(*onDisk, kMaxSceneBytes + 1, &reason) : std::nullopt;
    if (!bytes) {
        SetError(error, L"cannot read " + path + L": " + platform::Utf8ToWide(platform::RegularFileErrorText(reason)));
        return false;
    }
    if (bytes->size() > kMaxSceneBytes) {
        SetError(error, path + L" is too large for a scene file");
        return false;
    }
    // Up to here the scene in place is untouched, so a file that cannot be read or is too large
    // does not cost the user the open scene.
    const bool ok = LoadSceneBytes({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, path, error);
    // Set after loading, as ResetScene inside LoadSceneBytes clears the path.
    if (ok) GetCOREInterface()->SetCurFilePath(path);
    return ok;
}

void ResetScene() {
    Interface* core = GetCOREInterface();
    core->GetScene().Reset();
    core->SetCurFilePath(L"");
    SetFrameRate(30);
    core->SetTime(0, false);
    // Comes after SetFrameRate, so that the 100 frames are measured in ticks of the new rate.
    core->SetAnimRange(0, 100 * GetTicksPerFrame());
}
