# Top-level entry points. Each one installs what it needs first.
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan
BENCH := build/bench
FUZZ := build/fuzz
FUZZ_SECONDS ?= 300

.PHONY: all deps release demo test asan bench fuzz clean

# The configure rules below wait for deps (order-only: "| deps"), so that
# even under make -j no build folder is configured before the libraries are in.

all: release

deps:
	./scripts/install-deps

$(RELEASE)/build.ninja: | deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_TESTS=OFF

release: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target tallowin

# The main job: runs the program on the command line against the sample data.
demo: release
	./scripts/demo $(RELEASE)/src/tallowin

$(ASAN)/build.ninja: | deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLOWIN_SANITIZE=ON

asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

# The whole test suite, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test: asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

$(BENCH)/build.ninja: | deps
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_TESTS=OFF -DTALLOWIN_BENCH=ON

bench: deps $(BENCH)/build.ninja
	cmake --build $(BENCH) -j $(JOBS)
	./scripts/bench $(BENCH)

$(FUZZ)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWIN_TESTS=OFF -DTALLOWIN_FUZZ=ON

# Every fuzz target for FUZZ_SECONDS, from its seed corpus in fuzz/corpus/;
# what it finds new stays in the build folder.
fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	set -e; for seeds in fuzz/corpus/*/; do \
	  name=$$(basename $$seeds); mkdir -p $(FUZZ)/corpus/$$name; \
	  $(FUZZ)/fuzz/$$name $(FUZZ)/corpus/$$name $$seeds -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1; \
	done

clean:
	rm -rf build
