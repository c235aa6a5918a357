# Two entry points for a fresh machine: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build server run test ci bench clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game's server alone, with the autopilot's runs that seed a new database (docs/server.md).
server: configure
	@cmake --build $(BUILD) -j $(JOBS) --target frostvale-server server-runs

# What a player needs: the game, its content, the desktop program and the game's server with
# the runs that seed it; tests, tools and benchmarks are built by `make test` (or `make build`).
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target frostvale frostvale-server server-runs
	@scripts/run-with-server $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure --progress -j $(JOBS) --timeout 300

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) build-*
