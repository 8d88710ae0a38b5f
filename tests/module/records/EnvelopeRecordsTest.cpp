// The response envelope, the error record and the two page records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/records/Records.h"

namespace {

using orvex::BaseResponse;
using orvex::DecodeEnvelope;

// Covers a record, a bool, an integer and a list as the answer's data. Record and list data can be
// absent and are tested for presence before they are read; bool and integer data are plain values.
TEST(BaseResponse, DecodesCodeMessageAndDataOfEveryAnswerKind) {
    // The envelope has no traceId property, so the text also checks that an extra key is skipped.
    auto record = DecodeEnvelope<orvex::GameDetailBean>(R"({"code":"0","message":"ok","data":{"game":{"gameId":"g"}},"traceId":"t"})");
    ASSERT_TRUE(record.Ok()) << record.ErrorMessage();
    EXPECT_EQ(record->code, "0");
    EXPECT_EQ(record->message, "ok");
    ASSERT_TRUE(record->data && record->data->game);
    EXPECT_EQ(record->data->game->gameId, "g");

    auto flag = DecodeEnvelope<bool>(R"({"code":"0","data":true})");
    ASSERT_TRUE(flag.Ok());
    EXPECT_TRUE(flag->data);

    auto count = DecodeEnvelope<int32_t>(R"({"code":"0","data":3})");
    ASSERT_TRUE(count.Ok());
    EXPECT_EQ(count->data, 3);

    auto list = DecodeEnvelope<std::vector<orvex::LandmarkQuestionBean>>(R"({"code":"0","data":[{"title":"q1"},{"title":"q2"}]})");
    ASSERT_TRUE(list.Ok());
    ASSERT_TRUE(list->data);
    ASSERT_EQ(list->data->size(), 2u);
    EXPECT_EQ((*list->data)[1].title, "q2");
}

// The same text without data is decoded as each kind of answer. Records and lists come back as
// null, a bool as false and an integer as 0, so for the last two a missing value cannot be told
// from a real false or 0.
TEST(BaseResponse, MissingDataReadsAsTheDataTypesDefault) {
    const char* text = R"({"code":"0","message":"ok"})";
    auto record = DecodeEnvelope<orvex::GameStartDetaiBean>(text);
    ASSERT_TRUE(record.Ok());
    EXPECT_FALSE(record->data);
    auto flag = DecodeEnvelope<bool>(text);
    ASSERT_TRUE(flag.Ok());
    EXPECT_FALSE(flag->data);
    auto count = DecodeEnvelope<int64_t>(text);
    ASSERT_TRUE(count.Ok());
    EXPECT_EQ(count->data, 0);
    auto list = DecodeEnvelope<std::vector<orvex::LandmarkQuestionBean>>(text);
    ASSERT_TRUE(list.Ok());
    EXPECT_FALSE(list->data);

    // Ok() says that the text could be read, not that the operation succeeded: an empty object
    // passes. Callers have to look at the code themselves.
    auto bare = DecodeEnvelope<bool>("{}");
    ASSERT_TRUE(bare.Ok());
    EXPECT_FALSE(bare->code);  // a missing code is null, not "0"
    EXPECT_FALSE(bare->message);
}

TEST(BaseResponse, WrongTypesFailTheWholeEnvelope) {
    // Apart from the last text, which does not parse, each one has a single property of the wrong
    // type. Nothing is converted: a numeric 0 is no code and the string "true" is no bool.
    for (const char* text : {
             R"({"code":0,"data":true})",
             R"({"code":"0","message":1})",
             R"({"code":"0","data":"true"})",
             R"({"code":"0","data":1.5})",
             R"({"code":"0","data":null})",  // a bool answer has no null
             R"({"code":"0","data":[]})",
             R"(not json)",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DecodeEnvelope<bool>(text).Ok());
    }
    EXPECT_FALSE(DecodeEnvelope<int32_t>(R"({"code":"0","data":1.5})").Ok());
    EXPECT_FALSE(DecodeEnvelope<orvex::GameDetailBean>(R"({"code":"0","data":[]})").Ok());
    // The wrong type sits two levels down, in game.type, and still fails the envelope as a whole.
    EXPECT_FALSE(DecodeEnvelope<orvex::GameDetailBean>(R"({"code":"0","data":{"game":{"type":"1"}}})").Ok());
    // A record answer may be null.
    EXPECT_TRUE(DecodeEnvelope<orvex::GameDetailBean>(R"({"code":"0","data":null})").Ok());
}

// Error answers carry "data": null (or anything) whatever the operation's data type; their code
// and message are what counts, and their data is not read.
TEST(BaseResponse, TheDataOfAnErrorAnswerIsNotRead) {
    // With code "0" these data values would fail at least one of the three decodings below. In the
    // second text data comes before code, so the decision to leave it unread must not depend on
    // the order of the keys.
    for (const char* text : {
             R"({"code":"110501","message":"今日寻宝次数已用完","data":null})",
             R"({"data":"not a number","code":"110501","message":"今日寻宝次数已用完"})",
             R"({"code":"110501","message":"今日寻宝次数已用完","data":{"game":[]}})",
         }) {
        SCOPED_TRACE(text);
        // Each text is decoded as a bool, an integer and a record, since one error answer can
        // arrive for an operation of whatever data type.
        auto flag = DecodeEnvelope<bool>(text);
        ASSERT_TRUE(flag.Ok()) << flag.ErrorMessage();
        EXPECT_EQ(flag->code, "110501");
        EXPECT_EQ(flag->message, "今日寻宝次数已用完");
        EXPECT_FALSE(flag->data);
        auto count = DecodeEnvelope<int32_t>(text);
        ASSERT_TRUE(count.Ok()) << count.ErrorMessage();
        EXPECT_EQ(count->code, "110501");
        // Unread data keeps the default of its type, here 0, so the code has to be checked before
        // the data is used.
        EXPECT_EQ(count->data, 0);
        auto record = DecodeEnvelope<orvex::GameDetailBean>(text);
        ASSERT_TRUE(record.Ok()) << record.ErrorMessage();
        EXPECT_FALSE(record->data);
    }
    // An answer without a code is no success either.
    EXPECT_TRUE(DecodeEnvelope<bool>(R"({"message":"m","data":null})").Ok());
}

// The written order is data, code, message, whatever order the properties were set in. A null
// message is written as null and its key is kept.
TEST(BaseResponse, EncodesDataCodeMessageInOrder) {
    BaseResponse<bool> flag;
    flag.data = true;
    flag.code = "0";
    EXPECT_EQ(orvex::EncodeJson(flag), R"({"data":true,"code":"0","message":null})");

    BaseResponse<orvex::TreasureAssistGroupBean> none;
    none.code = "110501";
    none.message = "今日寻宝次数已用完";
    EXPECT_EQ(orvex::EncodeJson(none), R"({"data":null,"code":"110501","message":"今日寻宝次数已用完"})");
}

// The text form is not JSON: a bool reads True with a capital, strings stand without quotes, and a
// null property leaves nothing after its equals sign.
TEST(BaseResponse, TextForm) {
    BaseResponse<bool> flag;
    flag.data = true;
    flag.code = "0";
    flag.message = "ok";
    EXPECT_EQ(flag.ToString(), "{data=True, code=0, message=ok}");

    BaseResponse<int32_t> count;
    count.data = -12;
    count.code = "0";
    EXPECT_EQ(count.ToString(), "{data=-12, code=0, message=}");

    BaseResponse<orvex::GameShareInfoModel> share;
    share.data = orvex::GameShareInfoModel{.title = "T", .image = "I", .path = "P", .appid = "A"};
    share.code = "0";
    share.message = "m";
    // The data is printed through the share record's own one-line form, which is JSON, and not as
    // key=value pairs.
    EXPECT_EQ(share.ToString(), R"({data={"title":"T", "image":"I", "path":"P","appid":"A"}, code=0, message=m})");

    BaseResponse<orvex::TreasureAssistGroupBean> empty;
    // With nothing set, a null record prints as nothing; EncodeJson would write null in the same
    // place.
    EXPECT_EQ(empty.ToString(), "{data=, code=, message=}");
}

TEST(BaseErrorResponseBean, HoldsBothValuesAndReadsAsText) {
    const orvex::BaseErrorResponseBean error("-999", "网络错误");
    EXPECT_EQ(error.code, "-999");
    EXPECT_EQ(error.message, "网络错误");
    EXPECT_EQ(error.ToString(), "{code=-999, message=网络错误}");
    // Both values may be null, and the text form then leaves their places empty.
    const orvex::BaseErrorResponseBean missing(std::nullopt, std::nullopt);
    EXPECT_FALSE(missing.code);
    EXPECT_EQ(missing.ToString(), "{code=, message=}");
}

TEST(PageV0, ReadsPotalCountsAndIgnoresTotalCounts) {
    // The two pairs of counts carry different numbers, 7 and 2 against 5 and 1, so reading the
    // wrong pair would show.
    auto page = DecodeEnvelope<orvex::PageV0<orvex::WorldSceneBean>>(
        R"({"code":"0","data":{"items":[{"sceneId":"s1"}],"pageNumber":1,"pageSize":10,)"
        R"("totalItemsCount":7,"totalPageCount":2,"potalItemsCount":5,"potalPageCount":1}})");
    ASSERT_TRUE(page.Ok()) << page.ErrorMessage();
    ASSERT_TRUE(page->data);
    EXPECT_EQ(page->data->potalItemsCount, 5);
    EXPECT_EQ(page->data->potalPageCount, 1);
    EXPECT_EQ(page->data->pageSize, 10);
    ASSERT_TRUE(page->data->items);
    EXPECT_EQ((*page->data->items)[0].sceneId, "s1");

    auto totalsOnly = orvex::DecodeJson<orvex::PageV0<orvex::WorldSceneBean>>(R"({"items":[],"totalItemsCount":7,"totalPageCount":2})");
    ASSERT_TRUE(totalsOnly.Ok());
    // With the "total" keys alone the counts stay 0; there is no fallback from one spelling to the
    // other.
    EXPECT_EQ(totalsOnly->potalItemsCount, 0);
    EXPECT_EQ(totalsOnly->potalPageCount, 0);

    // The ranking page reads the "total" keys instead.
    auto ranking = orvex::DecodeJson<orvex::PageVOBean<orvex::RankItem>>(R"({"totalItemsCount":7,"totalPageCount":2,"potalItemsCount":5})");
    ASSERT_TRUE(ranking.Ok());
    EXPECT_EQ(ranking->totalItemsCount, 7);
    EXPECT_EQ(ranking->totalPageCount, 2);
}

// An empty list is present and has size 0, while a missing one is null. Code that walks the items
// has to test for null first.
TEST(PageV0, EmptyItemsAndMissingItemsDiffer) {
    auto empty = orvex::DecodeJson<orvex::PageV0<orvex::WorldSceneBean>>(R"({"items":[]})");
    ASSERT_TRUE(empty.Ok());
    ASSERT_TRUE(empty->items);
    EXPECT_TRUE(empty->items->empty());
    auto missing = orvex::DecodeJson<orvex::PageV0<orvex::WorldSceneBean>>(R"({"empty":true})");
    ASSERT_TRUE(missing.Ok());
    // The empty flag is a key of its own: setting it does not create an empty list.
    EXPECT_TRUE(missing->empty);
    EXPECT_FALSE(missing->items);
}

TEST(PageVOBean, TextFormListsAllSixteenProperties) {
    orvex::PageVOBean<orvex::BoxInfoBean> page;
    page.firstPage = true;
    page.firstPageNumber = 1;
    page.items = std::vector<orvex::BoxInfoBean>{{.boxNum = 2, .perGoldCoinNum = 5}, {.boxNum = 1, .perGoldCoinNum = 0}};
    page.pageNumber = 1;
    page.pageSize = 10;
    page.totalItemsCount = 2;
    page.totalPageCount = 1;
    // Properties that were not set print their defaults, and nothing is worked out from the
    // others: with page 1 of size 10 and two items, pageEndIndex still reads 0. The items print in
    // brackets, each in its own text form.
    EXPECT_EQ(page.ToString(),
              "{empty=False, firstPage=True, firstPageNumber=1, "
              "items=[{boxNum=2, perGoldCoinNum=5}, {boxNum=1, perGoldCoinNum=0}], lastPage=False, "
              "lastPageNumber=0, nextPageNumber=0, nextPageStartIndex=0, pageEndIndex=0, pageNumber=1, "
              "pageSize=10, pageStartIndex=0, prevPageEndIndex=0, prevPageNumber=0, totalItemsCount=2, "
              "totalPageCount=1}");
}

}  // namespace
