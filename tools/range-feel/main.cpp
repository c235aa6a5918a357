// frostvale-range-feel: how often the range's scripted player hits, per wind level.
//
//   frostvale-range-feel [--series N] [--seed S] [--breath B] [--moral M]
//
// Launches the game headless, opens shooting practice and lets the scripted player (aim at the
// centre, hold the breath, fire at the steadiest moment) shoot until every wind level has had N
// series (200 by default). The player is a fresh level-1 character with breath skill B and
// morale M (0 and 0 by default). Prints a Markdown table. Exit status 1 when a step fails.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/sim/Driver.h"
#include "tools/sim/RangeFeel.h"

int main(int argc, char** argv) {
    int series = 200;
    sim::Driver::Options options;
    int breath = 0;
    float moral = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--series"))
            series = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            options.seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--breath"))
            breath = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--moral"))
            moral = static_cast<float>(std::atof(argv[i + 1]));
        else {
            std::fprintf(stderr,
                         "usage: frostvale-range-feel [--series N] [--seed S] [--breath B] [--moral M]\n");
            return 2;
        }
    }
    sim::Driver driver(options);
    if (!driver.ready() || !driver.launch()) {
        std::fprintf(stderr, "frostvale-range-feel: %s\n", driver.error().c_str());
        return 1;
    }
    sim::setPlayerBreath(breath, moral);
    std::string why;
    const std::optional<sim::FeelReport> report = sim::measureRangeFeel(driver, series, &why);
    if (!report) {
        std::fprintf(stderr, "frostvale-range-feel: %s\n", why.c_str());
        return 1;
    }
    std::printf("| Wind | Shift (points) | Series | Shots | Hits | Hit rate |\n|---|---|---|---|---|---|\n");
    for (const sim::WindStats& level : report->levels) {
        std::printf("| %d | %+.0f | %d | %d | %d | %.1f %% |\n", level.wind,
                    static_cast<double>(level.correction), level.series, level.shots, level.hits,
                    100 * level.hitRate());
    }
    std::printf("\n%d series, %ld frames (%.0f s of play), seed %u, breath %d, morale %.2f\n", report->series,
                report->frames, report->frames / 60.0, options.seed, breath, static_cast<double>(moral));
    return 0;
}
