#!/usr/bin/env bash
# Makes the pictures of the race, the range, their overlays and the courses for docs/, with
# the project's own tools, from a build folder whose content is built (make build):
#   docs/img/contact-sheet-race.png  the race's screens over their course, the range and the
#                                    overlays, each at 960 x 640 and at 1386 x 640 (19.5:9)
#   docs/img/courses/trackN.png      each course whole, at an eighth, with route and ranges
#   tools/contact-sheets.sh [BUILD]  (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
baker=$build/tools/course-baker/course-baker
work=$build/content/courses
cmake --build "$build" --target content course-overviews frostvale-preview course-baker >/dev/null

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

mkdir -p docs/img/courses
for overview in "$work"/track*-overview.png; do
  name=$(basename "$overview" -overview.png)
  cp "$overview" "docs/img/courses/$name.png"
done
echo "contact-sheets: docs/img/contact-sheet-race.png and docs/img/courses/"
