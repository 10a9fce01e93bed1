# make run   - set up, build and start Halvetor under Wine
# make test  - set up, build and run every test tier
# make bench - benchmarks;  make fuzz - the time parser's fuzzer
SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := $(ROOT)/build
WIN := $(BUILD)/win
HOST := $(BUILD)/host
TOOLS := $(BUILD)/tools
MAKER_WEB ?= www.dravelo.sk

.PHONY: all setup build run test test-host test-win test-e2e bench fuzz clean

all: build

setup:
	@scripts/setup.sh

$(TOOLS)/pixmap: tools/pixmap.cpp
	@mkdir -p $(TOOLS)
	g++ -std=c++17 -O2 -Wall -Wextra -Werror $< -o $@

$(WIN)/CMakeCache.txt: | $(TOOLS)/pixmap
	cmake -S . -B $(WIN) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release \
	  -DPIXMAP_TOOL=$(TOOLS)/pixmap \
	  -DHALVETOR_OUTPUT_DIR=$(BUILD) \
	  -DHALVETOR_MAKER_WEB=$(MAKER_WEB)

$(HOST)/CMakeCache.txt:
	cmake -S tests/host -B $(HOST) -G Ninja -DCMAKE_BUILD_TYPE=Debug

build: setup $(TOOLS)/pixmap $(WIN)/CMakeCache.txt
	cmake --build $(WIN)

run: build
	@scripts/run.sh

test-host: setup $(HOST)/CMakeCache.txt
	cmake --build $(HOST)
	cd $(HOST) && ctest --output-on-failure

test-win: build
	@scripts/test-win.sh

test-e2e: build
	@scripts/test-e2e.sh

test: test-host test-win test-e2e
	@echo "all test tiers passed"

bench: build
	@scripts/bench.sh

fuzz:
	@scripts/setup.sh --fuzz
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
