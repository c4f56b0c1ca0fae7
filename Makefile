# Two commands for a fresh Debian machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

DEB_PACKAGES = g++ cmake pkg-config qt6-base-dev libgl-dev libsimpleini-dev libfreexl-dev \
  libgtest-dev libbenchmark-dev libreoffice-dev libreoffice-calc fonts-noto-cjk xvfb xauth \
  poppler-utils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test bench samples clean

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/program && ./Tolvernaxis

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# Three sample houses designed through the pages; their workbooks printed to PDF and PNG under $(BUILD)/samples.
samples: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ./tests/main_samples_test

bench: build
	$(BUILD)/bench/tolvernaxis_bench

clean:
	rm -rf $(BUILD)
