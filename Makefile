# The two commands of the README. Both work as root on a fresh Debian 12
# machine: missing packages are installed first.
BUILD ?= build
ASAN_BUILD ?= build-asan
WIN64_BUILD ?= build-win64
WIN32_BUILD ?= build-win32
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# make test runs each fuzz target this long, from a fixed seed.
FUZZ_SMOKE_SECONDS ?= 30

# Library, command and tests.
PACKAGES = build-essential cmake ninja-build pkg-config libgtest-dev python3 python3-pytest binutils locales
# The sanitizer build and the fuzzers: clang with its sanitizer and libFuzzer runtimes.
PACKAGES += clang libclang-rt-14-dev llvm
# The player: Qt 6 (X11 and Wayland), libmpv, OpenGL, a CJK font, and Xvfb and a
# headless Wayland compositor for its window tests.
PACKAGES += qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libmpv-dev libmpv2 libgl-dev \
  qt6-l10n-tools qt6-tools-dev xvfb xauth dbus qt6-wayland weston fonts-ipafont-gothic libtag1-dev ffmpeg desktop-file-utils appstream xdg-utils qt6-translations-l10n openbox x11-utils playerctl
# probex.dll and probex.exe cross-built for Windows, and Wine to test them.
PACKAGES += mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine
# The Debian package and its install check in a fresh Debian 12 root.
PACKAGES += debhelper dpkg-dev fakeroot lintian debootstrap
DEB_BUILD ?= build-deb
# The package build runs the whole player build: its own job count.
DEB_JOBS ?= $(JOBS)
# What `make run` plays: the bundled video, else whatever sample there is.
SAMPLE ?= $(firstword $(wildcard samples/sample.mp4) $(wildcard samples/*.mp4 samples/*.mkv samples/*.mp3) $(filter-out %.sh,$(wildcard samples/*)))

.PHONY: all deps build asan-build dll test fuzz run clean deb deb-check

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -q && apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The library, the command and their tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang along with the fuzz targets.
$(ASAN_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORTAQ_FUZZ=ON -DVORTAQ_PLAYER=OFF

asan-build: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# probex.dll (with probex.exe and the Windows test programs) for x86_64 and
# i686; release code without debug information, as shipped.
WIN_CMAKE = -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTAQ_PLAYER=OFF \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
$(WIN64_BUILD)/build.ninja:
	cmake -S . -B $(WIN64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(WIN_CMAKE)
$(WIN32_BUILD)/build.ninja:
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake $(WIN_CMAKE)

dll: deps $(WIN64_BUILD)/build.ninja $(WIN32_BUILD)/build.ninja
	cmake --build $(WIN64_BUILD) -j $(JOBS)
	cmake --build $(WIN32_BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory dll
	tests/win/run.sh $(WIN64_BUILD) $(WIN32_BUILD) $(BUILD)
	$(MAKE) --no-print-directory deb
	OPTIONAL=1 tests/packaging/install_check.sh $$(ls $(DEB_BUILD)/*.deb | grep -v -- -dbgsym_)
	$(MAKE) --no-print-directory asan-build
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	FUZZ_SEED=1 FUZZ_FRESH=1 FUZZ_WORK=$(ASAN_BUILD)/fuzz-smoke fuzz/run.sh $(ASAN_BUILD) $(FUZZ_SMOKE_SECONDS)

fuzz: asan-build
	fuzz/run.sh $(ASAN_BUILD) $(FUZZ_SECONDS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/vortaq $(SAMPLE); \
	else \
	  echo "No display: the analyses of the samples"; \
	  $(BUILD)/bin/probex $(filter-out %.sh,$(wildcard samples/*)); \
	fi

# The package is built from a copy of the source files (in a git checkout
# the tracked and new unignored ones), so debhelper's work files and the
# .debs stay out of the tree.
deb: deps
	rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/src
	if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  git ls-files -z --cached --others --exclude-standard; \
	else find . \( -path './build*' -o -path ./.git \) -prune -o ! -type d -print0; fi \
	  | tar -cf - --null --ignore-failed-read -T - | tar -xf - -C $(DEB_BUILD)/src
	cd $(DEB_BUILD)/src && dpkg-buildpackage -us -uc -b -j$(DEB_JOBS)
	lintian --fail-on error,warning --info \
	  $(DEB_BUILD)/*.changes
	tests/packaging/static_check.sh $(DEB_BUILD)/*.deb

# Installs the built packages into a fresh Debian 12 root (needs root and
# Debian's mirror): a separate target, `make test` stays short.
deb-check: deb
	tests/packaging/install_check.sh $$(ls $(DEB_BUILD)/*.deb | grep -v -- -dbgsym_)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN64_BUILD) $(WIN32_BUILD) $(DEB_BUILD)
