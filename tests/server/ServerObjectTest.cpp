// Backend records: mapping tables, filling with the conversion rules, and the table form.
#include <gtest/gtest.h>

#include "core/JsonSerializer.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerObjectFactory.h"

using namespace ZDServer::Requests;

namespace {

// Turns a JSON literal into the table the fills take. It uses EXPECT rather than ASSERT because
// ASSERT needs a void function; after a bad text the test goes on with an empty table, and the
// offending JSON is printed with the failure.
JsonTable Table(std::string_view json) {
    bool ok = false;
    JsonValue v = JSON::JsonDecode(json, ok);
    EXPECT_TRUE(ok) << json;
    return v.IsTable() ? v.AsTable() : JsonTable{};
}

struct Leaf : ServerObjectBase {
    // Counts the runs of AddMappings over the whole process, not for one object. It is static, so
    // it carries over from one test to the next, and it stays at 1 only as long as the table is
    // kept per type.
    static inline int s_declarations = 0;
    std::string name;
    int32_t level = 0;

protected:
    void AddMappings() override {
        ++s_declarations;
        // The third argument marks a field as one that GenerateHashTable(true) writes out. Fields
        // without it, such as level, appear only in the full form.
        AddMapping("name", &Leaf::name, true);
        AddMapping("level", &Leaf::level);
    }
};

// One field for each scalar conversion target. The starting values "keep" and -1 are picked so
// that a field the fill left alone can be told from one that was set to zero or to an empty text.
struct Scalars : ServerObjectBase {
    std::string text = "keep";
    bool flag = false;
    int32_t i32 = -1;
    int64_t i64 = -1;
    float f32 = -1.f;
    JsonValue raw;

protected:
    void AddMappings() override {
        AddMapping("text", &Scalars::text);
        AddMapping("flag", &Scalars::flag);
        AddMapping("i32", &Scalars::i32);
        AddMapping("i64", &Scalars::i64);
        AddMapping("f32", &Scalars::f32);
        AddMapping("raw", &Scalars::raw);
    }
};

// Covers the container shapes a record can hold: a nested record, nullable arrays and maps, a
// plain vector with nullable slots, and maps inside maps. The tests rely on how each shape treats
// null, empty and unconvertible input, which differs between them.
struct Rich : ServerObjectDocument {
    int32_t first = 0;
    // Bound to the same key as first, so it must stay 0 whatever the JSON says.
    int32_t duplicate = 0;
    std::shared_ptr<Leaf> leaf;
    ServerArray<int64_t> longs;
    ServerArray<std::shared_ptr<Leaf>> leaves;
    std::vector<std::optional<std::vector<int32_t>>> grid;
    ServerMap<std::shared_ptr<Leaf>> leafMap;
    ServerMap<float> floats;
    std::map<std::string, ServerArray<std::string>> tags;
    std::map<std::string, std::map<std::string, int32_t>> nested;

protected:
    void AddMappings() override {
        // The base call comes first because the declaration order is also the order of the keys:
        // the five document keys then lead the list, both in Fields() and in the encoded table
        // form.
        ServerObjectDocument::AddMappings();
        AddMapping("first", &Rich::first, true);
        AddMapping("first", &Rich::duplicate, true);  // the first declaration of a key wins
        AddMapping("leaf", &Rich::leaf, true);
        AddMapping("longs", &Rich::longs);
        AddMapping("leaves", &Rich::leaves);
        AddMapping("grid", &Rich::grid);
        AddMapping("leaf_map", &Rich::leafMap);
        AddMapping("floats", &Rich::floats);
        AddMapping("tags", &Rich::tags);
        AddMapping("nested", &Rich::nested);
    }
};

}  // namespace

TEST(ServerObjectMappings, KeyOrderFirstDeclarationWinsAndNestedTypesDeclaredAtOnce) {
    Rich rich;
    // Asking for the mappings builds Rich's table on demand, and with it the tables of the record
    // types its fields refer to.
    const auto& fields = rich.GetMappings().Fields();
    std::vector<std::string> keys;
    for (const auto& f : fields) keys.push_back(f->Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"object_id", "object_type", "deleted_on", "created_on", "updated_on",
                                              "first", "leaf", "longs", "leaves", "grid", "leaf_map", "floats", "tags",
                                              "nested"}));
    // Leaf's table was declared while Rich's was, and only once for the process.
    EXPECT_EQ(Leaf::s_declarations, 1);
    Leaf another;
    // A separate Leaf object asks for the same table, so a count of 2 would mean that tables were
    // built per object.
    another.GetMappings();
    EXPECT_EQ(Leaf::s_declarations, 1);

    // The key "first" was declared twice with different targets. The value 5 must reach the first
    // target and leave the second at 0.
    rich.ParseResponse(Table(R"({"first": 5})"), true);
    EXPECT_EQ(rich.first, 5);
    EXPECT_EQ(rich.duplicate, 0);
}

TEST(ServerObjectFill, ScalarConversions) {
    struct Case {
        const char* json;
        std::string text;
        bool flag;
        int32_t i32;
        int64_t i64;
        float f32;
    };
    // Each row gives the whole expected state after one fill. Keys missing from the JSON are
    // expected to hold the starting values of Scalars, so a row also shows that a fill touches no
    // other field.
    const Case cases[] = {
        // exact kinds
        {R"({"text":"a","flag":true,"i32":7,"i64":9000000000,"f32":1.5})", "a", true, 7, 9000000000LL, 1.5f},
        // float → integers: nearest, halves to even
        {R"({"i32":2.5,"i64":2.5})", "keep", false, 2, 2, -1.f},
        {R"({"i32":3.5,"i64":-3.5})", "keep", false, 4, -4, -1.f},
        {R"({"i32":-2.5,"i64":0.49})", "keep", false, -2, 0, -1.f},
        // int64 that does not fit int32 converts to nothing; ints widen to float
        {R"({"i32":9000000000,"f32":12})", "keep", false, -1, -1, 12.f},
        // numbers → text
        {R"({"text":42})", "42", false, -1, -1, -1.f},
        {R"({"text":2.5})", "2.5", false, -1, -1, -1.f},
        {R"({"text":9000000000})", "9000000000", false, -1, -1, -1.f},
        // text → numbers; a text that does not parse leaves the field
        {R"({"f32":"7","i32":"abc","i64":" -12 "})", "keep", false, -1, -12, 7.f},
        {R"({"i32":"2.5","f32":"1e3"})", "keep", false, -1, -1, 1000.f},
        {R"({"f32":"nan","i64":"99999999999999999999"})", "keep", false, -1, -1, -1.f},
        // nothing converts to or from bool; tables and lists convert to no scalar
        {R"({"flag":1,"text":true,"i32":false,"f32":[1]})", "keep", false, -1, -1, -1.f},
        // null and absent keys are skipped
        {R"({"text":null,"i32":null})", "keep", false, -1, -1, -1.f},
    };
    for (const auto& c : cases) {
        // A new object for each row, since a value left by an earlier row would look like a field
        // that was filled.
        Scalars s;
        s.ParseResponse(Table(c.json), true);
        EXPECT_EQ(s.text, c.text) << c.json;
        EXPECT_EQ(s.flag, c.flag) << c.json;
        EXPECT_EQ(s.i32, c.i32) << c.json;
        EXPECT_EQ(s.i64, c.i64) << c.json;
        EXPECT_FLOAT_EQ(s.f32, c.f32) << c.json;
    }
    Scalars raw;
    // A JsonValue field takes the decoded value as it stands, nested list included. Encoding it
    // again lets the test compare the structure as text.
    raw.ParseResponse(Table(R"({"raw":{"any":[1,"x"]}})"), true);
    EXPECT_EQ(JSON::JsonEncode(raw.raw).value_or(""), R"({"any":[1, "x"]})");
}

TEST(ServerObjectFill, ArraysConvertElementsAndKeepFieldsForEmptyLists) {
    Rich r;
    // One fill with good and bad elements mixed. In longs, 2.5 rounds to the even 2, "3" parses to
    // 3, and "x" and true give 0, so the list keeps its five positions. In grid, 3.5 rounds to the
    // even 4.
    r.ParseResponse(Table(R"({"longs":[1, 2.5, "3", "x", true], "leaves":[{"name":"a"}, {"level":2}, 5],
                              "grid":[[1,2],[],[3.5]]})"),
                    true);
    ASSERT_TRUE(r.longs);
    EXPECT_EQ(*r.longs, (std::vector<int64_t>{1, 2, 3, 0, 0}));  // not convertible: the default
    ASSERT_TRUE(r.leaves);
    ASSERT_EQ(r.leaves->size(), 3u);
    EXPECT_EQ((*r.leaves)[0]->name, "a");
    EXPECT_EQ((*r.leaves)[1]->level, 2);
    ASSERT_TRUE((*r.leaves)[2]);  // a non-table element still becomes a (default) record
    ASSERT_EQ(r.grid.size(), 3u);
    EXPECT_EQ(*r.grid[0], (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(r.grid[1].has_value());  // an inner empty list leaves its slot null
    EXPECT_EQ(*r.grid[2], (std::vector<int32_t>{4}));

    // An empty list (or a non-list) leaves the field as it was, unless empty arrays are asked for.
    r.ParseResponseInternal(Table(R"({"longs":[], "leaves":"nope"})"), false);
    // Still the five elements of the first fill: the second argument of ParseResponseInternal was
    // false, so the empty list was passed over instead of replacing the array.
    EXPECT_EQ(r.longs->size(), 5u);
    EXPECT_EQ(r.leaves->size(), 3u);
    r.ParseResponseInternal(Table(R"({"longs":[], "grid":[[]]})"), true);
    EXPECT_TRUE(r.longs->empty());
    // The whole grid was replaced, not merged: three slots became one. With the flag set, the
    // inner empty list also gives an empty array where the first fill left a null slot.
    ASSERT_EQ(r.grid.size(), 1u);
    ASSERT_TRUE(r.grid[0].has_value());
    EXPECT_TRUE(r.grid[0]->empty());
}

TEST(ServerObjectFill, MapsUpdateInPlaceAddAndKeepEntries) {
    Rich r;
    // Maps drop what they can't convert, unlike arrays, which keep the position with a default.
    // Here "skip":3 makes no record, and "z":"bad" and "n":null make no entry, so floats ends with
    // x and y alone.
    r.ParseResponse(Table(R"({"leaf_map":{"a":{"name":"A","level":1},"b":{"name":"B"},"skip":3},
                              "floats":{"x":1,"y":"2.5","z":"bad","n":null},
                              "tags":{"t":["p","q"],"e":[]},
                              "nested":{"o":{"k":1}}})"),
                    true);
    ASSERT_TRUE(r.leafMap);
    EXPECT_EQ(r.leafMap->size(), 2u);  // the non-table entry is skipped
    // Holding the pointer from before the second fill makes it possible to compare identity later,
    // and to see new values arrive through a reference taken earlier.
    std::shared_ptr<Leaf> a = r.leafMap->at("a");
    EXPECT_EQ((*r.floats), (std::map<std::string, float>{{"x", 1.f}, {"y", 2.5f}}));
    ASSERT_TRUE(r.tags.at("e").has_value());  // empty lists inside maps stay empty arrays
    EXPECT_TRUE(r.tags.at("e")->empty());
    EXPECT_EQ(*r.tags.at("t"), (std::vector<std::string>{"p", "q"}));

    // A second fill updates existing entries (the same record object), adds new ones, keeps the rest.
    r.ParseResponseInternal(Table(R"({"leaf_map":{"a":{"level":9},"c":{"name":"C"}},
                                      "floats":{"x":"bad","w":3},
                                      "nested":{"o":{"m":2}}})"),
                            false);
    EXPECT_EQ(r.leafMap->size(), 3u);
    EXPECT_EQ(r.leafMap->at("a").get(), a.get());
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->level, 9);
    EXPECT_EQ(r.leafMap->at("b")->name, "B");
    // A value that fails to convert leaves the existing entry alone: x stays 1 although the new
    // text was "bad", while the new key w is added.
    EXPECT_EQ((*r.floats), (std::map<std::string, float>{{"x", 1.f}, {"y", 2.5f}, {"w", 3.f}}));
    // The inner maps are merged too. A fill that replaced "o" as a whole would have lost k.
    EXPECT_EQ(r.nested.at("o"), (std::map<std::string, int32_t>{{"k", 1}, {"m", 2}}));
}

TEST(ServerObjectTableForm, OrderNullsUploadableOnlyAndRoundTrip) {
    Rich r;
    // On an untouched object the form keeps just the keys declared with true. The null leaf comes
    // out as {} rather than null.
    EXPECT_EQ(JSON::JsonEncode(JsonValue(r.GenerateHashTable(true))).value_or(""),
              R"({"first":0, "leaf":{}})");
    // The full form shows how each empty shape is written: a null array as null, an empty plain
    // vector as [], null or empty maps as {}. The key "first" appears once although it was
    // declared twice.
    std::string full = JSON::JsonEncode(JsonValue(r.GenerateHashTable())).value_or("");
    EXPECT_EQ(full,
              R"({"object_id":"", "object_type":"", "deleted_on":0, "created_on":0, "updated_on":0, )"
              R"("first":0, "leaf":{}, "longs":null, "leaves":null, "grid":[], "leaf_map":{}, )"
              R"("floats":{}, "tags":{}, "nested":{}})");

    Rich source;
    // With false the fill is partial: the document keys are set at once and the other fields wait
    // until the record is populated. That is why leaf is still null below.
    source.ParseResponse(Table(R"({"object_id":"r1","updated_on":5,"leaf":{"name":"n"},"longs":[],
                                   "leaves":[{"name":"x","level":3}],"leaf_map":{"k":{"level":4}},"grid":[[1],[]]})"),
                         false);
    EXPECT_FALSE(source.IsPopulated());
    EXPECT_EQ(source.objectID, "r1");  // the partial parse reads the document keys
    EXPECT_FALSE(source.leaf);
    Rich copy;
    // Copying goes through the table form, so the copy gets records of its own instead of sharing
    // pointers. The check that the two leaf pointers differ, while the names agree, relies on
    // this.
    copy.Clone(source);  // populates the source first
    EXPECT_TRUE(source.IsPopulated());
    EXPECT_FALSE(source.longs);  // an empty list does not make an array when filling normally
    EXPECT_FALSE(source.grid[1]);
    EXPECT_FALSE(copy.longs);    // the source's table form has null there
    ASSERT_EQ(copy.grid.size(), 2u);
    ASSERT_TRUE(copy.grid[1]);   // cloning makes empty arrays where the form has none
    EXPECT_TRUE(copy.grid[1]->empty());
    EXPECT_EQ(copy.objectID, "r1");
    EXPECT_EQ(copy.leaves->at(0)->level, 3);
    EXPECT_EQ(copy.leafMap->at("k")->level, 4);
    EXPECT_NE(copy.leaf.get(), source.leaf.get());
    EXPECT_EQ(copy.leaf->name, "n");
}

TEST(ServerObjectDocument, IsNewerOnlyForStrictlyLaterUpdatedOn) {
    // Overrides the hook that protects a stored record from being replaced, so that the last check
    // can set it against a later time stamp.
    struct Locked : ServerObjectDocument {
        bool DisableOverwriteCache() const override { return true; }
    };
    ServerObjectDocument older, same, newer;
    older.updatedOn = 10;
    same.updatedOn = 10;
    newer.updatedOn = 11;
    Leaf nested;
    Locked locked;
    locked.updatedOn = 1;
    EXPECT_TRUE(newer.IsNewer(&older));
    EXPECT_FALSE(same.IsNewer(&older));
    EXPECT_FALSE(older.IsNewer(&newer));
    // Nothing to compare with counts as older: a null pointer, and also a record such as Leaf that
    // is not a document and so has no updatedOn.
    EXPECT_TRUE(older.IsNewer(nullptr));
    EXPECT_TRUE(older.IsNewer(&nested));
    // The lock of the other record outweighs the times: 11 is later than 1, yet the answer is
    // false.
    EXPECT_FALSE(newer.IsNewer(&locked));
}

TEST(ServerObjectFactory, CreatesByNameIgnoresSecondRegistrationAndNamesTypes) {
    EXPECT_TRUE(ServerObjectFactory::RegisterType<Rich>("test_rich"));
    // The second registration returns false and changes nothing, which the next line proves by
    // still getting a Rich for the name.
    EXPECT_FALSE(ServerObjectFactory::RegisterType<ServerObjectDocument>("test_rich"));
    EXPECT_NE(std::dynamic_pointer_cast<Rich>(ServerObjectFactory::CreateInstance("test_rich")), nullptr);
    EXPECT_EQ(ServerObjectFactory::CreateInstance(""), nullptr);
    EXPECT_EQ(ServerObjectFactory::CreateInstance("test_unknown"), nullptr);
    EXPECT_EQ(ServerObjectFactory::GetObjectType(typeid(Rich)).value_or(""), "test_rich");
    EXPECT_FALSE(ServerObjectFactory::GetObjectType(typeid(Scalars)).has_value());

    Rich temp;
    // This must run before Unregister below: Rich holds no type name of its own, so "test_rich"
    // can only come from the registration.
    temp.Initialise("tmp1");
    EXPECT_TRUE(temp.isTempObject);
    EXPECT_EQ(temp.objectID, "tmp1");
    EXPECT_EQ(temp.objectType, "test_rich");
    // The registry is shared by the whole process, so the name is taken out again to keep later
    // tests from finding it.
    ServerObjectFactory::Unregister("test_rich");
    EXPECT_FALSE(ServerObjectFactory::IsRegistered("test_rich"));
}
