# Cashlark: `make run` and `make test` do all set-up on a fresh Debian 12 machine.
BUILD ?= build
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24"

.PHONY: all setup build run demo test test-host test-page test-e2e bench clean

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

# The model alone, then the real program next to the engine's floor (start-up, memory, interactions).
# BENCH_ARGS=--quick for fewer runs; see tests/bench/engine.bench.mjs for the other options.
bench: build
	node web/bench/model.bench.mjs
	node tests/bench/engine.bench.mjs $(BENCH_ARGS)

clean:
	rm -rf $(BUILD)
