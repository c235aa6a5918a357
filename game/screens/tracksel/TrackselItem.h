#pragma once
// The cards of the track selection's carousel (game/screens/tracksel/TrackselScene.h), one per
// track of the catalogue, in three kinds, each a layout of its own whose root is the card:
//
//   kind          class            layout                                   label       button
//   open          TrackselOpened   "csd/Track/Tracksel/TrackselOpened.csb"  "txtCoins"  play
//   for sale      TrackselClosed   "csd/Track/Tracksel/TrackselClosed.csb"  "txtCost"   buy
//   unavailable   TrackselUnav     "csd/Track/Tracksel/TrackselUnav.csb"    "txtLevel"  none
//
// Every card has the highlight "sprLight", the picture "sprIcon", and may have the stars
// "sprStars" and the button "butGo" (the unavailable card has none). The open card also shows
// the player's best time on the track ("txtBest") and, when the player has a run of their own
// there, the ghost switch "nodeOwnGhost" (a SwitchNode): on races that run as the ghost.
// The card's tag is the track's index in the catalogue. Each kind has its reader, named after
// it with "Reader" ("TrackselOpenedReader", ...). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class SwitchNode;

class TrackselItem : public engine::Node {
public:
    /// Told (card) when its button is clicked; empty on unavailable cards.
    using GoCallback = std::function<void(TrackselItem* sender)>;

    static constexpr float kFadeIn = 0.5f;  ///< seconds of the card's fade-in

    const char* className() const override { return "TrackselItem"; }

    /// Finds the children above (missing ones stay null); a click on "butGo" tells onGo; then
    /// the card is made transparent and fades in over kFadeIn.
    virtual void configure();
    /// The picture takes its texture from the image file.
    void setIcon(const std::string& file);

    engine::Node* getLight() const { return sprLight_; }
    engine::Node* getStars() const { return sprStars_; }
    engine::Sprite* getIcon() const { return sprIcon_; }
    engine::ui::Button* getButGo() const { return butGo_; }

    GoCallback onGo;

protected:
    /// The label named `name` among the card's children, or null.
    engine::Node* label(const char* name) const;

private:
    engine::Node* sprLight_ = nullptr;  // the card's children; the tree owns them
    engine::Node* sprStars_ = nullptr;
    engine::Sprite* sprIcon_ = nullptr;
    engine::ui::Button* butGo_ = nullptr;
};

class TrackselOpened : public TrackselItem {
public:
    static constexpr const char* kLayout = "csd/Track/Tracksel/TrackselOpened.csb";
    const char* className() const override { return "TrackselOpened"; }
    void configure() override;
    /// "txtCoins": "%d M", the track's finishing reward.
    void setCoins(int coins);
    /// "txtBest": the best time as "Рекорд 1:23.4" (minutes, seconds, tenths cut off), or
    /// "Рекорд —" without one.
    void setBestTime(std::optional<int64_t> nanos);
    /// Shows the ghost switch (on or off) when the player has a run of their own, else hides it.
    void setOwnGhost(bool available, bool on);
    /// The ghost switch, or null.
    SwitchNode* getOwnGhostSwitch() const { return ownGhost_; }

    /// Told (card, on) when the player flips the ghost switch.
    std::function<void(TrackselOpened* sender, bool on)> onOwnGhost;

private:
    engine::Node* txtCoins_ = nullptr;
    engine::Node* txtBest_ = nullptr;
    SwitchNode* ownGhost_ = nullptr;
};

class TrackselClosed : public TrackselItem {
public:
    static constexpr const char* kLayout = "csd/Track/Tracksel/TrackselClosed.csb";
    const char* className() const override { return "TrackselClosed"; }
    void configure() override;
    /// "txtCost": "%d".
    void setCost(int cost);

private:
    engine::Node* txtCost_ = nullptr;
};

class TrackselUnav : public TrackselItem {
public:
    static constexpr const char* kLayout = "csd/Track/Tracksel/TrackselUnav.csb";
    const char* className() const override { return "TrackselUnav"; }
    void configure() override;
    /// "txtLevel": "Level %d".
    void setLevel(int level);

private:
    engine::Node* txtLevel_ = nullptr;
};

class TrackselOpenedReader : public WidgetReader<TrackselOpened, TrackselOpenedReader> {
public:
    static constexpr const char* kName = "TrackselOpenedReader";
};
class TrackselClosedReader : public WidgetReader<TrackselClosed, TrackselClosedReader> {
public:
    static constexpr const char* kName = "TrackselClosedReader";
};
class TrackselUnavReader : public WidgetReader<TrackselUnav, TrackselUnavReader> {
public:
    static constexpr const char* kName = "TrackselUnavReader";
};

/// A race time as the card shows it: "1:23.4" (minutes, seconds, tenths cut off).
std::string raceTimeText(int64_t nanos);

}  // namespace game
