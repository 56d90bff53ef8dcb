# Every target installs what it misses, then configures and builds incrementally.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
TEST_ENV = QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=$(CURDIR)/$(BUILD_DIR)/runtime
# Room for the 1600 x 1200 window of the benchmarks.
XVFB = xvfb-run -a -s "-screen 0 1920x1200x24 -noreset"

.PHONY: all deps build run install package screenshot test test-repeat bench test-asan lint skybox fuzz fuzz-models fuzz-program clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Started from the build tree the program finds the sky box in assets/ by itself. FILE=model
# opens that model (a path from this folder, or absolute).
FILE ?=
run: build
	$(BUILD_DIR)/twincam $(if $(FILE),"$(FILE)")

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package in $(BUILD_DIR)/ (dependencies worked out by dpkg-shlibdeps).
package: build
	cmake --build $(BUILD_DIR) --target package

# Draws docs/twincam.png from a real run under Xvfb.
screenshot: build
	cmake --build $(BUILD_DIR) --target grab_screen
	scripts/screenshot.sh $(BUILD_DIR) docs/twincam.png

test: build
	@mkdir -p $(BUILD_DIR)/runtime && chmod 700 $(BUILD_DIR)/runtime
	cd $(BUILD_DIR) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) </dev/null

# The suite N times in a row (a flaky test fails in some rounds only); counts each test's
# failures. TESTS=<regex> runs only the matching tests, STOP=1 ends at the first failing round.
N ?= 20
TESTS ?=
STOP ?= 0
test-repeat: build
	scripts/test-repeat.sh $(BUILD_DIR) $(N) $(JOBS) '$(TESTS)' $(STOP)

bench: build
	@bash scripts/install-deps.sh scripts/bench-packages.txt
	@mkdir -p $(BUILD_DIR)/runtime && chmod 700 $(BUILD_DIR)/runtime
	cd assets && $(TEST_ENV) $(XVFB) ../$(BUILD_DIR)/twincam_bench </dev/null

# Tests built with AddressSanitizer and UndefinedBehaviorSanitizer, leaks included. What the
# libraries (Mesa, fontconfig, D-Bus ...) keep until exit is named in scripts/lsan.supp. Mesa's
# driver is kept loaded to the end (preloaded into the test processes), or the leak report could
# not name the library of what it keeps.
ASAN_FLAGS ?=
MESA_DRIVER ?= /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWINCAM_SANITIZE=ON $(ASAN_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS) --target twincam_tests
	@mkdir -p $(ASAN_DIR)/runtime && chmod 700 $(ASAN_DIR)/runtime
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$(CURDIR)/$(ASAN_DIR)/runtime \
	  TWINCAM_TEST_PRELOAD="$(wildcard $(MESA_DRIVER))" \
	  ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) </dev/null

# clang-format and clang-tidy over our sources, with the build's compile_commands.json.
lint: build
	scripts/lint.sh $(BUILD_DIR) $(JOBS)

# Fuzzes each image decoder for FUZZ_SECONDS, starting from the files the image tests make.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: build
	@mkdir -p $(BUILD_DIR)/runtime && chmod 700 $(BUILD_DIR)/runtime
	rm -rf $(FUZZ_DIR)/seeds
	cd $(BUILD_DIR) && TWINCAM_FUZZ_SEEDS=$(CURDIR)/$(FUZZ_DIR)/seeds $(TEST_ENV) \
	  ../scripts/with-display.sh ./twincam_tests --gtest_filter='ImageDecoder*:VindralBmp*:SkyBox*' \
	  >/dev/null </dev/null
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTWINCAM_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_bmp fuzz_tga fuzz_jpg
	for kind in bmp tga jpg; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$kind $(FUZZ_DIR)/seeds/$$kind && \
	  $(FUZZ_DIR)/fuzz_$$kind -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=20 \
	    -rss_limit_mb=4096 -artifact_prefix=$(FUZZ_DIR)/ \
	    $(FUZZ_DIR)/corpus/$$kind $(FUZZ_DIR)/seeds/$$kind || exit 1; \
	done

# Fuzzes the model import of each file type, and the window's reading of the importer's answer,
# for FUZZ_SECONDS each (FUZZ_JOBS at once). A crash of the import library is counted and the
# run goes on: in the program it ends only the importing child. Findings land in $(FUZZ_DIR)/.
MODEL_KINDS ?= obj stl ply off gltf glb answer xyz pcd las
FUZZ_JOBS ?= 1
fuzz-models: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTWINCAM_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target write_model_seeds \
	  $(addprefix fuzz_model_,$(MODEL_KINDS))
	rm -rf $(FUZZ_DIR)/model-seeds && $(FUZZ_DIR)/write_model_seeds $(FUZZ_DIR)/model-seeds
	printf '%s\n' $(MODEL_KINDS) | xargs -P $(FUZZ_JOBS) -I{} sh -c '\
	  mkdir -p $(FUZZ_DIR)/model-corpus/{} $(FUZZ_DIR)/model-seeds/{} && \
	  $(FUZZ_DIR)/fuzz_model_{} -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=20 \
	    -rss_limit_mb=4096 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
	    -artifact_prefix=$(FUZZ_DIR)/model-{}- \
	    $(FUZZ_DIR)/model-corpus/{} $(FUZZ_DIR)/model-seeds/{} > $(FUZZ_DIR)/model-{}.log 2>&1; \
	  tail -n 3 $(FUZZ_DIR)/model-{}.log'

# Seeded mutants of model files (each type the program reads) through the whole program with
# --output, for PROGRAM_FUZZ_SECONDS (FUZZ_JOBS at once): reports exits other than 0 or 1, runs
# that hang or take long, files left in $$TMPDIR, importers left running and words on standard
# error that are not the program's. Misbehaving mutants are kept in $(FUZZ_DIR)/program/.
PROGRAM_FUZZ_SECONDS ?= 180
FUZZ_SEED ?= 1
fuzz-program: build
	python3 scripts/fuzz-program.py $(BUILD_DIR)/twincam $(FUZZ_DIR)/program \
	  $(PROGRAM_FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_SEED) </dev/null

# Draws the sky box anew into assets/ (the committed faces come from this).
skybox: build
	cmake --build $(BUILD_DIR) --target make_skybox
	$(BUILD_DIR)/make_skybox assets

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
