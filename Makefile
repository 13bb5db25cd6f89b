# Front door: make run | make test | make build | make deps | make bench | make test-sanitize | make fuzz
#             make web | make serve-web | make test-web
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

# Debian packages the build, the tests and the windowed game need.
DEB_PACKAGES := g++ cmake ninja-build pkg-config \
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libepoxy-dev libimgui-dev libstb-dev \
  libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri dpkg-dev file

# The sanitizer run: the whole suite built with ASan and UBSan (CMake preset
# "sanitize"). Leaks inside system libraries are suppressed, each with its reason
# (tools/sanitize/); the preloaded keep_modules keeps GL drivers loaded till exit.
SANITIZE_DIR := build-sanitize
SANITIZE_ENV := LD_PRELOAD=$(CURDIR)/$(SANITIZE_DIR)/libsd_keep_modules.so \
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:verify_asan_link_order=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Fuzzing: each libFuzzer target runs FUZZ_SECONDS on a corpus seeded from the
# game's own files; crashes land in build-fuzz/crashes/ (each becomes a test fixture).
# With FUZZ_RUNS (CI) each runs that many inputs from a fixed seed instead: the same
# inputs every time for the same code, so a red run is a finding, not chance.
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
FUZZ_BOUND := $(if $(FUZZ_RUNS),-runs=$(FUZZ_RUNS) -seed=1,-max_total_time=$(FUZZ_SECONDS))
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev

# The browser build (WebAssembly + WebGL 2) with Debian's emscripten; its libraries are
# built once from Debian's source packages into WEB_DEPS (tools/web/build-deps.sh).
# The browser test plays it in Debian's Chromium, driven by puppeteer-core from npm.
WEB_DIR := build-web
WEB_DEPS ?= $(CURDIR)/.cache/web-deps
WEB_PACKAGES := emscripten dpkg-dev tcl cmake ninja-build fonts-dejavu-core chromium
# Debian's emscripten looks for its JavaScript tools among Debian's node modules.
WEB_ENV := NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8080

PREFIX ?= /usr/local

.PHONY: deps deps-fuzz deps-web build test run bench clean test-sanitize fuzz web serve-web test-web install package

# $(call install_missing,PACKAGES): apt-get install those not yet installed.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then echo "deps: all packages present"; exit 0; fi; \
	echo "deps: installing$$missing"; \
	if [ "$$(id -u)" = 0 ]; then SUDO=""; \
	elif command -v sudo >/dev/null 2>&1; then SUDO="sudo"; \
	else echo "deps: missing packages:$$missing; run as root or install sudo" >&2; exit 1; fi; \
	$$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y --no-install-recommends $$missing \
	  || { echo "deps: could not install:$$missing" >&2; exit 1; }
endef

deps:
	$(call install_missing,$(DEB_PACKAGES))

# clang with libFuzzer: only `make fuzz` needs them.
deps-fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))

# emscripten, the tools that unpack and build Debian's sources, and a browser to test in.
deps-web:
	$(call install_missing,$(WEB_PACKAGES))
	$(if $(shell command -v npm),,$(call install_missing,npm))

build:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: deps build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j $(JOBS) --timeout 600

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS) --target sd_keep_modules
	$(SANITIZE_ENV) cmake --build --preset sanitize -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j $(JOBS) --timeout 900

run: deps build
	./$(BUILD_DIR)/sitedrive $(ARGS)

# The stripped game, its data, a .desktop entry and an icon under $(PREFIX).
install: deps build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# A .deb of the same tree under /usr (in $(BUILD_DIR)).
package: deps build
	cd $(BUILD_DIR) && cpack -G DEB

# Under Xvfb (1280x720) when there is no display, so the windowed rows run too.
bench: deps build
	@if [ -n "$$DISPLAY" ]; then ./$(BUILD_DIR)/bench/sitedrive_bench; \
	else xvfb-run -a -s "-screen 0 1280x720x24" ./$(BUILD_DIR)/bench/sitedrive_bench; fi

fuzz: deps deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p $(FUZZ_DIR)/crashes $(FUZZ_DIR)/corpus/scene_loader $(FUZZ_DIR)/corpus/scenario $(FUZZ_DIR)/corpus/store_open
	@cp scenes/*.json tests/engine/fixtures/scenes/*.json $(FUZZ_DIR)/corpus/scene_loader/
	@find tests/scenarios -name '*.json' -not -path '*/scenes/*' -exec cp {} $(FUZZ_DIR)/corpus/scenario/ \;
	@cp fuzz/corpus/store/* $(FUZZ_DIR)/corpus/store_open/
	@set -e; for t in scene_loader scenario store_open; do \
	  echo "fuzz: $$t ($(FUZZ_BOUND))"; \
	  ./$(FUZZ_DIR)/fuzz/fuzz_$$t $(FUZZ_BOUND) -timeout=20 -rss_limit_mb=2048 \
	    -dict=fuzz/json.dict -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/crashes/$$t- \
	    $(FUZZ_DIR)/corpus/$$t 2>$(FUZZ_DIR)/fuzz_$$t.log \
	    || { tail -40 $(FUZZ_DIR)/fuzz_$$t.log; echo "fuzz: $$t found a crash (see $(FUZZ_DIR)/crashes/)" >&2; exit 1; }; \
	  grep -E "stat::number_of_executed_units|cov:" $(FUZZ_DIR)/fuzz_$$t.log | tail -2; \
	done

web: deps-web
	JOBS=$(JOBS) tools/web/build-deps.sh $(WEB_DEPS)
	$(WEB_ENV) cmake --preset web -DSITEDRIVE_WEB_DEPS=$(WEB_DEPS)/prefix
	$(WEB_ENV) cmake --build --preset web -j $(JOBS) --target sitedrive
	@echo "web: $(WEB_DIR)/index.html with index.js, index.wasm and index.data; play it with make serve-web"

serve-web: web
	@echo "serve-web: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR)

# The engine's, the vehicles' and the game's unit tests under node, then the game in Chromium.
test-web: web
	$(WEB_ENV) cmake --build --preset web -j $(JOBS) --target test_engine test_vehicle test_game
	cd $(WEB_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node play.mjs $(CURDIR)/$(WEB_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WEB_DIR)
