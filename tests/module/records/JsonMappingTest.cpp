// The shared JSON mapping, through a small record that holds every kind of property.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <string>
#include <vector>

#include "module/records/JsonMapping.h"

namespace {

// The nested record of the tests, with one property that can be null and one that cannot.
struct Inner {
    orvex::NullableString name;
    int32_t count = 0;

    // The names listed here are also the JSON keys, and their order is the order in which
    // EncodeJson and ToText write them.
    ORVEX_RECORD(Inner, name, count)
};

// The optional members accept null and keep it apart from an empty value. The bool and number
// members refuse null and keep their initialiser when the key is missing.
struct Sample {
    orvex::NullableString text;
    bool flag = false;
    int32_t small = 0;
    int64_t big = 0;
    double ratio = 0.0;
    float scale = 0.0f;
    std::optional<Inner> inner;
    orvex::NullableList<Inner> inners;
    orvex::NullableList<std::string> words;
    orvex::NullableList<int32_t> numbers;

    ORVEX_RECORD(Sample, text, flag, small, big, ratio, scale, inner, inners, words, numbers)
};

TEST(JsonMapping, DecodesEveryKindOfProperty) {
    // The value of big is 2^53 + 1; passing it through a double on the way would give ...992. The
    // ratio is written as an integer, which a fractional property accepts.
    auto result = orvex::DecodeJson<Sample>(R"({"text":"héllo","flag":true,"small":-7,"big":9007199254740993,"ratio":2,"scale":0.5,)"
                                            R"("inner":{"name":"n","count":3},"inners":[{"count":1},{"name":null}],)"
                                            R"("words":["a",""],"numbers":[1,-2]})");
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    const Sample& s = *result;
    EXPECT_EQ(s.text, "héllo");
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.small, -7);
    EXPECT_EQ(s.big, 9007199254740993LL);  // beyond a double's exact range
    EXPECT_EQ(s.ratio, 2.0);
    EXPECT_EQ(s.scale, 0.5f);
    ASSERT_TRUE(s.inner);
    EXPECT_EQ(s.inner->name, "n");
    EXPECT_EQ(s.inner->count, 3);
    ASSERT_TRUE(s.inners);
    ASSERT_EQ(s.inners->size(), 2u);
    EXPECT_EQ((*s.inners)[0].count, 1);
    EXPECT_FALSE((*s.inners)[1].name);
    // An empty string inside a list is kept as an element and not dropped.
    EXPECT_EQ(s.words, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(s.numbers, (std::vector<int32_t>{1, -2}));
}

// An unknown value is skipped with everything nested in it, and the keys after it are still read.
TEST(JsonMapping, UnknownKeysAreSkippedAndMissingKeysKeepDefaults) {
    auto result = orvex::DecodeJson<Sample>(R"({"Text":"case matters","extra":{"deep":[1,{"x":null}]},"small":4,"other":"x"})");
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    EXPECT_FALSE(result->text);  // keys are case-sensitive
    EXPECT_EQ(result->small, 4);
    EXPECT_FALSE(result->flag);
    EXPECT_EQ(result->big, 0);
    EXPECT_FALSE(result->inner);
    EXPECT_FALSE(result->inners);
}

// A missing key and an explicit null both read as not set, while "" and [] count as set.
// Has_value() therefore says whether there was a value, not whether it has any content.
TEST(JsonMapping, NullEmptyAndMissingStayDistinct) {
    struct Case {
        const char* json;
        bool textSet;
        bool listSet;
        std::size_t listSize;
    };
    const Case cases[] = {
        {R"({})", false, false, 0},
        {R"({"text":null,"inners":null})", false, false, 0},
        {R"({"text":"","inners":[]})", true, true, 0},
        {R"({"text":"x","inners":[{}]})", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = orvex::DecodeJson<Sample>(c.json);
        ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
        EXPECT_EQ(result->text.has_value(), c.textSet);
        EXPECT_EQ(result->inners.has_value(), c.listSet);
        // A null list has no size to compare, so the size is checked only when a list is there.
        if (result->inners) {
            EXPECT_EQ(result->inners->size(), c.listSize);
        }
    }
    auto empty = orvex::DecodeJson<Sample>(R"({"text":""})");
    ASSERT_TRUE(empty.Ok());
    EXPECT_EQ(empty->text, std::string());
}

// One wrong value refuses the whole record, and the error names the place by its key path, with
// list positions counted from 0.
TEST(JsonMapping, AValueOfTheWrongTypeFailsTheWholeDecoding) {
    struct Case {
        const char* json;
        const char* path;  // the key path the error must name
    };
    // The numbers 1.0 and 1e2 are whole, but are written in fractional form and so are no
    // integers. 2147483648 and -2147483649 lie one step outside the 32-bit range, and
    // 9223372036854775808 one step above the 64-bit one. Elements of these lists cannot be null,
    // even where the list itself can.
    const Case cases[] = {
        {R"({"text":5})", "$.text"},
        {R"({"text":true})", "$.text"},
        {R"({"text":["a"]})", "$.text"},
        {R"({"small":1.5})", "$.small"},
        {R"({"small":1.0})", "$.small"},
        {R"({"small":1e2})", "$.small"},
        {R"({"small":"1"})", "$.small"},
        {R"({"small":2147483648})", "$.small"},
        {R"({"small":-2147483649})", "$.small"},
        {R"({"big":9223372036854775808})", "$.big"},
        {R"({"big":null})", "$.big"},
        {R"({"flag":1})", "$.flag"},
        {R"({"flag":"true"})", "$.flag"},
        {R"({"flag":null})", "$.flag"},
        {R"({"ratio":"2"})", "$.ratio"},
        {R"({"ratio":null})", "$.ratio"},
        {R"({"inner":[]})", "$.inner"},
        {R"({"inner":"x"})", "$.inner"},
        {R"({"inner":{"count":0.5}})", "$.inner.count"},
        {R"({"inners":{}})", "$.inners"},
        {R"({"inners":[{},{"name":7}]})", "$.inners[1].name"},
        {R"({"inners":[null]})", "$.inners[0]"},
        {R"({"words":["a",null]})", "$.words[1]"},
        {R"({"words":[1]})", "$.words[0]"},
        {R"({"numbers":[1,2.5]})", "$.numbers[1]"},
        {R"([])", "$"},
        {R"("text")", "$"},
        {R"(null)", "$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = orvex::DecodeJson<Sample>(c.json);
        ASSERT_FALSE(result.Ok());
        // The colon after the path makes the match exact: without it, "at $.inner" would also be
        // found in an error about $.inner.count.
        EXPECT_NE(result.ErrorMessage().find(std::string("at ") + c.path + ":"), std::string::npos) << result.ErrorMessage();
    }
}

// The outermost values that still fit, each one step inside a value refused in the table above.
TEST(JsonMapping, BoundaryIntegersDecode) {
    auto result = orvex::DecodeJson<Sample>(R"({"small":-2147483648,"big":9223372036854775807})");
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    EXPECT_EQ(result->small, INT32_MIN);
    EXPECT_EQ(result->big, INT64_MAX);
    // The lowest 64-bit value needs a text of its own, because big already holds the highest one
    // above.
    auto lowest = orvex::DecodeJson<Sample>(R"({"big":-9223372036854775808})");
    ASSERT_TRUE(lowest.Ok()) << lowest.ErrorMessage();
    EXPECT_EQ(lowest->big, INT64_MIN);
}

TEST(JsonMapping, KeysMatchInAnyOrderThroughEscapesAndTheLastOfTwinsWins) {
    auto result = orvex::DecodeJson<Sample>(R"({"numbers":[3],"inner":{"count":2,"name":"x"},"te\u0078t":"escaped","small":1,"small":2,)"
                                            R"("\u6807\u9898":"unknown","flag":true})");
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    EXPECT_EQ(result->text, "escaped");
    EXPECT_EQ(result->small, 2);
    EXPECT_TRUE(result->flag);
    EXPECT_EQ(result->inner->count, 2);
    EXPECT_EQ(result->inner->name, "x");
    EXPECT_EQ(result->numbers, (std::vector<int32_t>{3}));
}

// An integer too long for 64 bits is taken as a double. An integer property then refuses it as a
// fractional number, while a fractional property accepts it and an unknown key skips it.
TEST(JsonMapping, IntegersBeyondSixtyFourBitsReadAsFractionalNumbers) {
    struct Case {
        const char* json;
        bool ok;
    };
    // 18446744073709551616 is 2^64, one above the largest unsigned 64-bit value, and
    // -9223372036854775809 is one below the smallest signed one.
    const Case cases[] = {
        {R"({"big":18446744073709551616})", false},
        {R"({"big":-9223372036854775809})", false},
        {R"({"small":123456789012345678901234567890})", false},
        {R"({"ratio":18446744073709551616,"text":"n 18446744073709551616"})", true},
        {R"({"ratio":1.123456789012345678901234,"scale":2e3})", true},
        {R"({"unknown":[123456789012345678901234567890],"small":5})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = orvex::DecodeJson<Sample>(c.json);
        // This message is also built when a text decodes against expectation, and such a result
        // has no error to ask for, hence the choice.
        EXPECT_EQ(result.Ok(), c.ok) << (result.Ok() ? "" : result.ErrorMessage());
        if (!c.ok) {
            EXPECT_NE(result.ErrorMessage().find("a fractional number"), std::string::npos) << result.ErrorMessage();
        }
    }
    auto ratio = orvex::DecodeJson<Sample>(R"({"ratio":18446744073709551616,"text":"n 18446744073709551616"})");
    ASSERT_TRUE(ratio.Ok());
    // 2^64 is a power of two, so the double holds it exactly.
    EXPECT_DOUBLE_EQ(ratio->ratio, 18446744073709551616.0);
    EXPECT_EQ(ratio->text, "n 18446744073709551616") << "strings are left as they are";
    EXPECT_FALSE(orvex::DecodeJson<Sample>(R"({"ratio":1e400})").Ok()) << "a number no double holds is malformed";
}

// Texts that cannot be parsed at all: empty, blank, cut short, with a trailing comma, with single
// quotes, or with bytes that are not UTF-8. The failure has to come back inside the result, since
// an exception leaving DecodeJson would fail this test.
TEST(JsonMapping, MalformedTextIsAnErrorNotAnException) {
    for (const char* text : {"", "   ", "{", R"({"text":"a",})", "{'text':'a'}", "nul", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        auto result = orvex::DecodeJson<Sample>(text);
        EXPECT_FALSE(result.Ok());
    }
}

// DecodeJson takes the same types at the top level as inside a record, with the same strictness.
TEST(JsonMapping, NonRecordTopLevelValues) {
    EXPECT_EQ(orvex::DecodeJson<bool>("true").Value(), true);
    EXPECT_EQ(orvex::DecodeJson<int32_t>("42").Value(), 42);
    EXPECT_FALSE(orvex::DecodeJson<int32_t>("42.5").Ok());
    auto list = orvex::DecodeJson<std::vector<Inner>>(R"([{"count":1},{"count":2}])");
    ASSERT_TRUE(list.Ok());
    EXPECT_EQ(list->size(), 2u);
    auto nullable = orvex::DecodeJson<std::optional<Inner>>("null");
    ASSERT_TRUE(nullable.Ok());
    // There are two layers here: the result says that the decoding worked, and the optional inside
    // it says that the value was null.
    EXPECT_FALSE(*nullable);
}

// Shapes the sample record lacks: a record held without null, lists of lists, a list of fractional
// numbers and a number that can be null, each after members of other sizes and alignments.
struct Nested {
    bool first = false;
    Inner plain;
    std::string name;
    std::vector<std::vector<int64_t>> grid;
    std::vector<float> weights;
    std::optional<int32_t> maybe;
    bool last = false;

    ORVEX_RECORD(Nested, first, plain, name, grid, weights, maybe, last)
};

// The keys come in exactly the reverse of the declaration order, and each member has its own
// value, so one stored in the wrong member would show.
TEST(JsonMapping, EveryShapeIsReadIntoItsOwnMember) {
    auto result = orvex::DecodeJson<Nested>(R"({"last":true,"maybe":-4,"weights":[0.5,2],"grid":[[1,2],[],[3]],"name":"n",)"
                                            R"("plain":{"count":9,"name":"p"},"first":true})");
    ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
    EXPECT_TRUE(result->first);
    EXPECT_EQ(result->plain.count, 9);
    EXPECT_EQ(result->plain.name, "p");
    EXPECT_EQ(result->name, "n");
    // The empty row keeps its place between the other two.
    EXPECT_EQ(result->grid, (std::vector<std::vector<int64_t>>{{1, 2}, {}, {3}}));
    EXPECT_EQ(result->weights, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(result->maybe, -4);
    EXPECT_TRUE(result->last);

    // A record without null keeps what an earlier twin set; a nullable one starts afresh.
    auto twins = orvex::DecodeJson<Nested>(R"({"plain":{"name":"a"},"plain":{"count":2},"maybe":1,"maybe":null})");
    ASSERT_TRUE(twins.Ok()) << twins.ErrorMessage();
    // The second "plain" has no name, so the "a" of the first one survives beside the new count of
    // 2.
    EXPECT_EQ(twins->plain.name, "a");
    EXPECT_EQ(twins->plain.count, 2);
    EXPECT_FALSE(twins->maybe);

    // These entries pin down the wording too: the path, what was expected and what was found.
    // 3000000000 is an integer of the right kind but above 2147483647, so it gets the range
    // message and not the type message.
    const struct {
        const char* json;
        const char* error;
    } failures[] = {
        {R"({"plain":null})", "at $.plain: expected an object, got null"},
        {R"({"plain":{"count":"9"}})", "at $.plain.count: expected an integer, got a string"},
        {R"({"name":null})", "at $.name: expected a string, got null"},
        {R"({"grid":[[1],[2,0.5]]})", "at $.grid[1][1]: expected an integer, got a fractional number"},
        {R"({"grid":[[1],null]})", "at $.grid[1]: expected an array, got null"},
        {R"({"weights":[1,true]})", "at $.weights[1]: expected a number, got a bool"},
        {R"({"maybe":3000000000})", "at $.maybe: integer out of the 32-bit range"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.json);
        auto failed = orvex::DecodeJson<Nested>(c.json);
        ASSERT_FALSE(failed.Ok());
        EXPECT_NE(failed.ErrorMessage().find(c.error), std::string::npos) << failed.ErrorMessage();
    }
}

TEST(JsonMapping, EncodesEveryPropertyInDeclarationOrder) {
    // Defaults are written out and no key is left away. A fractional zero is written as 0, without
    // a decimal point, which reads back because fractional properties accept integers.
    EXPECT_EQ(orvex::EncodeJson(Sample{}), R"({"text":null,"flag":false,"small":0,"big":0,"ratio":0,"scale":0,"inner":null,)"
                                           R"("inners":null,"words":null,"numbers":null})");

    Sample s;
    s.text = "quote \" back \\ tab \t 中";
    s.flag = true;
    s.small = -3;
    s.big = INT64_MAX;
    s.ratio = 0.1;
    s.scale = 0.1f;
    s.inner = Inner{.name = std::nullopt, .count = 2};
    // A set but empty list is written as [], unlike the null of the untouched record above.
    s.inners = std::vector<Inner>{};
    s.words = std::vector<std::string>{"a", "b"};
    s.numbers = std::vector<int32_t>{};
    // The quote, the backslash and the tab are escaped, and the Chinese character is written as it
    // is. The float appears as 0.1, its shortest form, where widening to a double would give
    // 0.10000000149...
    EXPECT_EQ(orvex::EncodeJson(s), R"({"text":"quote \" back \\ tab \t 中","flag":true,"small":-3,"big":9223372036854775807,)"
                                    R"("ratio":0.1,"scale":0.1,"inner":{"name":null,"count":2},"inners":[],"words":["a","b"],)"
                                    R"("numbers":[]})");
}

TEST(JsonMapping, EncodedTextDecodesToTheSameValues) {
    Sample s;
    s.text = "x";
    s.big = -5;
    s.ratio = 1.25;
    s.scale = 3.5f;
    s.inners = std::vector<Inner>{Inner{.name = "a", .count = 1}};
    auto back = orvex::DecodeJson<Sample>(orvex::EncodeJson(s));
    ASSERT_TRUE(back.Ok()) << back.ErrorMessage();
    // Comparing the two texts covers every property at once, including those left at null.
    EXPECT_EQ(orvex::EncodeJson(*back), orvex::EncodeJson(s));
}

// Checks both ends: what a float or double property refuses to read, and how extreme values are
// written so that they can be read again.
TEST(JsonMapping, NumbersAtTheirLimitsReadBackAsTheyWereWritten) {
    // Beyond a float's range is refused as integers beyond theirs are; a double takes it.
    for (const char* json : {R"({"scale":1e39})", R"({"scale":-3.5e38})"}) {
        SCOPED_TRACE(json);
        auto refused = orvex::DecodeJson<Sample>(json);
        ASSERT_FALSE(refused.Ok());
        EXPECT_NE(refused.ErrorMessage().find("at $.scale: number out of the 32-bit floating-point range"), std::string::npos)
            << refused.ErrorMessage();
    }
    auto wide = orvex::DecodeJson<Sample>(R"({"ratio":1e39,"scale":3.4028234e38})");
    ASSERT_TRUE(wide.Ok()) << wide.ErrorMessage();
    EXPECT_EQ(wide->ratio, 1e39);
    // The largest float is about 3.40282347e38, and 3.4028234e38 lies nearest to it, so it rounds
    // to that value and is not refused.
    EXPECT_EQ(wide->scale, std::numeric_limits<float>::max());
    EXPECT_FALSE(orvex::DecodeJson<Sample>(R"({"ratio":1e400})").Ok()) << "beyond a double";

    // Every value the module can hold is written so that it reads back the same.
    struct Case {
        double ratio;
        float scale;
        const char* written;  // "ratio":…,"scale":…
    };
    // JSON has neither infinity nor NaN. An infinity is written as the largest finite value of its
    // type with the sign kept, and a NaN as 0. A negative zero keeps its ".0", since an integer
    // zero has no sign to read back.
    const Case cases[] = {
        {-0.0, -0.0f, R"("ratio":-0.0,"scale":-0.0)"},
        {0.0, 0.0f, R"("ratio":0,"scale":0)"},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<float>::infinity(),
         R"("ratio":1.7976931348623157e+308,"scale":-3.4028235e+38)"},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), R"("ratio":0,"scale":0)"},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::denorm_min(), R"("ratio":5e-324,"scale":1e-45)"},
        {-1e39, 1e-38f, R"("ratio":-1e+39,"scale":1e-38)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Sample s;
        s.ratio = c.ratio;
        s.scale = c.scale;
        const std::string text = orvex::EncodeJson(s);
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
        auto back = orvex::DecodeJson<Sample>(text);
        ASSERT_TRUE(back.Ok()) << back.ErrorMessage();
        // The values themselves need not be equal, because an infinity returns as the largest
        // finite number; what has to hold is that encoding again gives the same text.
        EXPECT_EQ(orvex::EncodeJson(*back), text);
        // -0.0 == 0.0 is true, so the sign is compared by its bit. A NaN is left out because it
        // was written as a plain 0, whatever its sign bit was.
        EXPECT_EQ(std::signbit(back->ratio), std::signbit(c.ratio) && !std::isnan(c.ratio));
        EXPECT_EQ(std::signbit(back->scale), std::signbit(c.scale) && !std::isnan(c.scale));
    }
}

TEST(JsonMapping, InvalidUtf8IsReplacedWhenEncoding) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one: "\xffb" would be a single escape.
    Inner inner{.name = std::string("a\xff"
                                    "b"),
                .count = 0};
    const std::string text = orvex::EncodeJson(inner);
    // The bad byte becomes EF BF BD, the UTF-8 form of the replacement character U+FFFD, and the
    // letters around it stay.
    EXPECT_EQ(text,
              "{\"name\":\"a\xEF\xBF\xBD"
              "b\",\"count\":0}");
    // Without the replacement the text would not be valid UTF-8, and the decoder refuses such
    // input.
    EXPECT_TRUE(orvex::DecodeJson<Inner>(text).Ok());
}

TEST(JsonMapping, TextFormListsPropertiesAsKeyValuePairs) {
    Sample s;
    s.text = "t";
    s.flag = true;
    s.big = 12;
    s.inner = Inner{.name = "n", .count = 1};
    s.words = std::vector<std::string>{"a", "b"};
    // A nested record prints in the same form within its own braces, and a list in brackets with
    // its strings unquoted. The null lists leave nothing after the equals sign, so this form
    // cannot be decoded again.
    EXPECT_EQ(orvex::ToText(s),
              "{text=t, flag=True, small=0, big=12, ratio=0, scale=0, inner={name=n, count=1}, "
              "inners=, words=[a, b], numbers=}");
}

}  // namespace
