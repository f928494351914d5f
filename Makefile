# Kestrune: `make run` and `make test` do the whole set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build program run test stress bench walk fuzz sanitize package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what running Kestrune needs: the program, its display guard, manual and the demo movie.
program: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kestrune kestrune-displayguard kestrune_manual \
		kestrune_demo

# With a display Kestrune starts on it; without one it starts on a virtual X server, a screenshot
# is saved under build/ after a few seconds, and the command ends.
run: program
	@scripts/run-kestrune $(BUILD_DIR) $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE stress

# Movies replaced and stopped hundreds of times under load on a virtual X server (minutes);
# KESTRUNE_STRESS_CYCLES and KESTRUNE_STRESS_SEED set the walk.
stress: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L stress --verbose

bench: build
	@scripts/install-deps bench
	@scripts/run-benchmarks $(BUILD_DIR)

# A long walk of random operator actions from a new seed, printed (make test takes short walks of
# a fixed set of seeds); WALK_SEED repeats one.
WALK_ACTIONS ?= 3000
walk: build
	cd $(BUILD_DIR) && KESTRUNE_WALK_ACTIONS=$(WALK_ACTIONS) \
		$(if $(WALK_SEED),KESTRUNE_WALK_SEED=$(WALK_SEED),KESTRUNE_WALK_RANDOM=1) \
		tests/tst_operatorsequences

# The fuzz targets, each longer than the short run that `make test` includes:
# $(call fuzz_run,<target>,<corpus>,<artifact prefix>,<more libFuzzer options>).
FUZZ_SECONDS ?= 300
fuzz_run = $(BUILD_DIR)/fuzz/clang/fuzz_$(1) -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	-rss_limit_mb=1024 $(4) -artifact_prefix=$(BUILD_DIR)/fuzz/$(3) $(BUILD_DIR)/fuzz/$(2) fuzz/$(2)
fuzz: build
	$(call fuzz_run,ksxreader,corpus,,)
	$(call fuzz_run,settings,corpus-settings,settings-,-detect_leaks=0)
	$(call fuzz_run,ksxsave,corpus-ksxsave,ksxsave-,)
	$(call fuzz_run,ksxnames,corpus-ksxnames,ksxnames-,)
	$(call fuzz_run,urlpath,corpus-urlpath,urlpath-,)

# The fast logic tests (none plays a movie or starts a server) built with the address and
# undefined-behaviour sanitizers in a build tree of their own; the first finding fails the run.
# Allocations are traced whole (slower), so a leak is told by where it was made: what a shared
# library allocates as it loads is its own (tests/lsan.supp).
SANITIZE_DIR ?= build-sanitize
sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
		cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_SANITIZE=ON; \
	fi
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target logic_tests
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -L logic

# A Debian package of the installed files: build/kestrune_<version>_<arch>.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	lintian --allow-root --fail-on error,warning $(BUILD_DIR)/kestrune_*.deb

clean:
	rm -rf $(BUILD_DIR)
