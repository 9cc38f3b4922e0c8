// The object's part of a scene file: the importer options it collected and its linked files,
// stored relative to the sequence name so that they follow the scene when its folder tree moves.
#include "object/Korvane.h"
#include "platform/Text.h"
#include "api/ParamIds.h"

namespace {

constexpr USHORT kOptionsChunk = 1000;
constexpr USHORT kFilesChunk = 2000;
// A longer option key or value is damage, not a setting.
constexpr ULONG kMaxOptionUnits = 4093;
// Stored entries are bounded only by their chunk.
constexpr ULONG kMaxEntryUnits = 0xFFFFFFFF;


}  // namespace

// Runs the object's post-load step once the whole scene is read. The loader owns and deletes it.
class KorvaneLoadCallback : public PostLoadCallback {
public:
    explicit KorvaneLoadCallback(Korvane* owner) : object(owner) {}
    void proc(ILoad*) override { object->PostLoad(); }

private:
    Korvane* object;
};

IOResult Korvane::Save(ISave* isave) {
    isave->BeginChunk(kOptionsChunk);
    WriteValue(*isave, static_cast<uint64_t>(importerOptionsByExt.size()));
    for (const auto& [key, value] : importerOptionsByExt) {
        WriteText(*isave, key);
        WriteText(*isave, value);
    }
    isave->EndChunk();

    const std::vector<std::wstring> stored = sequence.StoredEntries();
    isave->BeginChunk(kFilesChunk);
    WriteValue(*isave, static_cast<int32_t>(stored.size()));
    for (const std::wstring& entry : stored) WriteText(*isave, entry);
    isave->EndChunk();
    return IO_OK;
}

IOResult Korvane::Load(ILoad* iload) {
    iload->RegisterPostLoadCallback(new KorvaneLoadCallback(this));
    while (iload->OpenChunk() == IO_OK) {
        if (iload->CurChunkID() == kOptionsChunk) {
            // A failed read ends the chunk; the entries read so far stay.
            uint64_t count = 0;
            if (ReadValue(*iload, count) == IO_OK) {
                for (uint64_t i = 0; i < count; ++i) {
                    std::wstring key, value;
                    if (ReadText(*iload, key, kMaxOptionUnits) != IO_OK) break;
                    if (ReadText(*iload, value, kMaxOptionUnits) != IO_OK) break;
                    importerOptionsByExt[platform::ToUpperAscii(key)] = value;
                }
            }
        } else if (iload->CurChunkID() == kFilesChunk) {
            int32_t count = 0;
            IOResult result = ReadValue(*iload, count);
            for (int32_t i = 0; result == IO_OK && i < count; ++i) {
                std::wstring entry;
                result = ReadText(*iload, entry, kMaxEntryUnits);
                if (result == IO_OK) storedList.push_back(std::move(entry));
            }
            if (result != IO_OK) {
                iload->CloseChunk();
                return result;
            }
        }
        iload->CloseChunk();
    }
    return IO_OK;
}

void Korvane::PostLoad() {
    // The host does not save the marks by which the object knows its own materials.
    materials.MarkBuilt();
    if (pblock2) {
        pblock2->Reset(kParamTexmaps, -1, true, true);
        pblock2->ZeroCount(kParamTexmaps);
    }
    Update(ListSource::StoredList);
}
