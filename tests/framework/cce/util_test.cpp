/*
 * Checks the small helpers for strings, addresses, vectors, random numbers and the visible
 * rectangle, mostly by running tables of inputs against expected results. Failing input counts as
 * much as good input: addresses that do not parse are still compared field by field. The random
 * and rectangle tests work on state shared by the whole process, so each sets the seed or the view
 * before it reads a result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "framework/cce/CCEVisibleRect.h"
#include "framework/cce/RandomUtil.h"
#include "framework/cce/StringUtil.h"
#include "framework/cce/URL.h"
#include "framework/cce/VectorUtil.h"

using cce::StringUtil;
using Pieces = std::vector<std::string>;

TEST(StringUtilTest, SplitString) {
    struct Case {
        std::string text, sep;
        Pieces want;
    } cases[] = {
        {"a;;b;", ";", {"a", "", "b"}},
        {"1;2;", ";", {"1", "2"}},
        {";", ";", {""}},
        {"", ";", {}},
        {";a", ";", {"", "a"}},
        {"abc", ";", {"abc"}},
        {"a, b, c", ", ", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
    };
    // A separator at the end adds no empty last piece, while one at the start or in the middle
    // does: "a;;b;" gives a, an empty piece and b. An empty text gives no pieces at all, and an
    // empty separator leaves the text whole.
    for (auto& c : cases) EXPECT_EQ(StringUtil::splitString(c.text, c.sep), c.want) << c.text;
}

TEST(StringUtilTest, Numbers) {
    struct Case {
        std::string text;
        int want;
    } cases[] = {{"42", 42},
                 {"  -7x", -7},
                 {"+3", 3},
                 {"abc", 0},
                 {"", 0},
                 {"2147483647", INT_MAX},
                 {"-2147483648", INT_MIN},
                 {"99999999999999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    // Leading blanks and a sign are accepted and reading stops at the first character that does
    // not fit, so "  -7x" gives -7. Text without a number gives 0, and values out of range stop at
    // INT_MAX or INT_MIN.
    for (auto& c : cases) EXPECT_EQ(StringUtil::stringToInt(c.text), c.want) << c.text;
    EXPECT_EQ(StringUtil::intToString(-12), "-12");
    EXPECT_FLOAT_EQ(StringUtil::stringToFloat(" 1.5e2"), 150.0f);
    EXPECT_FLOAT_EQ(StringUtil::stringToFloat("x"), 0.0f);
    // 1e300 fits a double but not a float, so the result is infinity and not a clamped number.
    EXPECT_TRUE(std::isinf(StringUtil::stringToFloat("1e300")));
}

TEST(StringUtilTest, TrimAndPrefix) {
    std::string s = " \t\r\nab c\n ";
    EXPECT_EQ(StringUtil::trim(s), "ab c");
    std::string l = "  x ";
    EXPECT_EQ(StringUtil::ltrim(l), "x ");
    std::string r = "  x ";
    EXPECT_EQ(StringUtil::rtrim(r), "  x");
    EXPECT_TRUE(StringUtil::startWidth("http://a/b", "http://"));
    EXPECT_FALSE(StringUtil::startWidth("/rest", "http://"));
    EXPECT_TRUE(StringUtil::startWidth("abc", ""));
    EXPECT_FALSE(StringUtil::startWidth("ab", "abc"));
    EXPECT_TRUE(StringUtil::contains({"a", "b"}, "b"));
    EXPECT_FALSE(StringUtil::contains({"a", "b"}, "B"));
}

TEST(StringUtilTest, StringToMap) {
    // Entries without = (c) or without a value (d=) are dropped, but an empty key is kept. The
    // later a=3 replaces a=1.
    auto m = StringUtil::stringToMap("a=1\nb=2\nc\nd=\n=e\na=3", "\n");
    std::map<std::string, std::string> want = {{"", "e"}, {"a", "3"}, {"b", "2"}};
    EXPECT_EQ(m, want);
    // Blanks at the ends of an entry go, while those around the = stay in the key and the value.
    // An entry with two = signs is dropped.
    auto spaced = StringUtil::stringToMap("  a = b  \nx=y=z", "\n");
    std::map<std::string, std::string> want2 = {{"a ", " b"}};
    EXPECT_EQ(spaced, want2);
}

struct UrlCase {
    const char* text;
    bool ok;
    const char *scheme, *user, *password, *host, *port, *path, *query, *fragment;
};
// Case names (and so the test names) are the addresses.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.text;
}

class UrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, Init) {
    const UrlCase& c = GetParam();
    URL u;
    // Failing cases run through the same field checks, so the table also fixes how much is left
    // filled when parsing stops.
    EXPECT_EQ(u.Init(c.text), c.ok) << c.text;
    EXPECT_EQ(u.scheme, c.scheme);
    EXPECT_EQ(u.user, c.user);
    EXPECT_EQ(u.password, c.password);
    EXPECT_EQ(u.host, c.host);
    EXPECT_EQ(u.port, c.port);
    EXPECT_EQ(u.path, c.path);
    EXPECT_EQ(u.query, c.query);
    EXPECT_EQ(u.fragment, c.fragment);
}

// The scheme comes out in lower case. A digit in it fails before anything is stored, while a:b and
// the unclosed bracket fail with the scheme already set. In the last case the @ comes after the
// first slash, so it belongs to the path, and u:p is read as host and port.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlTest,
    ::testing::Values(UrlCase{"socket://192.168.1.10:8001", true, "socket", "", "", "192.168.1.10", "8001",
                              "", "", ""},
                      UrlCase{"HTTP://bob:secret@[::1]:8080/a/b?x=1&y=2#frag", true, "http", "bob", "secret",
                              "[::1]", "8080", "/a/b", "x=1&y=2", "frag"},
                      UrlCase{"ws://host/path#f", true, "ws", "", "", "host", "", "/path", "", "f"},
                      UrlCase{"http://user@host/", true, "http", "user", "", "host", "", "/", "", ""},
                      UrlCase{"h2p://host", false, "", "", "", "", "", "", "", ""},
                      UrlCase{"a:b", false, "a", "", "", "", "", "", "", ""},
                      UrlCase{"nocolon", false, "", "", "", "", "", "", "", ""},
                      UrlCase{"http://[::1", false, "http", "", "", "", "", "", "", ""},
                      UrlCase{"http://u:p/x@", true, "http", "", "", "u", "p", "/x@", "", ""}));

// A plain TEST takes no parameter; the table above runs under the suite name Addresses/UrlTest, so
// the two do not clash.
TEST(UrlTest, ConstructorKeepsFieldsFilledBeforeAFailure) {
    URL u("x:y");
    EXPECT_EQ(u.scheme, "x");
    EXPECT_EQ(u.host, "");
}

TEST(VectorUtilTest, Contains) {
    int a, b;
    std::vector<void*> v = {&a};
    EXPECT_TRUE(VectorUtil::contains(v, &a));
    EXPECT_FALSE(VectorUtil::contains(v, &b));
}

TEST(RandomUtilTest, SequenceAndRanges) {
    RandomUtil::doRandomSeed(1);
    // One step of the generator, done by hand: seed 1 gives 2745024. Shifted right by 15 that is
    // 83, and the two combined by exclusive or give 2744979, which the range 0 to -1 returns
    // unreduced.
    uint32_t s = 1u * 214013u + 2531011u;
    EXPECT_EQ(RandomUtil::getRandomInt(0, -1), static_cast<int>(s ^ (s >> 15)));
    RandomUtil::doRandomSeed(1);
    EXPECT_EQ(RandomUtil::getRandomInt(10, 10), 10);
    // A range of one value still uses up a step of the seed.
    EXPECT_EQ(RandomUtil::m_iSeed, s);
    RandomUtil::doRandomSeed(5);
    for (int i = 0; i < 200; ++i) {
        int v = RandomUtil::getRandomInt(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
        float f = RandomUtil::getRandomFloat(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
        // The bounds are passed in reverse here, and the result must still lie between them.
        float g = RandomUtil::rangerandom(100.0f, 0.0f);
        EXPECT_GE(g, 0.0f);
        EXPECT_LE(g, 100.0f);
    }
    EXPECT_NE(RandomUtil::doRandomSeed(0), 0);
    EXPECT_EQ(RandomUtil::split("a,,b", ","), (Pieces{"a", "", "b"}));
    // Unlike StringUtil::splitString, an empty text gives one empty piece here.
    EXPECT_EQ(RandomUtil::split("", ","), (Pieces{""}));
}

TEST(VisibleRectTest, PointsFollowTheVisibleRectangle) {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    // The view must be set before the first CCEVisibleRect call, because that call fixes the
    // rectangle. NO_BORDER takes the larger scale, max(1334/1334, 696/750) = 1, so 696 of the 750
    // design units show. The 54 hidden units are split evenly, which puts the bottom at 27 and the
    // top at 723.
    view->setFrameSize(1334, 696);
    view->setDesignResolutionSize(1334, 750, engine::ResolutionPolicy::NO_BORDER);
    engine::Vec2 c = cce::CCEVisibleRect::center();
    EXPECT_FLOAT_EQ(c.x, 667);
    EXPECT_FLOAT_EQ(c.y, 375);
    EXPECT_FLOAT_EQ(cce::CCEVisibleRect::leftBottom().y, 27);
    EXPECT_FLOAT_EQ(cce::CCEVisibleRect::rightTop().x, 1334);
    EXPECT_FLOAT_EQ(cce::CCEVisibleRect::rightTop().y, 723);
    EXPECT_FLOAT_EQ(cce::CCEVisibleRect::top().x, 667);
    // cached: later changes of the view do not move it
    view->setFrameSize(1334, 750);
    EXPECT_FLOAT_EQ(cce::CCEVisibleRect::leftBottom().y, 27);
}
