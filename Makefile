# Cashlark: `make run` and `make test` do all set-up on a fresh Debian 12 machine.
BUILD ?= build
# The window opens at its full 1920 × 1800 only where the screen has room for it; the end-to-end
# tests are written for that size (the small-screen case has its own test and its own screen).
XVFB := xvfb-run -a -s "-screen 0 1920x1800x24"
# `make install` / `make uninstall`: PREFIX is where the program goes, DESTDIR an optional staging root.
PREFIX ?= /usr/local
# The list of what `make install` placed, kept apart from install_manifest.txt, which cpack rewrites.
INSTALLED := $(BUILD)/installed-files.txt
RELEASE_BUILD := $(BUILD)/release

.PHONY: all setup build run demo test test-host test-page test-e2e bench bench-startup bench-soak soak install uninstall package clean

all: build

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $$(nproc)

run: build
	./$(BUILD)/cashlark

# The program on a generated ten-year ledger in a throw-away home folder (your own data untouched).
demo: build
	@home=$$(mktemp -d) && node scripts/demo-data.mjs $$home && \
	  HOME=$$home XDG_DATA_HOME=$$home/.local/share XDG_CACHE_HOME=$$home/.cache ./$(BUILD)/cashlark; \
	  rm -rf $$home

test: build
	$(MAKE) --no-print-directory test-host test-page test-e2e

test-host:
	ctest --test-dir $(BUILD) --output-on-failure

test-page:
	node --test web/test/

test-e2e:
	$(XVFB) node --test --test-concurrency=1 tests/e2e/

# Builds only when nothing is built yet, so that `sudo make install` after `make build` writes
# nothing as root into the build folder.
install:
	@test -x $(BUILD)/cashlark || $(MAKE) --no-print-directory build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	cp $(BUILD)/install_manifest.txt $(INSTALLED)

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(INSTALLED) -P cmake/uninstall.cmake

# A Debian package of an optimised build, its dependencies read from the executable by dpkg-shlibdeps.
package: setup
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $$(nproc) --target cashlark
	@cpack --config $(RELEASE_BUILD)/CPackConfig.cmake -B $(BUILD)
	@rm -rf $(BUILD)/_CPack_Packages

# The model alone, the page's own work for a saved edit, then the real program next to the engine's floor (start-up, memory, interactions).
# BENCH_ARGS=--quick for fewer runs; see tests/bench/engine.bench.mjs for the other options.
bench: build
	node web/bench/model.bench.mjs
	node web/bench/save.bench.mjs
	node tests/bench/engine.bench.mjs $(BENCH_ARGS)

# Where start-up time and memory go: the timeline of one start (host, engine and page steps) and a
# breakdown of the memory, at 20,000 rows (BENCH_ARGS="--rows 100000" for the large ledger).
bench-startup: build
	node tests/bench/engine.bench.mjs --startup-detail $(BENCH_ARGS)

# The interactions repeated for SOAK_MINUTES (10) on one running program; PSS at start and end.
SOAK_MINUTES ?= 10
bench-soak: build
	node tests/bench/engine.bench.mjs --soak $(SOAK_MINUTES) $(BENCH_ARGS)

# Long runs kept out of the CI test: two windows on one data folder taking 200 turns at editing,
# many generated CSV texts, 200 kills of the program or its web process during saves, 30
# balances typed while another program rewrites the ledger in place, and large files: a ledger at
# the size limit, one far beyond it, 200 outside reloads of a 40,000-row ledger (memory).
soak: build
	$(XVFB) node tests/soak/two-instances.mjs
	CASHLARK_PROPERTY_RUNS=50000 node --test web/test/csv.property.test.mjs
	CASHLARK_KILLS=200 $(XVFB) node --test --test-concurrency=1 tests/e2e/kill.test.mjs
	CASHLARK_INPLACE_TRIALS=30 $(XVFB) node --test --test-concurrency=1 tests/e2e/sync.test.mjs
	$(XVFB) node --test --test-concurrency=1 tests/soak/large-files.test.mjs

clean:
	rm -rf $(BUILD)
