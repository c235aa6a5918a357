#!/usr/bin/env bash
# Makes the pictures of the race, the range, their overlays and the courses for docs/, with
# the project's own tools, from a build folder whose content is built (make build):
#   docs/img/contact-sheet-race.png  the race's screens over their course, the range and the
#                                    overlays, each at 960 x 640 and at 1386 x 640 (19.5:9)
#   docs/img/contact-sheet-shop.png  the track selection, the character screen and the store
#                                    as the game fills them in, at both sizes
#   docs/img/courses/trackN.png      each course whole, at an eighth, with route and ranges
#   tools/contact-sheets.sh [BUILD]  (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
baker=$build/tools/course-baker/course-baker
work=$build/content/courses
cmake --build "$build" --target content course-overviews frostvale-preview course-baker frostvale-sim >/dev/null

# The course under the race's screens: the tiles around the start of track 0 and around the
# range of track 2, as the race shows them.
"$baker" view content/courses/track0.course --out "$work/track0-start.csb"
"$baker" view content/courses/track2.course --out "$work/track2-range.csb" --at range
start=$work/track0-start.csb+csd/Track/TrackScene.csb
range=$work/track2-range.csb+csd/Track/TrackScene.csb
SDL_VIDEODRIVER=dummy "$build/tools/preview/frostvale-preview" --sheet docs/img/contact-sheet-race.png \
  "$start" "$range+csd/Track/PauseScene.csb" "$start+csd/Result/ResultScene.csb" \
  csd/Shoot/ShootScene.csb csd/Shoot/ShootScene.csb+csd/Result/RestrainScene.csb \
  csd/Main/MainScene.csb+csd/Tip/TipScene.csb csd/SettingsScene.csb

# The screens the game fills in, shot by the headless driver on a player at level 3 with a
# bought track, coins and two skill points: the track selection turned to the first track for
# sale (an open card on its left, an unavailable one on its right), the character screen, and
# the store turned to the first character for sale.
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for width in 960 1386; do
  home=$shots/home-$width
  mkdir -p "$home"
  cat >"$home/user.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>character</key><integer>0</integer>
  <key>characters</key><dict><key>0</key><dict><key>level</key><integer>2</integer>
    <key>sp</key><integer>2</integer></dict></dict>
  <key>coins</key><integer>420</integer>
  <key>name_full</key><string>Лыжник</string>
  <key>tracks</key><dict><key>2</key><dict><key>bought</key><true/></dict></dict>
</dict></plist>
PLIST
  SDL_VIDEODRIVER=dummy "$build/tools/sim/frostvale-sim" --home "$home" --size "${width}x640" >/dev/null <<SCRIPT
frames 30
tap nodeCenter/butSingleGame
frames 30
down 1 $((width - 60)) 300
up 1 $((width - 60)) 300
frames 30
down 1 $((width - 60)) 300
up 1 $((width - 60)) 300
frames 30
down 1 $((width - 60)) 300
up 1 $((width - 60)) 300
frames 60
shot $shots/tracksel-$width.png
tap butBack
frames 30
tap nodeBottom/butCharacter
frames 60
shot $shots/character-$width.png
tap nodePane/butStore
frames 30
down 1 $((width - 60)) 300
up 1 $((width - 60)) 300
frames 60
shot $shots/store-$width.png
SCRIPT
done
SDL_VIDEODRIVER=dummy "$build/tools/preview/frostvale-preview" --sheet docs/img/contact-sheet-shop.png \
  "shots:$shots/tracksel" "shots:$shots/character" "shots:$shots/store"

mkdir -p docs/img/courses
for overview in "$work"/track*-overview.png; do
  name=$(basename "$overview" -overview.png)
  cp "$overview" "docs/img/courses/$name.png"
done
echo "contact-sheets: docs/img/contact-sheet-race.png, docs/img/contact-sheet-shop.png and docs/img/courses/"
