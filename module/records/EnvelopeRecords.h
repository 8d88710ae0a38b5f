#pragma once
// The outer shape of every gateway answer and the page records that wrap list answers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "module/records/JsonMapping.h"

namespace orvex {

// The type an envelope's `data` holds for an operation whose answer is a T: bools and integers
// are held as they are (missing data reads false or 0), records and lists can be null.
template <class T>
struct EnvelopeDataOf {
    using type = std::optional<T>;
};
template <class T>
requires(std::is_arithmetic_v<T> || IsOptional<T>::value) struct EnvelopeDataOf<T> {
    using type = T;
};
template <class T>
using EnvelopeData = typename EnvelopeDataOf<T>::type;

// The response envelope of every gateway operation. `code` "0" means success; any other value
// is an error code chosen by the gateway. Both strings are null when the answer lacks the key.
template <class T>
struct BaseResponse {
    EnvelopeData<T> data{};
    NullableString code;
    NullableString message;

    ORVEX_RECORD(BaseResponse, data, code, message)

    // "{data=..., code=..., message=...}"; a record as its own text form, null as nothing.
    std::string ToString() const { return FieldsText(*this); }
};

// The error handed to every error callback: the envelope's code and message, or "-999" and
// "网络错误" when the request never got an answer. Built by the transport, never decoded.
struct BaseErrorResponseBean {
    BaseErrorResponseBean(NullableString code, NullableString message) : code(std::move(code)), message(std::move(message)) {}

    NullableString code;
    NullableString message;

    ORVEX_RECORD(BaseErrorResponseBean, code, message)

    std::string ToString() const { return FieldsText(*this); }
};

// A page of the coin ranking. Only `items` is read; the other properties are carried unread.
template <class T>
struct PageVOBean {
    bool empty = false;
    bool firstPage = false;
    int64_t firstPageNumber = 0;
    NullableList<T> items;
    bool lastPage = false;
    int64_t lastPageNumber = 0;
    int64_t nextPageNumber = 0;
    int64_t nextPageStartIndex = 0;
    int64_t pageEndIndex = 0;
    int64_t pageNumber = 0;
    int64_t pageSize = 0;
    int64_t pageStartIndex = 0;
    int64_t prevPageEndIndex = 0;
    int64_t prevPageNumber = 0;
    int64_t totalItemsCount = 0;
    int64_t totalPageCount = 0;

    ORVEX_RECORD(PageVOBean, empty, firstPage, firstPageNumber, items, lastPage, lastPageNumber, nextPageNumber, nextPageStartIndex,
                 pageEndIndex, pageNumber, pageSize, pageStartIndex, prevPageEndIndex, prevPageNumber, totalItemsCount, totalPageCount)

    // All sixteen properties as "{name=value, ...}", bools as True/False, items as "[a, b]".
    std::string ToString() const { return FieldsText(*this); }
};

// A page of the world-scene list. The gateway names its last two counts "potalItemsCount" and
// "potalPageCount"; "totalItemsCount" and "totalPageCount" are not read into it.
template <class T>
struct PageV0 {
    bool empty = false;
    bool firstPage = false;
    int64_t firstPageNumber = 0;
    NullableList<T> items;
    bool lastPage = false;
    int64_t lastPageNumber = 0;
    int64_t nextPageNumber = 0;
    int64_t nextPageStartIndex = 0;
    int64_t pageEndIndex = 0;
    int64_t pageNumber = 0;
    int64_t pageSize = 0;
    int64_t pageStartIndex = 0;
    int64_t prevPageEndIndex = 0;
    int64_t prevPageNumber = 0;
    int64_t potalItemsCount = 0;
    int64_t potalPageCount = 0;

    ORVEX_RECORD(PageV0, empty, firstPage, firstPageNumber, items, lastPage, lastPageNumber, nextPageNumber, nextPageStartIndex,
                 pageEndIndex, pageNumber, pageSize, pageStartIndex, prevPageEndIndex, prevPageNumber, potalItemsCount, potalPageCount)
};

// The code and message of an answer, read on their own first: only a success answer's data is
// read. The gateway sends error answers with "data": null whatever the operation's data type
// (for a bool or an integer too), and such an answer must still reach the error callback.
struct EnvelopeHead {
    NullableString code;
    NullableString message;

    ORVEX_RECORD(EnvelopeHead, code, message)
};

// Reads a gateway answer as the envelope of T. A code given as a number fails the whole answer,
// and so does data of the wrong shape in a success answer (code "0"); the data of any other
// answer is not read, and stays at its default.
template <class T>
engine::Result<BaseResponse<T>> DecodeEnvelope(std::string_view text) {
    // The text is parsed once; the head and then the whole envelope are read from it.
    engine::Result<json::Document> document = json::Document::Parse(text);
    if (!document) return document.GetError();
    engine::Result<EnvelopeHead> head = DecodeJson<EnvelopeHead>(document.Value());
    if (!head) return head.GetError();
    if (head.Value().code == "0") return DecodeJson<BaseResponse<T>>(document.Value());
    BaseResponse<T> answer;
    answer.code = std::move(head.Value().code);
    answer.message = std::move(head.Value().message);
    return answer;
}

}  // namespace orvex
