/*
 * Checks how NativeAlert matches answers to questions on the desktop. showWithCallback hands the
 * texts to the presenter, which returns an id; the callback waits under that id until
 * alertDidDismiss names it, and is then called once with its tag and the button's type. No dialog
 * appears here: the tests play the user by calling alertDidDismiss themselves. The presenter and
 * the waiting entries are static state, so the fixture resets them around every test.
 */
#include "game/app/NativeAlert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

using namespace game;

namespace {

using engine::LogCapture;
using Button = NativeAlert::ButtonType;

// The desktop road (no VM in this program): a presenter that records what it shows and answers
// with the ids it is given.
class ScriptedPresenter : public NativeAlert::Presenter {
public:
    // The texts are recorded before the ids are looked at, so a declined question counts as shown
    // too. Ids are used up in order; once they run out, every further question is declined.
    std::optional<std::string> present(const NativeAlert::Texts& texts) override {
        shown.push_back(texts);
        if (ids.empty()) return std::nullopt;
        std::string id = ids.front();
        ids.erase(ids.begin());
        return id;
    }
    std::vector<std::string> ids;
    std::vector<NativeAlert::Texts> shown;
};

class NativeAlertDesktop : public testing::Test {
protected:
    // The presenter is handed over by address and belongs to the fixture, so the reset in TearDown
    // comes while it still exists.
    void SetUp() override {
        NativeAlert::resetForTests();
        NativeAlert::setPresenter(&presenter);
    }
    void TearDown() override { NativeAlert::resetForTests(); }

    ScriptedPresenter presenter;
};

struct Answer {
    std::vector<std::pair<int, Button>> calls;
    // The callback keeps a pointer to this object, so an Answer must stay alive and in place for
    // as long as its question waits.
    NativeAlert::Callback callback() {
        return [this](int tag, Button button) { calls.emplace_back(tag, button); };
    }
};

// Having no presenter and being declined by one end alike: one log line, and the callback is
// dropped at once, since no dismissal will ever come for it.
TEST_F(NativeAlertDesktop, NoPresenterShowsNothing) {
    NativeAlert::setPresenter(nullptr);
    Answer answer;
    LogCapture log;
    NativeAlert::showWithCallback("Frostvale", "m", "No", "Yes", "", 1, answer.callback());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"nativeAlert :("});
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
}

TEST_F(NativeAlertDesktop, DeclinedByThePresenterShowsNothing) {
    Answer answer;
    LogCapture log;
    NativeAlert::showWithCallback("Frostvale", "m", "No", "Yes", "", 1, answer.callback());
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"nativeAlert :("});
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
}

TEST_F(NativeAlertDesktop, ShowsTheTextsAndReportsTheAnswerOnce) {
    presenter.ids = {"d1"};
    Answer answer;
    LogCapture log;
    NativeAlert::showWithCallback("Frostvale", "Are you sure you want to sign out?", "Нет", "Да", "", 0,
                                  answer.callback());
    ASSERT_EQ(presenter.shown.size(), 1u);
    const NativeAlert::Texts& texts = presenter.shown[0];
    EXPECT_EQ(texts.title, "Frostvale");
    EXPECT_EQ(texts.message, "Are you sure you want to sign out?");
    EXPECT_EQ(texts.first, "Нет");
    EXPECT_EQ(texts.second, "Да");
    EXPECT_EQ(texts.third, "");
    EXPECT_TRUE(answer.calls.empty());

    // "Да" is the second title: the positive button, the one that confirms.
    NativeAlert::alertDidDismiss("d1", NativeAlert::buttonForTitle(1));
    NativeAlert::alertDidDismiss("d1", NativeAlert::buttonForTitle(1));
    EXPECT_EQ(answer.calls, (std::vector<std::pair<int, Button>>{{0, Button::Positive}}));
    const std::vector<std::string> lines = {"nativeAlert showing d1",
                                            "nativeAlert alertDidDismiss 0 (d1) with 1",
                                            "nativeAlert alertDidDismiss NO CALLBACK"};
    EXPECT_EQ(log.lines(), lines);
}

// The dialog reports -1, -2 and -3 for its three buttons. Any other number, here 0 and 2, must
// come out as neutral, so an unexpected report never counts as a yes.
TEST_F(NativeAlertDesktop, TranslatesDialogButtons) {
    const std::pair<int, Button> table[] = {
        {-1, Button::Positive}, {-2, Button::Negative}, {-3, Button::Neutral},
        {0, Button::Neutral},   {2, Button::Neutral},
    };
    for (const auto& [reported, type] : table) {
        SCOPED_TRACE(reported);
        presenter.ids = {"a"};
        Answer answer;
        NativeAlert::showWithCallback("t", "m", "No", "Yes", "Later", 4, answer.callback());
        // Started after the question is shown, so it holds the dismissal's line alone.
        LogCapture log;
        NativeAlert::alertDidDismiss("a", reported);
        EXPECT_EQ(answer.calls, (std::vector<std::pair<int, Button>>{{4, type}}));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"nativeAlert alertDidDismiss 4 (a) with " +
                                                        std::to_string(static_cast<int>(type))});
    }
}

TEST_F(NativeAlertDesktop, TitlesMapToNegativePositiveNeutral) {
    // A ("No", "Yes") question must confirm only on its second title.
    EXPECT_EQ(NativeAlert::buttonTypeFor(NativeAlert::buttonForTitle(0)), Button::Negative);
    EXPECT_EQ(NativeAlert::buttonTypeFor(NativeAlert::buttonForTitle(1)), Button::Positive);
    EXPECT_EQ(NativeAlert::buttonTypeFor(NativeAlert::buttonForTitle(2)), Button::Neutral);
}

// The question is still shown, but with nothing to call no entry is kept, and its dismissal looks
// the same as one for an unknown id.
TEST_F(NativeAlertDesktop, WithoutCallbackTheDismissalOnlyLogsNoCallback) {
    presenter.ids = {"q"};
    LogCapture log;
    NativeAlert::showWithCallback("t", "m", "OK", "", "", 0, nullptr);
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
    NativeAlert::alertDidDismiss("q", -1);
    const std::vector<std::string> lines = {"nativeAlert showing q",
                                            "nativeAlert alertDidDismiss NO CALLBACK"};
    EXPECT_EQ(log.lines(), lines);
}

// One id holds one entry: the second question takes the place of the first, whose callback is lost
// without being called. The tag 2 in the answer shows which one was kept.
TEST_F(NativeAlertDesktop, SameIdReplacesTheWaitingEntry) {
    presenter.ids = {"same", "same"};
    Answer first, second;
    NativeAlert::showWithCallback("t", "m", "No", "Yes", "", 1, first.callback());
    NativeAlert::showWithCallback("t", "m", "No", "Yes", "", 2, second.callback());
    EXPECT_EQ(NativeAlert::pendingCount(), 1u);
    NativeAlert::alertDidDismiss("same", -2);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, (std::vector<std::pair<int, Button>>{{2, Button::Negative}}));
}

// The callback asks a new question under the id that is just being dismissed. This works only if
// the old entry is removed before its callback runs; removing it by id afterwards would delete the
// new question's entry, and the second dismissal would find no callback.
TEST_F(NativeAlertDesktop, CallbackMayAskAgainUnderTheSameId) {
    presenter.ids = {"ask", "ask"};
    Answer again;
    NativeAlert::showWithCallback("t", "m", "No", "Yes", "", 1, [&](int, Button) {
        NativeAlert::showWithCallback("t", "really?", "No", "Yes", "", 2, again.callback());
    });
    NativeAlert::alertDidDismiss("ask", -1);
    EXPECT_EQ(NativeAlert::pendingCount(), 1u) << "the second question lost its entry";
    NativeAlert::alertDidDismiss("ask", -1);
    EXPECT_EQ(again.calls, (std::vector<std::pair<int, Button>>{{2, Button::Positive}}));
}

}  // namespace
