/*
 * Pins down how JsonUtil reads rapidjson values: a missing name, a wrong type or a number that
 * doesn't fit gives the fallback instead of a conversion. Each test parses literal text and asks
 * the getters for its members or elements. Numbers that don't fit are also logged, while other
 * mismatches stay silent.
 */
#include <gtest/gtest.h>

#include "app/JsonUtil.h"
#include "engine/Log.h"

namespace {
rapidjson::Document parse(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    return d;
}
}  // namespace

TEST(JsonUtilTest, GettersYieldFallbacksForOtherTypes) {
    // rapidjson stores 5.0 as a double, so the integer getters refuse it. 3000000000 is above
    // 2147483647 and fits only getInt64. Of two members with the same name, the first wins.
    auto d = parse(R"({"s":"5","i":5,"f":5.0,"big":3000000000,"neg":-1,"n":null,"a":[1],"dup":1,"dup":2})");
    struct Case {
        const char* name;
        int asInt;
        int64_t asInt64;
        std::string asString;
    } cases[] = {
        {"s", 0, 0, "5"},    {"i", 5, 5, ""}, {"f", 0, 0, ""}, {"big", 0, 3000000000LL, ""},
        {"neg", -1, -1, ""}, {"n", 0, 0, ""}, {"a", 0, 0, ""}, {"missing", 0, 0, ""},
        {"dup", 1, 1, ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(JsonUtil::getInt(d, c.name), c.asInt) << c.name;
        EXPECT_EQ(JsonUtil::getInt64(d, c.name), c.asInt64) << c.name;
        EXPECT_EQ(JsonUtil::getString(d, c.name), c.asString) << c.name;
    }
    EXPECT_EQ(JsonUtil::getInt(d, "missing", 7), 7);
    EXPECT_EQ(JsonUtil::getInt(d, "s", 7), 7);
    EXPECT_EQ(JsonUtil::getString(d, "n", "def"), "def");
    EXPECT_EQ(JsonUtil::getString(d, "s", "def"), "5");
}

TEST(JsonUtilTest, NumbersOutOfRangeAreLoggedAndIgnored) {
    auto d = parse(R"({"huge":1e300,"f":2.5,"big":3000000000,"s":"1e300"})");
    engine::LogCapture log;
    EXPECT_EQ(JsonUtil::getInt(d, "huge", 7), 7);
    EXPECT_EQ(JsonUtil::getInt64(d, "f"), 0);
    EXPECT_EQ(JsonUtil::getInt(d, "big", 7), 7);
    EXPECT_EQ(JsonUtil::getInt(d, "s", 7), 7);
    // Four calls leave three lines, because "s" holds text and is a wrong type, not a number out
    // of range.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"huge: number out of range", "f: number out of range",
                                                     "big: number out of range"}));
}

TEST(JsonUtilTest, NonObjectsAndArrayElements) {
    auto arr = parse(R"(["x", 1])");
    EXPECT_EQ(JsonUtil::getString(arr, "x"), "");
    EXPECT_EQ(JsonUtil::getString(arr, "x", "d"), "d");
    EXPECT_EQ(JsonUtil::getString(arr[0]), "x");
    EXPECT_EQ(JsonUtil::getString(arr[1]), "");
    // A failed lookup yields a null value by reference, so callers can test its type without a
    // pointer check.
    const rapidjson::Value& missing = JsonUtil::getValue(arr, "x");
    EXPECT_TRUE(missing.IsNull());
    EXPECT_FALSE(missing.IsArray());
    EXPECT_FALSE(missing.IsObject());
    // The length must be carried along: a copy through a C string would stop after "a".
    auto withNul = parse("{\"t\":\"a\\u0000b\"}");
    EXPECT_EQ(JsonUtil::getString(withNul, "t"), std::string("a\0b", 3));
}

TEST(JsonUtilTest, DocToStringIsCompactInDocumentOrder) {
    auto d = parse("{ \"n\" : 12 , \"t\" : \"a b\\\"c\" , \"l\" : [ 1 , true ] }");
    EXPECT_EQ(JsonUtil::docToString(d), R"({"n":12,"t":"a b\"c","l":[1,true]})");
}
