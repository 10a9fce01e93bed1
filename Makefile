# make run   - set up, build and start Halvetor under Wine
# make test  - set up, build and run every test tier
# make bench - benchmarks;  make fuzz - the time parser's fuzzer
# make format - formats the C++ sources (make test checks them first)
# make dist  - build/dist/Halvetor-VERSION.zip with both executables, and
#              Halvetor-VERSION-tests.zip, the tests that run on Windows itself
SHELL := /bin/bash
ROOT := $(CURDIR)
BUILD := $(ROOT)/build
WIN32 := $(BUILD)/win
WIN64 := $(BUILD)/x64/win
HOST := $(BUILD)/host
TOOLS := $(BUILD)/tools
MAKER_WEB ?= www.dravelo.sk
# Major and minor of the one version, project()'s in CMakeLists.txt.
VERSION := $(shell sed -n 's/^project.Halvetor VERSION \([0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
ifeq ($(VERSION),)
$(error no version found in CMakeLists.txt's project())
endif

.PHONY: all setup qemu-i386 build run test test-host test-win test-e2e test-kit bench fuzz dist clean format format-check

all: build

setup:
	@scripts/setup.sh

$(TOOLS)/pixmap: tools/pixmap.cpp
	@mkdir -p $(TOOLS)
	g++ -std=c++17 -O2 -Wall -Wextra -Werror $< -o $@ -lz

# One configuration per build: 32-bit into build/, 64-bit into build/x64/.
$(WIN32)/CMakeCache.txt: | $(TOOLS)/pixmap
	cmake -S . -B $(WIN32) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release \
	  -DPIXMAP_TOOL=$(TOOLS)/pixmap \
	  -DHALVETOR_OUTPUT_DIR=$(BUILD) \
	  -DHALVETOR_MAKER_WEB=$(MAKER_WEB)

$(WIN64)/CMakeCache.txt: | $(TOOLS)/pixmap
	cmake -S . -B $(WIN64) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release \
	  -DPIXMAP_TOOL=$(TOOLS)/pixmap \
	  -DHALVETOR_OUTPUT_DIR=$(BUILD)/x64 \
	  -DHALVETOR_MAKER_WEB=$(MAKER_WEB)

$(HOST)/CMakeCache.txt:
	cmake -S tests/host -B $(HOST) -G Ninja -DCMAKE_BUILD_TYPE=Debug

build: setup $(TOOLS)/pixmap $(WIN32)/CMakeCache.txt $(WIN64)/CMakeCache.txt
	cmake --build $(WIN32)
	cmake --build $(WIN64)

run: build
	@scripts/run.sh

test-host: setup $(HOST)/CMakeCache.txt
	cmake --build $(HOST)
	cd $(HOST) && ctest --output-on-failure

# Where the kernel runs no 32-bit programs the tests run the 32-bit build
# through qemu-i386, fetched once into build/qemu/.
qemu-i386: setup
	@scripts/qemu-i386.sh

test-win: build qemu-i386
	@scripts/test-win.sh

test-e2e: build qemu-i386
	@scripts/test-e2e.sh

# The test kit of make dist, unpacked and run as a Windows user would.
test-kit: dist
	@scripts/test-kit.sh $(VERSION)

format: setup
	@scripts/format.sh

format-check: setup
	@scripts/format.sh --check

test: format-check test-host test-win test-e2e test-kit
	@source scripts/wine-env.sh && report_builds
	@echo "all test tiers passed"

bench: build
	@scripts/bench.sh

dist: build
	@scripts/dist.sh $(VERSION)

fuzz:
	@scripts/setup.sh --fuzz
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
