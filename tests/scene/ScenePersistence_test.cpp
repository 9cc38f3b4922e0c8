// The object's chunks 1000 and 2000, byte for byte, and how it reads damaged ones.
#include <gtest/gtest.h>

#include "host/PhysicalMaterial.h"
#include "host/BitmapTex.h"
#include "tests/scene/SceneTest.h"
#include "tests/support/KorvaneTestAccess.h"

using korvane::kFlagBuiltByKorvane;

namespace {

// Little-endian bytes built by hand.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 2000 is 0x07D0 and comes out as D0 07. u32 and u64 are built on this one, so
    // the byte order is decided here alone.
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
    // Code units without a count.
    Bytes& units(const std::u16string& text) {
        for (char16_t c : text) u16(c);
        return *this;
    }
    // The count is in code units, not bytes, and no terminator follows: "OBJ" is 03 00 00 00 and
    // then six bytes.
    Bytes& text(const std::u16string& t) { return u32(static_cast<uint32_t>(t.size())).units(t); }
    // The length covers the payload without the six bytes of id and length in front of it.
    // Returning the object lets a second chunk be appended behind the first.
    Bytes& chunk(uint16_t id, const Bytes& payload) {
        u16(id).u32(static_cast<uint32_t>(payload.b.size()));
        b.insert(b.end(), payload.b.begin(), payload.b.end());
        return *this;
    }
};

// The check is an EXPECT because an ASSERT returns without a value, which a function with a result
// does not allow.
std::vector<uint8_t> Saved(Korvane& obj) {
    ISave save;
    EXPECT_EQ(obj.Save(&save), IO_OK);
    return save.Bytes();
}

using ScenePersistence = SceneTest;

TEST_F(ScenePersistence, ChunksOfOptionsAndFilesToTheByte) {
    Korvane obj(false);
    Access::ImporterOptions(obj) = {{L"OBJ", L"a=1"}};
    // The first argument is the file the list is stored relative to: its own folder becomes ".\"
    // and the sibling folder "..\other\". Far.obj is on another drive and keeps its full path,
    // with drive and folder in lower case but the file name as it was.
    Access::Sequence(obj).SetList(L"D:\\proj\\scenes\\shot0001.obj",
                         {L"D:\\proj\\scenes\\shot0001.obj", L"D:\\proj\\scenes\\meshes\\m.obj",
                          L"D:\\proj\\other\\o.obj", L"E:\\X\\Far.obj"});
    // Chunk 1000 holds 8 bytes of count, 4 + 6 for the key and 4 + 6 for the value: 28, or 0x1C.
    // Chunk 2000 holds 4 bytes of count, three names of 14 units at 4 + 28 and one of 12 units at
    // 4 + 24: 128, or 0x80.
    const std::vector<uint8_t> expected = {
        // chunk 1000: id, 28 payload bytes, one entry "OBJ" = "a=1"
        0xE8, 0x03, 0x1C, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x03, 0x00, 0x00, 0x00, 'O', 0x00, 'B', 0x00, 'J', 0x00,
        0x03, 0x00, 0x00, 0x00, 'a', 0x00, '=', 0x00, '1', 0x00,
        // chunk 2000: id, payload length, four entries
        0xD0, 0x07, 0x80, 0x00, 0x00, 0x00,
        0x04, 0x00, 0x00, 0x00,
        0x0E, 0x00, 0x00, 0x00, '.', 0, '\\', 0, 's', 0, 'h', 0, 'o', 0, 't', 0, '0', 0, '0', 0, '0', 0, '1', 0,
        '.', 0, 'o', 0, 'b', 0, 'j', 0,
        0x0E, 0x00, 0x00, 0x00, '.', 0, '\\', 0, 'm', 0, 'e', 0, 's', 0, 'h', 0, 'e', 0, 's', 0, '\\', 0, 'm', 0,
        '.', 0, 'o', 0, 'b', 0, 'j', 0,
        0x0E, 0x00, 0x00, 0x00, '.', 0, '.', 0, '\\', 0, 'o', 0, 't', 0, 'h', 0, 'e', 0, 'r', 0, '\\', 0, 'o', 0,
        '.', 0, 'o', 0, 'b', 0, 'j', 0,
        0x0C, 0x00, 0x00, 0x00, 'e', 0, ':', 0, '\\', 0, 'x', 0, '\\', 0, 'F', 0, 'a', 0, 'r', 0, '.', 0, 'o', 0,
        'b', 0, 'j', 0,
    };
    EXPECT_EQ(Saved(obj), expected);
}

TEST_F(ScenePersistence, NoOptionsAndNoFilesWriteCountsOnly) {
    Korvane obj(false);
    Access::ImporterOptions(obj).clear();
    // Both chunks are written even when they are empty. The count of options takes eight bytes,
    // that of files four.
    const std::vector<uint8_t> expected = {0xE8, 0x03, 0x08, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0xD0, 0x07, 0x04, 0x00, 0x00, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(Saved(obj), expected);
}

struct LoadCase {
    const char* name;
    Bytes data;
    IOResult result;
    std::map<std::wstring, std::wstring> options;
    // The names as they stand in the chunk, still relative; Load does not resolve them.
    std::vector<std::wstring> stored;
};

// The count is passed apart from the entries so that a row can claim more entries than it holds.
Bytes Options(uint64_t count, const Bytes& entries) {
    Bytes payload;
    payload.u64(count);
    payload.b.insert(payload.b.end(), entries.b.begin(), entries.b.end());
    return Bytes().chunk(1000, payload);
}

Bytes Files(const Bytes& payload) { return Bytes().chunk(2000, payload); }

// The two chunks fail differently: a bad option entry leaves the result at IO_OK, a bad file list
// makes it IO_ERROR. In both, what was read before the failure is kept. 0xFFFFFFFF is -1 as a
// signed count, which means no files and no error.
std::vector<LoadCase> LoadCases() {
    const std::u16string longKey(4094, u'K'), longestKey(4093, u'K');
    return {
        {"no chunks", Bytes(), IO_OK, {}, {}},
        {"key obj is stored as OBJ", Options(1, Bytes().text(u"obj").text(u"x")), IO_OK, {{L"OBJ", L"x"}}, {}},
        {"a later entry cut short keeps the earlier ones", Options(2, Bytes().text(u"ply").text(u"y").u32(3)), IO_OK,
         {{L"PLY", L"y"}}, {}},
        {"a key of 4094 units is a read failure", Options(1, Bytes().text(longKey).text(u"v")), IO_OK, {}, {}},
        {"a key of 4093 units is read", Options(1, Bytes().text(longestKey).text(u"v")), IO_OK,
         {{std::wstring(4093, L'K'), L"v"}}, {}},
        {"files without a count", Files(Bytes()), IO_ERROR, {}, {}},
        {"no files", Files(Bytes().u32(0)), IO_OK, {}, {}},
        {"a negative count reads nothing", Files(Bytes().u32(0xFFFFFFFF)), IO_OK, {}, {}},
        {"three files of which two are there", Files(Bytes().u32(3).text(u".\\a.obj").text(u".\\b.obj")), IO_ERROR, {},
         {L".\\a.obj", L".\\b.obj"}},
        {"an entry longer than its chunk", Files(Bytes().u32(1).u32(1000).units(u"ab")), IO_ERROR, {}, {}},
        {"other chunks are skipped",
         Bytes().chunk(7, Bytes().u32(1)).chunk(2000, Bytes().u32(1).text(u".\\c.obj")), IO_OK, {}, {L".\\c.obj"}},
        {"both chunks", Options(1, Bytes().text(u"STL").text(u"")).chunk(2000, Bytes().u32(1).text(u"..\\d.stl")), IO_OK,
         {{L"STL", L""}}, {L"..\\d.stl"}},
    };
}

TEST_F(ScenePersistence, LoadFollowsTheReadFailureRules) {
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        Korvane obj(true);
        // Emptied first, so that the comparison below sees what the chunk brought and nothing the
        // constructor may have put there.
        Access::ImporterOptions(obj).clear();
        ILoad load(c.data.b);
        EXPECT_EQ(obj.Load(&load), c.result);
        EXPECT_EQ(Access::ImporterOptions(obj), c.options);
        EXPECT_EQ(Access::StoredList(obj), c.stored);
    }
}

TEST_F(ScenePersistence, LoadedOptionsReplaceThoseOfTheSameKey) {
    Korvane obj(true);
    Access::ImporterOptions(obj) = {{L"OBJ", L"old"}, {L"PLY", L"kept"}};
    // The key is brought to upper case before it is stored, so "Obj" meets the existing "OBJ".
    // Load merges into the map: PLY is not in the chunk and stays.
    const Bytes data = Options(1, Bytes().text(u"Obj").text(u"new"));
    ILoad load(data.b);
    EXPECT_EQ(obj.Load(&load), IO_OK);
    EXPECT_EQ(Access::ImporterOptions(obj), (std::map<std::wstring, std::wstring>{{L"OBJ", L"new"}, {L"PLY", L"kept"}}));
}

TEST_F(ScenePersistence, PostLoadMarksMaterialsEmptiesTexmapsAndBuildsTheStoredList) {
    WriteMesh("seq/shot0001.obj", 3);
    WriteMesh("seq/shot0002.obj", 4);
    Korvane* obj = AddKorvane(L"");
    obj->pblock2->EnableNotifications(false);
    // The name is set with notifications off so that the object does not act on it: the sequence
    // must still be empty when Load returns.
    obj->pblock2->SetValue(kParamFilename, 0, PathOf("seq/shot0001.obj").c_str());
    obj->pblock2->EnableNotifications(true);
    obj->ReplaceReference(1, new PhysicalMaterial());
    obj->pblock2->Append(kParamTexmaps, new BitmapTex());

    // The order is the reverse of the file names' order, and the vertex counts 4 and 3 tell the
    // two files apart, so a list rebuilt by searching the folder would show.
    const Bytes data = Files(Bytes().u32(2).text(u".\\shot0002.obj").text(u".\\shot0001.obj"));
    ILoad load(data.b);
    ASSERT_EQ(obj->Load(&load), IO_OK);
    EXPECT_EQ(obj->Sequence().Count(), 0);  // nothing before the scene is complete
    // Load only leaves the work to a callback; running it resolves the stored names, builds the
    // sequence and empties the stored list.
    load.RunPostLoadCallbacks();

    EXPECT_TRUE(Access::SeqMaterial(*obj)->TestAFlag(kFlagBuiltByKorvane));
    EXPECT_EQ(obj->pblock2->Count(kParamTexmaps), 0);
    EXPECT_TRUE(Access::StoredList(*obj).empty());
    ASSERT_EQ(obj->Sequence().Count(), 2);
    EXPECT_EQ(VertsAtFrame(obj, 0), 4);  // the stored order, not the folder's
    EXPECT_EQ(VertsAtFrame(obj, 1), 3);
}

}  // namespace
