// Every server record adapter on any reply: the text is parsed as the game parses outside
// JSON, then each adapter reads the document and each of its members (the services hand them
// parts of a reply as well as whole replies). Nothing may crash or read outside the reply,
// and the indices the adapters make from the server's 1-based ids are never negative.

#include "game/server/Adapters.h"
#include "fuzz/FuzzSupport.h"
#include "game/server/JsonText.h"
#include "rapidjson/document.h"

namespace {

using namespace game;

void checkCharacters(const std::vector<CharData>& characters) {
    for (const CharData& c : characters) {
        FUZZ_CHECK(c.charId >= 0);
        FUZZ_CHECK(c.level >= 0);
    }
}

void adaptAll(const rapidjson::Value& value) {
    const UserData user = UserDataAdapter::adapt(value);
    checkCharacters(user.characters);
    for (int track : user.tracks) FUZZ_CHECK(track >= 0);
    checkCharacters(CharDataAdapter::adaptArray(value));
    for (int track : TrackDataAdapter::adaptArray(value)) FUZZ_CHECK(track >= 0);
    const PrizeData prize = PrizeDataAdapter::adapt(value);
    FUZZ_CHECK(prize.physical == (prize.typeId == 1));
    (void)CompetitionAdapter::adapt(value);
    (void)CompetitionAdapter::adaptArray(value);
    (void)RatingsAdapter::adapt(value);
    (void)RatingsAdapter::adaptArray(value);
    (void)ResultsAdapter::adapt(value);
    (void)ResultsAdapter::adaptArray(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document document;
    if (!parseJsonText(fuzz::text(data, size), document, "Server data")) return 0;
    adaptAll(document);
    if (document.IsObject()) {
        for (const auto& member : document.GetObject()) adaptAll(member.value);
    } else if (document.IsArray()) {
        for (const auto& element : document.GetArray()) adaptAll(element);
    }
    return 0;
}
