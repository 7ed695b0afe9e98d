# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing (scripts/setup) and build into build/.
.PHONY: all build run test test-sanitize bench fuzz clean

JOBS ?= $(shell nproc)

all: build

build:
	scripts/setup

run: build
	scripts/run $(ARGS)

test: build
	ctest --test-dir build --output-on-failure -j$(JOBS) --no-tests=error

test-sanitize:
	BUILD_DIR=build-sanitize BUILD_TYPE=Debug CMAKE_ARGS=-DQUILLET_SANITIZE=ON scripts/setup
	ctest --test-dir build-sanitize --output-on-failure -j$(JOBS) --no-tests=error

bench: build
	bench/run

fuzz:
	scripts/setup --deps
	CC=clang CXX=clang++ BUILD_DIR=build-fuzz CMAKE_ARGS=-DQUILLET_FUZZ=ON scripts/setup
	scripts/fuzz

clean:
	rm -rf build build-sanitize build-fuzz
