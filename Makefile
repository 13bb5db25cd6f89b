# Front door: make run | make test | make build | make deps | make bench
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

# Debian packages the build, the tests and the windowed game need.
DEB_PACKAGES := g++ cmake ninja-build pkg-config \
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libepoxy-dev libimgui-dev libstb-dev \
  libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri

.PHONY: deps build test run bench clean

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then echo "deps: all packages present"; exit 0; fi; \
	echo "deps: installing$$missing"; \
	if [ "$$(id -u)" = 0 ]; then SUDO=""; \
	elif command -v sudo >/dev/null 2>&1; then SUDO="sudo"; \
	else echo "deps: missing packages:$$missing; run as root or install sudo" >&2; exit 1; fi; \
	$$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y --no-install-recommends $$missing \
	  || { echo "deps: could not install:$$missing" >&2; exit 1; }

build:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: deps build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j $(JOBS) --timeout 600

run: deps build
	./$(BUILD_DIR)/sitedrive $(ARGS)

bench: deps build
	./$(BUILD_DIR)/bench/sitedrive_bench

clean:
	rm -rf $(BUILD_DIR)
