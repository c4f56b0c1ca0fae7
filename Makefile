# Two commands for a fresh Debian machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

DEB_PACKAGES = g++ cmake pkg-config qt6-base-dev libgl-dev \
  libgtest-dev libbenchmark-dev libreoffice-dev libreoffice-calc libreoffice-l10n-ja fonts-noto-cjk xvfb xauth libx11-dev \
  qt6-translations-l10n poppler-utils libacl1-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_PACKAGES = clang libclang-rt-14-dev
FUZZ_SEED_TARGETS = xls_fixtures xlsdiff_fixtures

.PHONY: deps configure build run test bench fuzz samples clean

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program and the workbooks it reads: no test or benchmark is built first.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target program
	cd $(BUILD)/program && ./Tolvernaxis

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The sample houses designed through the pages; their workbooks printed to PDF and PNG under $(BUILD)/samples.
samples: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ./tests/main_samples_test

bench: build
	$(BUILD)/bench/tolvernaxis_bench

# Every fuzz target for FUZZ_SECONDS each (e.g. `make fuzz FUZZ_SECONDS=30`), built by clang with libFuzzer
# and the address and undefined-behaviour sanitizers in a build folder of its own.
fuzz: deps
	@missing=$$(for p in $(FUZZ_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all master_xls $(FUZZ_SEED_TARGETS)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
