/*
 * Turns outside text into a RapidJSON document, or into null with a logged reason. parseJsonText
 * first rejects NUL characters, then lets Document::Populate run Reading, which drives the reader
 * over the text. The reader's events pass through DepthLimited to the document, which builds its
 * values from them. A handler that returns false stops the reader, and that is how the depth limit
 * ends a parse.
 */
#include "game/server/JsonText.h"

#include <cstring>

#include "engine/base/Log.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"
#include "rapidjson/memorystream.h"
#include "rapidjson/reader.h"

namespace game {

namespace {

using rapidjson::SizeType;

// Hands every event on to the document, counting open arrays and objects; at the limit it
// stops the reader.
class DepthLimited {
public:
    explicit DepthLimited(rapidjson::Document& document) : document_(document) {}

    bool tooDeep() const { return tooDeep_; }

    // RapidJSON's handler interface: the reader calls these names.
    // NOLINTBEGIN(readability-identifier-naming)
    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned i) { return document_.Uint(i); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t i) { return document_.Uint64(i); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* s, SizeType n, bool copy) { return document_.RawNumber(s, n, copy); }
    bool String(const char* s, SizeType n, bool copy) { return document_.String(s, n, copy); }
    bool Key(const char* s, SizeType n, bool copy) { return document_.Key(s, n, copy); }
    // enter() comes first, so a refused object never reaches the document.
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(SizeType members) { return --depth_, document_.EndObject(members); }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(SizeType elements) { return --depth_, document_.EndArray(elements); }
    // NOLINTEND(readability-identifier-naming)

private:
    bool enter() {
        // With 64 containers open the next opening sets the flag and returns false. Siblings do
        // not add up, since each end event lowers the count: "[[],[]]" never goes past 2.
        if (depth_ == kMaxJsonDepth) return tooDeep_ = true, false;
        ++depth_;
        return true;
    }

    rapidjson::Document& document_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

// Document::Populate's generator: reads the text into the document through the limit.
struct Reading {
    const std::string& text;
    rapidjson::ParseResult result;
    bool tooDeep = false;

    bool operator()(rapidjson::Document& document) {
        DepthLimited handler(document);
        rapidjson::MemoryStream stream(text.data(), text.size());
        rapidjson::Reader reader;
        // These flags do not ask the reader to stop after the root value, so text left over behind
        // it, as in "{} x", is an error too.
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        // A stop by the handler surfaces as a general termination error; this flag lets the caller
        // report the depth instead.
        tooDeep = handler.tooDeep();
        // False tells Populate not to take a value from the unfinished build.
        return !result.IsError();
    }
};

}  // namespace

bool parseJsonText(const std::string& text, rapidjson::Document& document, const char* what) {
    // Cleared first so that the early NUL exit also leaves null and not an earlier result.
    document.SetNull();
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        engine::log("[EE] %s format error: the text holds a NUL character (at offset %zu).", what,
                    static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
        return false;
    }
    Reading reading{text, {}};
    document.Populate(reading);
    if (!reading.result.IsError()) return true;
    document.SetNull();
    if (reading.tooDeep) {
        engine::log("[EE] %s format error: nesting deeper than %d levels (at offset %zu).", what,
                    kMaxJsonDepth, reading.result.Offset());
    } else {
        engine::log("[EE] %s format error: %s (at offset %zu).", what,
                    rapidjson::GetParseError_En(reading.result.Code()), reading.result.Offset());
    }
    return false;
}

}  // namespace game
