# Entry points for newcomers and CI. `make demo` and `make test` set everything up first.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: setup build demo test test-asan cross fuzz-smoke bench clean

setup:
	./scripts/setup-debian.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./scripts/demo.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE wine

test-asan: setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONOREL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE wine

# The Windows build: sonorel.dll with the codec DLLs, the tool, the plug-ins and the test programs;
# build-win32/dist holds what ships (bin: the DLLs and sonorel.exe; lib: the import library).
cross: setup
	cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DSONOREL_TESTS=ON -DSONOREL_TOOLS=ON -DSONOREL_LIBRARY=ON
	cmake --build build-win32 -j $(JOBS)
	cmake --install build-win32 --prefix build-win32/dist

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONOREL_BENCH=ON -DSONOREL_TESTS=OFF
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf build build-asan build-win32 build-bench build-fuzz
