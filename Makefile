# Top-level entry points. Each one installs what it needs first.
JOBS ?= $(shell nproc)
# The program has its window (Qt, installed by deps); `make UI=OFF` and
# `make demo UI=OFF` build it without, for a server, in a folder of its own.
UI ?= ON
ifeq ($(UI),OFF)
RELEASE := build/release-noui
else
RELEASE := build/release
endif
ASAN := build/asan
BENCH := build/bench

.PHONY: all deps release demo test asan bench fuzz screenshots clean

# The configure rules below wait for deps (order-only: "| deps"), so that
# even under make -j no build folder is configured before the libraries are in.

all: release

deps:
	./scripts/install-deps

$(RELEASE)/build.ninja: | deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_TESTS=OFF -DTALLOWIN_UI=$(UI)

release: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target tallowin

# The main job: builds the program (window included) and runs it on the
# command line against the sample data.
demo: release
	./scripts/demo $(RELEASE)/src/tallowin

$(ASAN)/build.ninja: | deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLOWIN_SANITIZE=ON -DTALLOWIN_UI=ON

asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

# The whole test suite, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The benchmarks measure the command-line program, the same file with or
# without the window program beside it.
$(BENCH)/build.ninja: | deps
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_TESTS=OFF -DTALLOWIN_BENCH=ON -DTALLOWIN_UI=OFF

bench: deps $(BENCH)/build.ninja
	cmake --build $(BENCH) -j $(JOBS)
	./scripts/bench $(BENCH)

# Every fuzz target with libFuzzer (clang, AddressSanitizer) in build/fuzz,
# FUZZ_SECONDS each (the test run only replays the seed corpora once).
FUZZ_SECONDS ?= 300
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) ./scripts/fuzz

# A picture of each page of the load wizard over the sample workbook, taken
# under a virtual X server (not part of the test run).
SHOTS_BUILD := build/ui
screenshots:
	./scripts/install-deps screenshots
	cmake -S . -B $(SHOTS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_TESTS=OFF -DTALLOWIN_UI=ON
	cmake --build $(SHOTS_BUILD) -j $(JOBS) --target tallowin-screenshots
	xvfb-run -a -s "-screen 0 1024x768x24" $(SHOTS_BUILD)/tools/tallowin-screenshots examples build/screenshots

clean:
	rm -rf build
