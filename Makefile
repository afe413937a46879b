# make run   - install dependencies, build, start the game on the bundled sample data (the main menu)
# make test  - install dependencies, build with ASan and UBSan, run every test
# make bench - release build, run the Google Benchmark programs
# make fuzz  - clang build of the libFuzzer targets, each run for a minute
# make samples - remake the generated sample data (static props, flares, sprites, the sample level, the sample videos)

JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
CMAKE_COMMON := -G Ninja -DWERROR=$(WERROR)

.PHONY: all deps run test bench fuzz samples clean

all: test

deps:
	bash scripts/deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTS=OFF -DBUILD_BENCH=ON

build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON

run: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	bash scripts/run.sh build/release/bin/viskord

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	bash scripts/bench.sh build/release/bench

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DBUILD_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS)
	bash scripts/fuzz.sh build/fuzz/fuzz

samples: deps
	bash scripts/samples.sh

clean:
	rm -rf build
