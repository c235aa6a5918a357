#!/usr/bin/env bash
# Makes the pictures of the race, the range, their overlays and the courses for docs/, with
# the project's own tools, from a build folder whose content is built (make build):
#   docs/img/contact-sheet-race.png  a race against the player's own ghost as the driver plays
#                                    it: the tip, the range with its marks and overlay, the second
#                                    lap with the ghost, the pause, the last lap and the result, at
#                                    960 x 640 and 1386 x 640 (19.5:9)
#   docs/img/contact-sheet-shop.png  the track selection, the character screen and the store
#                                    as the game fills them in, at both sizes
#   docs/img/contact-sheet-compet.png  the prize screen, the overall rating and a competition,
#                                    filled by a server of made-up tables (130 players with
#                                    long names), at both sizes
#   docs/img/courses/trackN.png      each course whole, at an eighth, with route and ranges
#   tools/contact-sheets.sh [BUILD]  (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# A profile in the home folder $1, its dictionary's entries read from standard input.
write_profile() {
  mkdir -p "$1"
  { echo '<?xml version="1.0" encoding="UTF-8"?>'; echo '<plist version="1.0"><dict>'; cat
    echo '</dict></plist>'; } >"$1/user.plist"
}
# The headless driver on the home folder $1 at the width $2 (and any further options), its
# script read from standard input.
sim() {
  local home=$1 width=$2
  shift 2
  SDL_VIDEODRIVER=dummy "$build/tools/sim/frostvale-sim" --home "$home" --size "${width}x640" "$@" >/dev/null
}
baker=$build/tools/course-baker/course-baker
work=$build/content/courses
cmake --build "$build" --target content course-overviews frostvale-preview course-baker frostvale-sim >/dev/null

# The race and the range as a player meets them, shot by the headless driver on a player with
# coins: the tip before a training race, then a single race on the track selection's first
# track, twice: the first, skied whole, leaves the player's best run in runs.plist, and the
# second races it as the ghost (a training race shows none). Of the second: the range in a
# strong wind mid-series with its puffs, the same range after the series with each shot's
# number at its puff and under the target it was aimed at, its overlay, the race in its second
# lap with the coins it counted and the ghost, the pause, the last lap's banner, the result
# with the laps' times, and the settings with the controls' table.
race=$(mktemp -d)
trap 'rm -rf "$race"' EXIT
for width in 960 1386; do
  home=$race/home-$width
  write_profile "$home" <<'PLIST'
  <key>coins</key><integer>420</integer>
  <key>name_full</key><string>Лыжник</string>
PLIST
  # Drawn every frame, so that the tiles' background loads keep up with the skier as in a window.
  # The training race is left at once from its pause, and the first single race starts skiing
  # 4.5 s late: its ghost, replayed a little faster than it was skied, then runs just ahead of
  # the second race's skier in the second lap. The player is a guest: closing the sign-in that
  # "Одиночная гонка" offers opens the track selection all the same. No server answers (port 1),
  # so the track's ghost is the player's own run.
  sim "$home" "$width" --draw-every-frame --server http://127.0.0.1:1 <<SCRIPT
seed 4
frames 30
shot $race/menu-$width.png
tap nodeCenter/butTraining
frames 20
shot $race/tip-$width.png
tap butClose
frames 200
tap butPause
frames 20
tap nodePane/butQuit
frames 60
tap nodeCenter/butSingleGame
frames 30
tap butClose
frames 30
tap butGo
frames 470
autopilot on
wait nodeFireCtrl 7200
series
tap butResume
wait nodeFireCtrl 7200
series
tap butResume
wait nodeFireCtrl 7200
series
tap butResume
wait nodePane/txtPlaceVal 7200
frames 60
tap nodePane/butQuit
frames 60
tap nodeCenter/butSingleGame
frames 30
tap butClose
frames 30
tap butGo
frames 200
wait nodeFireCtrl 7200
shoot 0
shoot 1
shoot 2
frames 20
shot $race/range-mid-$width.png
shoot 3
shoot 4
frames 80
shot $race/range-aims-$width.png
wait nodePane/butResume 300
frames 20
shot $race/range-result-$width.png
tap butResume
frames 1200
shot $race/lap2-$width.png
tap butPause
frames 20
shot $race/pause-$width.png
tap nodePane/butResume
wait nodeFireCtrl 7200
series
tap butResume
wait nodeLastLap 7200
frames 30
shot $race/lastlap-$width.png
wait nodeFireCtrl 7200
series
tap butResume
wait nodePane/txtPlaceVal 7200
frames 60
shot $race/result-$width.png
tap nodePane/butQuit
frames 60
tap butSettings
frames 40
shot $race/settings-$width.png
SCRIPT
done
SDL_VIDEODRIVER=dummy "$build/tools/preview/frostvale-preview" --sheet docs/img/contact-sheet-race.png \
  "shots:$race/tip" "shots:$race/range-mid" "shots:$race/range-aims" "shots:$race/range-result" \
  "shots:$race/lap2" "shots:$race/pause" "shots:$race/lastlap" "shots:$race/result" "shots:$race/settings"
# The main menu as the game fills it in (a player with coins), and the loading overlay.
SDL_VIDEODRIVER=dummy "$build/tools/preview/frostvale-preview" --sheet docs/img/contact-sheet.png \
  "shots:$race/menu" csd/LoadingOvl.csb

# The screens the game fills in, shot by the headless driver on a signed-in player (no server
# answers: nothing here asks one) at level 3 with a bought track, coins and two skill points:
# the track selection turned to the first track for sale (an open card on its left, an
# unavailable one on its right), the character screen, and the store turned to the first
# character for sale.
shots=$(mktemp -d)
trap 'rm -rf "$shots" "$race"' EXIT
for width in 960 1386; do
  home=$shots/home-$width
  write_profile "$home" <<'PLIST'
  <key>character</key><integer>0</integer>
  <key>characters</key><dict><key>0</key><dict><key>level</key><integer>2</integer>
    <key>sp</key><integer>2</integer></dict></dict>
  <key>coins</key><integer>420</integer>
  <key>name_full</key><string>Лыжник</string>
  <key>tracks</key><dict><key>2</key><dict><key>bought</key><true/></dict></dict>
  <key>token</key><string>contact-sheet</string>
PLIST
  sim "$home" "$width" --server http://127.0.0.1:1 <<SCRIPT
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

# The competition screens as the game fills them from a server: a stand-in on a loopback port
# that answers the game's calls with made-up tables (130 players, long names, the player 2nd
# in the competition and 120th overall, beyond the 100 rows shown), and a finished competition
# whose prize, handed over in person, the player has won.
python3 - "$shots/port" <<'PYTHON' &
import json, sys
from http.server import BaseHTTPRequestHandler, HTTPServer

ME = 7
def name(n):
    return "Я" if n == ME else "Александра-Виктория Константинопольская %d" % n
def ids(first_place_of_me):
    rest = [n for n in range(1, 131) if n != ME]
    return rest[:first_place_of_me - 1] + [ME] + rest[first_place_of_me - 1:]
def result(n, place):
    seconds = 170 + 3 * place
    return {"user": {"id": n, "first_name": name(n)}, "minutes": seconds // 60, "seconds": seconds % 60,
            "miss_circle_1": place % 2, "miss_circle_2": place % 3, "miss_circle_3": 0}
PRIZE = {"id": 1, "position": 1, "prize": {"name": "Лыжи", "desc": "Беговые лыжи с палками и чехлом",
         "type": {"name": "physical", "id": 1}, "value": 0}}
COMPETITION = {"id": 3, "track": {"id": 2}, "name": "Кубок Ледяной долины", "price": 50,
               "date_start": 1699990000, "date_end": 1700400000,
               "prizes": [PRIZE, dict(PRIZE, id=2, position=2, prize=dict(PRIZE["prize"], desc="500 монет"))]}
REPLIES = {
    "/api/v1/users/ratings": {"users": [{"id": n, "first_name": name(n), "rating": 9000 - 7 * p}
                                        for p, n in enumerate(ids(120))]},
    "/api/v1/competitions": {"competitions": [COMPETITION]},
    "/api/v1/results": {"results": [result(n, p) for p, n in enumerate(ids(2))]},
    "/api/v1/competitions/check/3": {"finished": True, "competition": COMPETITION,
                                     "results": [result(n, p) for p, n in enumerate(ids(1))]},
    "/api/v1/users/coins": {"coins": 420},
    "/v2/users/phone": {"info": "Спасибо! Мы позвоним вам."},
}
class Tables(BaseHTTPRequestHandler):
    def reply(self):
        body = json.dumps(REPLIES.get(self.path.split("?")[0], {})).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = do_POST = reply
    def log_message(self, *args):
        pass
server = HTTPServer(("127.0.0.1", 0), Tables)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
PYTHON
tables=$!
trap 'kill $tables 2>/dev/null; rm -rf "$shots" "$race"' EXIT
for _ in $(seq 100); do [ -s "$shots/port" ] && break; sleep 0.05; done
for width in 960 1386; do
  home=$shots/compet-$width
  write_profile "$home" <<'PLIST'
  <key>coins</key><integer>420</integer>
  <key>id_server</key><integer>7</integer>
  <key>name_full</key><string>Я</string>
  <key>stored_compet</key><dict><key>dtBg</key><integer>1699990000</integer>
    <key>dtEnd</key><integer>1699999000</integer><key>id</key><integer>3</integer></dict>
  <key>sync</key><true/>
  <key>token</key><string>sheet</string>
PLIST
  sim "$home" "$width" --server "http://127.0.0.1:$(cat "$shots/port")" <<SCRIPT
frames 60
shot $shots/win-$width.png
tap phonePanel/phoneField
type 79123456789
key Return
frames 30
tap winPane/okButton
frames 60
tap nodeBottom/butRating
frames 40
shot $shots/rating-$width.png
tap paneRating/butClose
frames 30
tap nodeCenter/butCompetitions
frames 60
shot $shots/compet-$width.png
SCRIPT
done
SDL_VIDEODRIVER=dummy "$build/tools/preview/frostvale-preview" --sheet docs/img/contact-sheet-compet.png \
  "shots:$shots/win" "shots:$shots/rating" "shots:$shots/compet"

mkdir -p docs/img/courses
for overview in "$work"/track*-overview.png; do
  name=$(basename "$overview" -overview.png)
  cp "$overview" "docs/img/courses/$name.png"
done
echo "contact-sheets: docs/img/contact-sheet-race.png, docs/img/contact-sheet-shop.png," \
  "docs/img/contact-sheet-compet.png and docs/img/courses/"
