// Parameter blocks find a parameter by its id through an index of their slots: every id of the
// descriptor is found (sparse, negative, the first of a repeated id), and ids between or outside
// them are not.
#include <gtest/gtest.h>

#include "host/ParamBlock2.h"

namespace {

ParamDef IntParam(ParamID id, int value) {
    ParamDef def;
    def.id = id;
    def.type = TYPE_INT;
    def.def = PB2Value::Int(value);
    return def;
}

TEST(ParamBlockLookup, FindsEveryIdOfTheDescriptorAndNoOther) {
    ParamBlockDesc2 desc(0, L"lookup", 0, nullptr, 0, 0, {});
    // Out of order, sparse, negative, and 7 twice (the first one counts).
    for (const auto& [id, value] : std::vector<std::pair<ParamID, int>>{
             {7, 70}, {-3, -30}, {0, 1}, {120, 1200}, {7, 71}, {2, 20}})
        desc.AddParam(IntParam(id, value));
    IParamBlock2* block = CreateParameterBlock2(&desc, nullptr);

    const struct {
        ParamID id;
        bool found;
        int value;
    } cases[] = {{7, true, 70},   {-3, true, -30}, {0, true, 1},    {120, true, 1200}, {2, true, 20},
                 {1, false, 0},   {3, false, 0},   {-2, false, 0},  {-4, false, 0},    {119, false, 0},
                 {121, false, 0}, {-32768, false, 0}, {32767, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(block->GetInt(c.id), c.value);
        EXPECT_EQ(block->GetFloat(c.id), static_cast<float>(c.value));
        EXPECT_EQ(block->SetValue(c.id, 0, c.value + 5), c.found);
        EXPECT_EQ(block->GetInt(c.id), c.found ? c.value + 5 : 0);
        EXPECT_EQ(block->GetStr(c.id) != nullptr, c.found);
    }
    block->DeleteThis();
}

TEST(ParamBlockLookup, ABlockWithoutParametersFindsNothing) {
    ParamBlockDesc2 desc(0, L"empty", 0, nullptr, 0, 0, {});
    IParamBlock2* block = CreateParameterBlock2(&desc, nullptr);
    for (ParamID id : {ParamID(0), ParamID(-1), ParamID(1)}) {
        EXPECT_EQ(block->GetInt(id), 0);
        EXPECT_FALSE(block->SetValue(id, 0, 1));
        EXPECT_EQ(block->GetStr(id), nullptr);
    }
    block->DeleteThis();
}

}  // namespace
