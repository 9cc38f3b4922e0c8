# The two commands of the README, and the rest of the developer's loop.
#   make run    build, then play the bundled example in the command-line host
#   make test   build, run the tests, again under AddressSanitizer/UBSan, the threaded ones under
#               ThreadSanitizer, then a short fuzz run
#   make bench  build and run the benchmarks (never part of make test)

SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 10

PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev pkg-config \
            qtbase5-dev libqt5opengl5-dev libgl1-mesa-dev libgl1-mesa-dri xvfb xauth \
            libtbb-dev libassimp-dev libgtest-dev libgmock-dev libcli11-dev
BENCH_PACKAGES := libbenchmark-dev libtinyobjloader-dev
FARM_PACKAGES := slurmctld slurmd slurm-client munge

.PHONY: all run test bench farm-test deps bench-deps build build-asan build-tsan build-fuzz unit-tests asan-tests tsan-tests fuzz-smoke clean

all: build

# Installs what is missing: with apt-get as root, otherwise says what to run and stops.
define install_packages
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: $$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "Missing packages. Run:  sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_packages,$(PACKAGES))

bench-deps: deps
	$(call install_packages,$(BENCH_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

EXAMPLE := $(BUILD)/examples/wave/wave0001.obj

# Plays the example at half speed with blending: every scene frame baked to out/, and a contact sheet.
run: build
	@echo "== the example sequence"
	$(BUILD)/bin/korvane info $(EXAMPLE) | head -4
	@echo "== baking it at rate 0.5 with blending to out/"
	$(BUILD)/bin/korvane bake $(EXAMPLE) --rate 0.5 --blend --cache --frames 0..94 --out out/wave####.ply
	@echo "== a contact sheet of every sixth frame"
	$(BUILD)/bin/korvane preview $(EXAMPLE) --rate 0.5 --blend --frames 0..94:6 --out out/preview.png
	@echo "Done: 95 PLY frames in out/ (wave0000.ply ... wave0094.ply) and the sheet out/preview.png"

unit-tests: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_WERROR=ON \
	  -DKORVANE_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)

asan-tests: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 600

# The programs whose threads are our own: background caching, cache files, the watcher, reloads.
# The distribution's oneTBB is not instrumented, so tests of its parallel loops would only
# report its own hand-overs.
TSAN_TESTS := cache_tests cache_object_tests watch_tests reload_tests writer_tests platform_tests

build-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_WERROR=ON \
	  -DKORVANE_SANITIZE=thread -DKORVANE_BUILD_STUDIO=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS) korvane_obj_plugin

tsan-tests: build-tsan
	@for t in $(TSAN_TESTS); do \
	  echo "tsan: $$t"; \
	  TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp QT_QPA_PLATFORM=offscreen \
	    build-tsan/bin/$$t --gtest_brief=1 || exit 1; \
	done

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_FUZZ=ON -DKORVANE_BUILD_STUDIO=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

# Each fuzzer runs briefly from its seed corpus; a crash fails the test run.
fuzz-smoke: build-fuzz
	@while read -r exe corpus; do \
	  [ -n "$$exe" ] || continue; \
	  echo "fuzz: $$(basename $$exe) for $(FUZZ_SECONDS)s"; \
	  work=$$(mktemp -d); [ -d "$$corpus" ] && cp -r "$$corpus"/. "$$work"/ 2>/dev/null; \
	  "$$exe" -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$$work" \
	    >"$$work.log" 2>&1 || { tail -40 "$$work.log"; rm -rf "$$work" "$$work.log"; exit 1; }; \
	  rm -rf "$$work" "$$work.log"; \
	done < build-fuzz/fuzzers.txt
	@echo "fuzz: all targets ran clean"

test: unit-tests asan-tests tsan-tests fuzz-smoke

# The farm example on a one-node and on a three-node Slurm cluster that loses a node, started as
# root in a temporary folder; about 3 minutes (never part of make test: it needs root and the Slurm
# packages).
farm-test: build
	$(call install_packages,$(FARM_PACKAGES))
	tests/apps/farm-test.sh $(BUILD)

bench: bench-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build build-asan build-tsan build-fuzz build-bench
