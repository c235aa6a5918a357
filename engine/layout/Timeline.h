#pragma once
// The animation data of a layout file: named animations (frame ranges) and tracks of key frames
// for nodes of the tree, found by name path from the root. 60 frames per second.

#include <string>
#include <vector>

namespace engine {

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

enum class TimelineProperty { Position, Scale, Rotation, Opacity, Visible, Image };

struct TimelineKey {
    int frame = 0;
    float a = 0, b = 0;  // x,y / sx,sy / degrees / opacity (a only); visible: a != 0
    std::string image;   // Image keys
};

struct TimelineTrack {
    std::string nodePath;  // "nodeCenter/sprRing", or one name found anywhere below the root
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKey> keys;  // sorted by frame
};

struct TimelineData {
    int duration = 0;  // last frame
    std::vector<AnimationInfo> animations;
    std::vector<TimelineTrack> tracks;
};

}  // namespace engine
