# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing (scripts/setup) and build into build/.
.PHONY: all build run test test-sanitize bench fuzz install package clean

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

all: build

build:
	scripts/setup

run: build
	scripts/run $(ARGS)

test: build
	ctest --test-dir build --output-on-failure -j$(JOBS) --no-tests=error

# Every report fails its test: UBSan stops at the first finding (the build
# uses -fno-sanitize-recover) and AddressSanitizer, leaks included, exits
# non-zero. The corpus books are used when ../shared/corpus is there.
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

test-sanitize:
	BUILD_DIR=build-sanitize BUILD_TYPE=Debug CMAKE_ARGS=-DQUILLET_SANITIZE=ON scripts/setup
	if [ -d ../shared/corpus ]; then QUILLET_CORPUS="$$(cd ../shared/corpus && pwd)"; export QUILLET_CORPUS; fi; \
	$(SANITIZE_ENV) ctest --test-dir build-sanitize --output-on-failure -j$(JOBS) --no-tests=error

bench: build
	bench/run

fuzz:
	scripts/setup --deps
	CC=clang CXX=clang++ BUILD_DIR=build-fuzz CMAKE_ARGS=-DQUILLET_FUZZ=ON scripts/setup
	scripts/fuzz

# Only what is installed is built: the programs, the skin and the manual page.
# `make install PREFIX=DIR` (DESTDIR=STAGE works too); `make package` writes
# build/package/quillet_VERSION-1_ARCH.deb (install it with apt install ./FILE).
install:
	scripts/setup --deps
	cmake -S . -B build
	cmake --build build -j$(JOBS) --target quillet_dist
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

package:
	scripts/setup --deps
	cmake -S . -B build
	cmake --build build -j$(JOBS) --target quillet_dist
	cd build && cpack -G DEB

clean:
	rm -rf build build-sanitize build-fuzz
